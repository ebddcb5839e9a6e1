// CIntermission: construction, the start of a visit, the frame update, the
// main menu and the hand-over to the war map.
#include "story/intermission.h"

#include "database/database.h"
#include "database/name_tables.h"
#include "database/sound_effects.h"
#include "engine/color.h"
#include "engine/game_services.h"
#include "shell/dia_menu.h"
#include "shell/scroll.h"
#include "story/player.h"
#include "story/scenario.h"
#include "units/chara.h"

namespace {

// The position in this list is the entry number that chooseEntry switches on, so moving a row
// changes what its button does; the last one must stay at difficultyEntry.
const std::vector<DiaMenuEntry> mainMenuEntries = {
    {1056, 573, 125}, {1023, 377, 92}, {925, 475, 92}, {1122, 443, 60},
    {1186, 508, 60},  {1186, 638, 60}, {925, 638, 60},
};
const std::vector<DiaMenuEntry> shopMenuEntries = {
    {339, 226, 125}, {211, 354, 125}, {403, 418, 125}, {275, 546, 125}, {451, 587, 83},
};

constexpr int difficultyEntry = 6;
// Scenarios without an intermission of their own: the map opens at once.
bool skipsIntermission(int scenario) { return scenario == 0 || scenario == 1 || scenario == 6; }
// The scenario whose music plays on into its map.
constexpr int musicKeptScenario = 34;
constexpr int leaveFrames = 64;
constexpr int devTicketKey = 2;

std::vector<int> charaIdList(const Zorel::String& names) {
    std::vector<int> ids;
    for (const Zorel::String& name : names.split("|")) ids.push_back(charaIds[name]);
    return ids;
}

// A tab row: buttons of 16 M + 16 pixels for labels of M full-width
// characters, starting at x 800 with 4 pixels between them.
std::vector<Zorel::PushRect> tabRow(std::initializer_list<int> widths, int y) {
    std::vector<Zorel::PushRect> row;
    int left = 800;
    for (int m : widths) {
        // The x passed is the button's middle. For m = 2 at the start of a row that is 824 with a
        // width of 48, covering 800 to 848, and the next button starts at 852.
        row.emplace_back(left + 8 * m + 8, y, 16 * m + 16, 24);
        left += 16 * m + 20;
    }
    return row;
}

}  // namespace

CIntermission::CIntermission(CScenario& scenario, CPlayer& party, const CampaignLinks& parts)
    : scenarioState(scenario), player(party), links(parts) {
    Zorel::loadDivSprites("data/system/ticket.png", 4, 4, 1, 48, 48, ticketIcons.data());
    Zorel::loadDivSprites("data/system3/new.png", 2, 1, 2, 96, 24, newMarks.data());
    // The cells are written through a plain pointer, so a count must not exceed its array: 22
    // faces and 48 stages go into arrays of 64.
    Zorel::loadDivSprites("data/system3/imface.png", faceCellCount, faceCellCount, 1, 64, 64, faceImages.data());
    Zorel::loadDivSprites("data/system3/imstage.png", stageCellCount, 8, 6, 256, 256, stagePictures.data());
    mainMenu = std::make_unique<CDiaMenu>("data/system3/imdia.png", mainMenuEntries);
    shopMenu = std::make_unique<CDiaMenu>("data/system3/shopdia.png", shopMenuEntries);
    shopMenu->visible = false;
    listScroll = std::make_unique<CScroll>(688, 120, 544, 552, 0, listRows);
    for (int r = 0; r < listRows; ++r) {
        // Given by its middle, row 0 covers y 120 to 166; twelve rows of 46 fill the 552 pixels of
        // the list's scroll area.
        rowAreas[static_cast<size_t>(r)] = Zorel::PushRect(944, 143 + 46 * r, 512, 46);
        for (int k = 0; k < favouriteMarkCount; ++k)
            favouriteAreas[static_cast<size_t>(r)][static_cast<size_t>(k)] =
                Zorel::PushRect(1052 + 20 * k, 144 + 46 * r, 16, 16);
    }
    tabAreas[0] = tabRow({2, 2, 4, 3}, 36);
    tabAreas[1] = tabRow({2, 2, 3, 2, 4, 5}, 66);
    for (int k = 0; k < favouriteMarkCount; ++k) tabAreas[2].emplace_back(812 + 32 * k, 96, 24, 24);
}

CIntermission::~CIntermission() = default;

int CIntermission::scenarioId() const { return scenarioState.scenario; }

void CIntermission::enter(const Zorel::String& imback, int max, const Zorel::String& force, const Zorel::String& ng,
                          const Zorel::String& shop, bool fromSave) {
    Zorel::String("intermission: enter scenario %d (max %d, force \"%s\", shop \"%s\")", scenarioId(), max,
                  force.c_str(), shop.c_str())
        .logInfo();
    background = Zorel::Sprite(Zorel::String("data/back/1280/") + imback);
    forcedIds = charaIdList(force);
    excludedIds = charaIdList(ng);

    sortieSelection.clear();
    for (CChara* member : player.party) {
        sortieSelection.try_emplace(member->charaId, false);
        member->resetForStage(!fromSave);
    }
    // Forced ids count even when they are not in the party.
    int count = 0;
    for (int id : forcedIds) {
        sortieSelection[id] = true;
        ++count;
    }
    sortieMax = max;
    // The places left go to the first party members who are neither forced nor excluded. With max
    // 4, one forced member and one excluded, the first three others are chosen. If the forced ids
    // already reach max, nobody is added, but they all stay chosen.
    for (CChara* member : player.party) {
        if (count >= max) break;
        bool& chosen = sortieSelection[member->charaId];
        // Forced members were counted above and must not count twice. As this test comes before
        // the exclusion test, an id on both lists stays chosen.
        if (chosen) continue;
        if (std::find(excludedIds.begin(), excludedIds.end(), member->charaId) != excludedIds.end()) continue;
        chosen = true;
        ++count;
    }

    buildShopLists(shop);
    buildShopMarks();
    for (int bag = 0; bag < 2; ++bag)
        for (ItemObject& item : player.bags[static_cast<size_t>(bag)]) item.redName = false;

    subMode = IntermissionScreen::Main;
    frameCount = subModeFrames = leaveCountdown = hoverFrames = 0;
    hoveredEntry = -1;
    shownUnit = nullptr;
    favouriteFilter.fill(false);
    mainMenu->visible = false;
    shopMenu->visible = false;
    // A shop menu appearance still pending from before compares this number and so does nothing.
    ++shopVisit;
    // The callback holds a plain pointer to a menu this object owns, so the object must live until
    // it has run. The 32 frames match the point from which update accepts input.
    CDiaMenu* menu = mainMenu.get();
    links.shell.addTimedCallback(32, [menu] { menu->reset(); });
}

// Setting frameCount to 0 makes update start the music again at frame 1 and hold back input until
// frame 32.
void CIntermission::reset() {
    subMode = IntermissionScreen::Main;
    ++shopVisit;
    frameCount = leaveCountdown = subModeFrames = hoverFrames = 0;
    hoveredEntry = -1;
    shownUnit = nullptr;
}

void CIntermission::update() {
    // The entry only lowers the difficulty to 0, so it is hidden once that is reached.
    if (mainMenu->itemCount > difficultyEntry)
        mainMenu->items[static_cast<size_t>(difficultyEntry)].hidden = player.difficulty == 0;
    if (skipsIntermission(scenarioId())) {
        // May still be set from an earlier preview, which would open this map as a preview too.
        toPreview = false;
        handOver();
    }
    if (frameCount == 1) links.shell.playBgm(musicIds[scenarioState.cell("imbgm")], 0, true);
    if (frameCount == 63) catchUp();
    // While a talk runs, the menus, the leave countdown and the three counters below stand still.
    if (links.talk.active()) return;
    mainMenu->update();
    shopMenu->update();
    if (frameCount >= 32) {
        // Only one branch runs per frame, and the order gives the priority: a running countdown
        // shuts out all input, and an open options or save screen keeps clicks from the screen
        // beneath. A countdown set to 64 by the main menu is first lowered on the next update and
        // hands over on the 64th.
        if (leaveCountdown > 0) {
            if (--leaveCountdown == 0) handOver();
        } else if (links.shell.configOpen()) {
            links.shell.updateConfig();
        } else if (links.saves.isOpen()) {
            links.saves.update();
        } else if (subMode == IntermissionScreen::Main) {
            updateMainMenu();
        } else if (subMode == IntermissionScreen::Sortie) {
            updateSortie();
        } else {
            updateShop();
        }
    }
    if (links.shell.developer() && Zorel::isKeyPushed(devTicketKey))
        for (int k = 0; k < ticketKinds; ++k) player.addTickets(k, 1);
    ++frameCount;
    ++subModeFrames;
    ++hoverFrames;
}

bool CIntermission::ticketsLeft() const {
    const auto& tickets = player.tickets;
    return tickets[0] + tickets[1] + tickets[2] + tickets[3] != 0;
}

void CIntermission::updateMainMenu() {
    const int entry = mainMenu->getSelected();
    if (entry >= 0 && entry <= difficultyEntry) chooseEntry(entry);
}

void CIntermission::chooseEntry(int entry) {
    CampaignShell& shell = links.shell;
    // The shop menu may still be fading out after a right click; an entry
    // that opens a question stops this scene's updates, which would leave
    // it frozen half-faded under the dialog.
    shopMenu->finishClose();
    auto leave = [this] {
        toPreview = false;
        leaveCountdown = leaveFrames;
    };
    switch (entry) {
    case 0:
        shell.playSe(numberOf(SoundEffect::Ok));
        // Asks only where handOver will really empty the tickets; a scenario marked as having no
        // intermission keeps them.
        if (ticketsLeft() && !scenarioState.isNoIntermission())
            shell.openDialog("未使用のアイテムチケットがあります。\nこのまま進むと消滅しますがよろしいですか？", 2, 0,
                             leave);
        else
            leave();
        return;
    case 1:
        // Nobody to show: the sortie needs a party.
        if (player.party.empty()) return;
        shell.playSe(numberOf(SoundEffect::Cur));
        subMode = IntermissionScreen::Sortie;
        subModeFrames = 0;
        mainMenu->close(1);
        shownUnit = player.party.front();
        shownUnit->openDetailScreen();
        links.war.closeListMenu();
        return;
    case 2:
        shell.playSe(numberOf(SoundEffect::Cur));
        if (scenarioState.isNoIntermission()) {
            shell.openDialog("このステージでは使えません。", 0, 0, {});
            return;
        }
        subMode = IntermissionScreen::Shop;
        subModeFrames = 0;
        mainMenu->close(2);
        listMode = ItemListMode::None;
        // The menu appears 16 frames on, unless the player has left the shop
        // by then (a right click in those frames): shown over the main menu
        // it would take clicks that no sub-screen answers.
        shell.addTimedCallback(16, [this, visit = ++shopVisit] {
            if (subMode == IntermissionScreen::Shop && shopVisit == visit) shopMenu->reset();
        });
        return;
    case 3:
        shell.playSe(numberOf(SoundEffect::Cur));
        // No ticket question here, because a preview hand-over returns before the tickets are
        // emptied.
        toPreview = true;
        leaveCountdown = leaveFrames;
        return;
    case 4:
        shell.playSe(numberOf(SoundEffect::Cur));
        shell.openConfig(112, 66);
        return;
    case 5:
        shell.playSe(numberOf(SoundEffect::Cur));
        links.saves.openScreen("", 40, 40, true, true, true);
        return;
    case 6:
        shell.playSe(numberOf(SoundEffect::Cur));
        shell.openDialog("難易度をヒロイックに下げますか？\n一度下げた難易度は戻すことはできません", 2, 0, [this] {
            player.difficulty = 0;
            links.shell.playSe(numberOf(SoundEffect::Lvup));
        });
        return;
    default:
        return;
    }
}

void CIntermission::handOver() {
    links.saves.close();
    links.shell.closeConfig();
    // shownUnit stays set after backToMain, so this also runs when the sortie screen was left long
    // before the battle starts.
    if (shownUnit) {
        shownUnit->openDetailScreen();
        links.war.closeListMenu();
    }
    links.shell.setMode(static_cast<int>(GameMode::War));
    std::vector<CChara*> chosen;
    for (CChara* member : player.party) {
        // Looks up with find so that a member without an entry counts as not chosen and none is
        // added. Going through the party keeps its order and leaves out forced ids that are not in
        // it.
        auto found = sortieSelection.find(member->charaId);
        if (found != sortieSelection.end() && found->second) chosen.push_back(member);
    }
    const int mapId = scenarioState.getMapId();
    Zorel::String("intermission: hand over map %d with %d units%s", mapId, static_cast<int>(chosen.size()),
                  toPreview ? " (preview)" : "")
        .logInfo();
    links.war.loadMap(mapId, chosen);
    // Returning here leaves tickets and music untouched for when the player comes back.
    if (toPreview) {
        links.war.enterPreview();
        return;
    }
    // The skipped intermissions keep their tickets; scenario 6 its music.
    const bool skipped = skipsIntermission(scenarioId());
    if (!skipped && !scenarioState.isNoIntermission()) player.tickets.fill(0);
    // Scenarios 0 and 1 fade the music and 6 does not; of the others, all fade it except 34.
    if (skipped ? scenarioId() != 6 : scenarioId() != musicKeptScenario) links.shell.fadeOutBgm(0);
}

void CIntermission::backToMain() {
    links.shell.playSe(numberOf(SoundEffect::Cancel));
    mainMenu->reset();
    subMode = IntermissionScreen::Main;
    subModeFrames = 0;
}
