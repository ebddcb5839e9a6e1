// The sortie selection: every party member as a face in a zigzag column,
// marked by whether they go into battle; a left click shows a member's
// equipment screen, a right click (where the scenario allows it) changes
// who goes within the limit, the forced and the excluded members.
#include <algorithm>

#include "database/database.h"
#include "database/sound_effects.h"
#include "engine/color.h"
#include "engine/game_services.h"
#include "engine/text.h"
#include "shell/dia_menu.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "units/chara.h"
#include "units/chara_data.h"

namespace {

// Clicks wait until the main menu's closing animation is over.
constexpr int sortieInputDelay = 16;

int faceX(int i) { return 48 + 30 * (i % 2); }
int faceY(int i) { return 48 + 30 * i; }

bool holds(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

Zorel::String joinedNames(const std::vector<int>& ids) {
    Zorel::String out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += "、";
        out += getCharaData(ids[i]).name;
    }
    return out;
}

}  // namespace

int CIntermission::faceAtMouse() const {
    const Zorel::InputRecords& in = Zorel::gameServices().input();
    const auto& party = player.party;
    for (int i = 0; i < static_cast<int>(party.size()); ++i)
        if (std::abs(in.mouseX - faceX(i)) + std::abs(in.mouseY - faceY(i)) < 28) return i;
    return -1;
}

// Every true entry counts, forced ids outside the party too.
int CIntermission::selectedCount() const {
    return static_cast<int>(
        std::count_if(sortieSelection.begin(), sortieSelection.end(), [](const auto& entry) { return entry.second; }));
}

void CIntermission::updateSortie() {
    if (subModeFrames < sortieInputDelay) return;
    if (Zorel::checkMouse(0, 0)) {
        const int i = faceAtMouse();
        if (i >= 0) {
            links.shell.playSe(numberOf(SoundEffect::Cur));
            shownUnit = player.party[static_cast<size_t>(i)];
            shownUnit->openDetailScreen();
            links.war.closeListMenu();
        }
    }
    if (Zorel::checkMouse(1, 0)) {
        const int i = faceAtMouse();
        if (i >= 0 && scenarioState.isSortieSelectable())
            toggleSortie(i);
        else if (!links.war.listMenuOpen())
            backToMain();
    }
    if (shownUnit) shownUnit->updateEquipScreen(true);
}

void CIntermission::toggleSortie(int member) {
    const int id = player.party[static_cast<size_t>(member)]->charaId;
    bool& chosen = sortieSelection[id];
    if (!chosen && selectedCount() >= sortieMax) return;
    if (holds(forcedIds, id) || holds(excludedIds, id)) return;
    chosen = !chosen;
    links.shell.playSe(numberOf(SoundEffect::Cur));
}

void CIntermission::drawFace(int member, int x, int y, float scale) const {
    const CChara* unit = player.party[static_cast<size_t>(member)];
    const int cell = gameDatabase().chara.get(unit->charaId, unit->hasAltVoice() ? "imface2" : "imface").toInt();
    // Cells beyond the picture are not drawn.
    if (cell < 0 || cell >= faceCellCount) return;
    faceImages[static_cast<size_t>(cell)].drawRota(x, y, scale, 0.0f, false);
}

void CIntermission::drawSortie() {
    if (subModeFrames <= 15) return;
    if (shownUnit) shownUnit->drawDetailScreen(true);
    const auto& party = player.party;
    for (int i = 0; i < static_cast<int>(party.size()); ++i) {
        auto found = sortieSelection.find(party[static_cast<size_t>(i)]->charaId);
        const bool chosen = found != sortieSelection.end() && found->second;
        Zorel::setDrawBlend(17, chosen ? 255 : 128);
        drawFace(i, faceX(i), faceY(i), 1.0f);
    }
    Zorel::setDrawBlend(17, 255);
    if (!scenarioState.isSortieSelectable()) return;
    drawTextAt(Zorel::String("出撃選択 %d/%d", selectedCount(), sortieMax), "imCharaNum", 128, 24, 0, -1);
    if (!forcedIds.empty())
        drawTextAt(Zorel::String("強制出撃 ") + joinedNames(forcedIds), "imCharaNum", 128, 48, 0, -1);
    if (!excludedIds.empty())
        drawTextAt(Zorel::String("出撃不可 ") + joinedNames(excludedIds), "imCharaNum", 128, 72, 0, -1);
}
