// The catch-up levelling: once per scenario, at frame 63 of a visit, every
// party member below the coming map's base level is levelled up to it one
// level at a time, and one message lists what they learned on the way.
#include <algorithm>

#include "database/database.h"
#include "database/items.h"
#include "database/skills.h"
#include "engine/game_services.h"
#include "engine/game_vars.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "units/chara.h"
#include "units/chara_data.h"

namespace {

// After this scenario's message the talk "cscc" starts once (variable 16).
constexpr int csccScenario = 27;
constexpr int csccDoneVar = numberOf(GameVar::CoupleSkills);

// What the member learned on reaching level L: the first skill of that
// level, then every personal item of that level.
Zorel::String learnedAt(const CChara& member, int level) {
    const Zorel::String name = getCharaData(member.charaId).name;
    Zorel::String text;
    for (int skill : member.skills)
        if (getSkillLevel(skill) == level) {
            text += Zorel::String("%sがスキル「%s」を習得！\n", name.c_str(), getSkillName(skill).c_str());
            break;
        }
    for (int item : member.personalItems)
        if (itemData(item).lv == level)
            text += Zorel::String("%sが固有潜在「%s」を習得！\n", name.c_str(), itemData(item).name.c_str());
    return text;
}

}  // namespace

void CIntermission::catchUp() {
    Zorel::GameServices& game = Zorel::gameServices();
    int& done = game.var(catchUpVarBase + scenarioId());
    if (done != 0) return;
    const int baseLevel = gameDatabase().map.get(scenarioState.getMapId(), "baselv").toInt();
    Zorel::String message;
    for (CChara* member : player.party) {
        const int n = baseLevel - member->level;
        if (n <= 0) continue;
        // A level-up leaves HP and MP as they are. The party entered the
        // intermission rested, at its maxima, and stays so: what the levels
        // add to the maxima is added to HP and MP too, so that the sortie
        // shows the figures the map will start from.
        const int hpBefore = member->maxHp(), mpBefore = member->maxMp();
        for (int i = 0; i < n; ++i) {
            member->levelUp(1);
            message += learnedAt(*member, member->level);
        }
        member->hp += std::max(0, member->maxHp() - hpBefore);
        member->mp += std::max(0, member->maxMp() - mpBefore);
    }
    if (!message.empty()) {
        const int scenario = scenarioId();
        CampaignTalk& talk = links.talk;
        links.shell.openDialog(message, 0, 2, [&talk, scenario] {
            if (scenario == csccScenario && Zorel::gameServices().var(csccDoneVar) == 0) talk.start("cscc", "");
        });
    }
    done = 1;
}
