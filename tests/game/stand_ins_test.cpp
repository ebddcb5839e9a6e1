// What the units see of the war map and the party while the game has none:
// from the wiring on, the game's stand-ins answer nothing there and the log
// says so once per absence; once the war map (or the party) closes, the units
// see the stand-in again, never the scene that is gone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/game_services.h"
#include "game/game.h"
#include "game/stand_ins.h"
#include "game/startup.h"
#include "game/wiring.h"
#include "started_game.h"
#include "platform/kit.h"
#include "shell/menu.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"
#include "shell/services.h"
#include "story/player.h"
#include "support/build_paths.h"
#include "support/captured_log.h"
#include "support/demo_folder.h"
#include "support/local_party.h"
#include "support/local_war_scene.h"
#include "tactical/war.h"
#include "units/item_object.h"
#include "units/party_stock.h"
#include "units/war_scene.h"

namespace {

using testsupport::countOf;
using testsupport::logOf;

// Asks the units' war scene and its grid what a unit would, twice over.
void askTheWarScene() {
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(warScene().unitCount(), 0);
        EXPECT_EQ(warScene().unitAtCell(3, 3), nullptr);
        EXPECT_FALSE(warScene().isCellFree(3, 3)) << "no cell is on a stage";
        EXPECT_EQ(warScene().mapWidth(), 0);
        EXPECT_EQ(warScene().map().moveCost(3, 3, false, 0, false, false), 99);
    }
}

// Gives the units' party an item and asks for it back, twice over.
void askTheParty() {
    for (int i = 0; i < 2; ++i) {
        partyStock().obtainItem(ItemObject(0, 0, 0, 0, 0, false), false);
        EXPECT_TRUE(partyStock().bag(0).empty()) << "the item is kept nowhere";
        EXPECT_EQ(partyStock().partySize(), 0);
    }
}

// Asks both twice over: each stand-in says once that its part is missing.
void expectTheStandInsSaySoOnce() {
    const std::string log = logOf([] {
        askTheWarScene();
        askTheParty();
    });
    EXPECT_EQ(countOf(log, "not built yet: war map\n"), 1u) << log;
    EXPECT_EQ(countOf(log, "not built yet: war map (its grid)\n"), 1u) << log;
    EXPECT_EQ(countOf(log, "not built yet: party\n"), 1u) << log;
}

// The wiring takes out whatever was installed before (here a scene and a
// party of the test's, which also make the stand-ins' next question logged).
TEST(StandInsTest, FromTheWiringOnTheStandInsAnswerNothingAndSaySoOnce) {
    LocalWarScene scene;
    LocalPartyStock party;
    installWarScene(&scene);
    installPartyStock(&party);
    GameWiring wiring;
    EXPECT_NE(&warScene(), &scene);
    EXPECT_NE(&partyStock(), &party);

    expectTheStandInsSaySoOnce();
}

// The game started: the units see its war scene and its party; each closed,
// they see the stand-in, which says again that the part is not there.
using StandInsGameTest = StartedGameTest;

TEST_F(StandInsGameTest, AfterTheWarMapOrThePartyClosesTheUnitsSeeTheStandInAgain) {
    const WarScene* war = gameEnv->war;
    ASSERT_NE(war, nullptr);
    EXPECT_EQ(&warScene(), war);
    ASSERT_NE(gameEnv->player, nullptr);
    EXPECT_EQ(&partyStock(), static_cast<PartyStock*>(gameEnv->player));

    wiring.parts.war->destroy();
    wiring.parts.party->destroy();
    EXPECT_NE(&warScene(), war) << "not the scene that is gone";
    expectTheStandInsSaySoOnce();
}

// An answer as text, for a table of what each question must get.
std::string said(int value) { return std::to_string(value); }
std::string said(float value) { return std::to_string(value); }
std::string said(bool value) { return value ? "true" : "false"; }
std::string said(const CChara* unit) { return unit ? "a unit" : "no unit"; }
std::string said(const GridCell& cell) { return "(" + said(cell.x) + "," + said(cell.y) + ")"; }
template <class T>
std::string said(const std::vector<T>& list) {
    return list.size() == 1 ? "1 entry" : said(int(list.size())) + " entries";
}
constexpr const char* nothing = "";

struct Question {
    const char* call;
    std::function<std::string()> ask;
    const char* answer;
};

// Every question a unit may put to the war scene and its grid while no war
// map runs, and what the stand-in answers. The hooks come first: whatever
// they are asked to change, the answers after them are those of no stage.
std::vector<Question> warSceneQuestions() {
    WarScene& w = warScene();
    static const ItemObject none;
    static const RangeGrid pattern = [] {
        RangeGrid grid{};
        for (auto& row : grid) row.fill(2);
        return grid;
    }();
    return {
        {"recomputeRangesNear", [&w] { return w.recomputeRangesNear(3, 3, 2), nothing; }, nothing},
        {"refreshRangeView", [&w] { return w.refreshRangeView(), nothing; }, nothing},
        {"toggleRangeView", [&w] { return w.toggleRangeView(nullptr, true), nothing; }, nothing},
        {"updateFogVision", [&w] { return w.updateFogVision(), nothing; }, nothing},
        {"spawnFromScript",
         [&w] {
             return said(w.spawnFromScript({"1", "3", "3"}, true));
         },
         "no unit"},
        {"spawnUnit",
         [&w] { return said(w.spawnUnit(1, 3, 3, {.fromParty = true, .search = true}, 5, 1, none, none, {})); },
         "no unit"},
        {"fireMapEvent", [&w] { return w.fireMapEvent(1, "uid", 1, "skill", 3, 3), nothing; }, nothing},
        {"enterVictory", [&w] { return w.enterVictory(), nothing; }, nothing},
        {"enterDefeat", [&w] { return w.enterDefeat(), nothing; }, nothing},
        {"focusUnit", [&w] { return w.focusUnit(nullptr, 30, true), nothing; }, nothing},
        {"setTile", [&w] { return w.setTile(3, 3, 55), nothing; }, nothing},
        {"setLastFightSkill", [&w] { return w.setLastFightSkill(7), nothing; }, nothing},
        {"setCellOverlay", [&w] { return w.setCellOverlay(3, 3, 2, 5), nothing; }, nothing},
        {"breakCell", [&w] { return w.breakCell(3, 3), nothing; }, nothing},
        {"reviveFallenUnit", [&w] { return w.reviveFallenUnit(), nothing; }, nothing},

        {"unitCount", [&w] { return said(w.unitCount()); }, "0"},
        {"unitAt", [&w] { return said(w.unitAt(0)); }, "no unit"},
        {"unitAtCell", [&w] { return said(w.unitAtCell(3, 3)); }, "no unit"},
        {"getTurn", [&w] { return said(w.getTurn()); }, "0"},
        {"actingSide", [&w] { return said(w.actingSide()); }, "0"},
        {"sideBonus", [&w] { return said(w.sideBonus(SideStat::Atk, 0)); }, "0"},
        {"losses", [&w] { return said(w.losses(0)); }, "0"},
        {"lastSkill", [&w] { return said(w.lastSkill()); }, "-1"},
        {"fightTargetCount", [&w] { return said(w.fightTargetCount()); }, "0"},
        {"isSkipMode", [&w] { return said(w.isSkipMode()); }, "false"},
        {"isFastForward", [&w] { return said(w.isFastForward()); }, "false"},
        {"isDefDirection1", [&w] { return said(w.isDefDirection1()); }, "false"},
        {"isDefDirection2", [&w] { return said(w.isDefDirection2()); }, "false"},
        {"scenarioId", [&w] { return said(w.scenarioId()); }, "0"},
        {"isCellFree", [&w] { return said(w.isCellFree(3, 3)); }, "false"},
        {"unitsInScope", [&w] { return said(w.unitsInScope(pattern, 3, 3, 0, {.everySide = true})); }, "0 entries"},
        {"checkVictory", [&w] { return said(w.checkVictory(nullptr, nullptr)); }, "0"},
        {"hasWinCondition", [&w] { return said(w.hasWinCondition(1)); }, "false"},
        {"hasLoseCondition", [&w] { return said(w.hasLoseCondition(1)); }, "false"},
        {"isCameraMoving", [&w] { return said(w.isCameraMoving()); }, "false"},
        {"aimedCell", [&w] { return said(w.aimedCell()); }, "(0,0)"},
        {"isBreakableCell", [&w] { return said(w.isBreakableCell(3, 3)); }, "false"},
        {"mapWidth", [&w] { return said(w.mapWidth()); }, "0"},
        {"mapHeight", [&w] { return said(w.mapHeight()); }, "0"},
        {"fallenCharaId", [&w] { return said(w.fallenCharaId()); }, "-1"},
        {"cameraX", [&w] { return said(w.cameraX()); }, "0.000000"},
        {"cameraY", [&w] { return said(w.cameraY()); }, "0.000000"},
    };
}

std::vector<Question> gridQuestions() {
    const MapQueries& g = std::as_const(warScene()).map();
    return {
        {"tileAt", [&g] { return said(g.tileAt(3, 3)); }, "0"},
        {"hasOption", [&g] { return said(g.hasOption(1)); }, "false"},
        {"overlayKind", [&g] { return said(g.overlayKind(3, 3)); }, "-1"},
        {"overlayTurns", [&g] { return said(g.overlayTurns(3, 3)); }, "0"},
        {"moveCost", [&g] { return said(g.moveCost(3, 3, true, 2, true, true)); }, "99"},
        {"isRotatingBlocked", [&g] { return said(g.isRotatingBlocked(3, 3)); }, "false"},
        {"defenceAt", [&g] { return said(g.defenceAt(3, 3)); }, "0"},
        {"healAt", [&g] { return said(g.healAt(3, 3)); }, "0"},
        {"isWaterTerrain", [&g] { return said(g.isWaterTerrain(3, 3)); }, "false"},
        {"mapNumber", [&g] { return said(g.mapNumber()); }, "0"},
        {"findPath", [&g] { return said(g.findPath(0, 0, 3, 3, true, false, false, 2, false, false)); }, "0 entries"},
    };
}

std::vector<Question> partyQuestions() {
    PartyStock& p = partyStock();
    return {
        {"obtainItem", [&p] { return p.obtainItem(ItemObject(1, 0, 0, 0, 0, false), true), nothing; }, nothing},
        {"storeEquipmentSet", [&p] { return p.storeEquipmentSet(nullptr, 1), nothing; }, nothing},
        {"partySize", [&p] { return said(p.partySize()); }, "0"},
        {"partyMember", [&p] { return said(p.partyMember(0)); }, "no unit"},
        {"bag", [&p] { return said(p.bag(1)); }, "0 entries"},
        {"applyEquipmentSet", [&p] { return said(p.applyEquipmentSet(nullptr, 1)); }, "0"},
    };
}

// Each question on its own, as the first one since the part went away: the
// stand-in gives its answer, writes its missing-part line once, and asked
// again answers the same without a second line.
void expectEachAnswerAndOneLogLine(const std::vector<Question>& questions, const std::string& line,
                                   const std::function<void()>& partCameAndWent) {
    for (const Question& q : questions) {
        SCOPED_TRACE(q.call);
        partCameAndWent();
        std::string first, second;
        const std::string log = logOf([&] {
            first = q.ask();
            second = q.ask();
        });
        EXPECT_EQ(first, q.answer);
        EXPECT_EQ(second, q.answer);
        EXPECT_EQ(countOf(log, "not built yet: "), 1u) << log;
        EXPECT_EQ(countOf(log, line), 1u) << log;
    }
}

TEST(StandInsTest, EveryQuestionToTheMissingWarMapGetsItsFallbackAndOneLogLine) {
    GameWiring wiring;
    LocalWarScene scene;
    const auto warMapCameAndWent = [&scene] {
        installWarScene(&scene);
        installWarScene(nullptr);
    };
    expectEachAnswerAndOneLogLine(warSceneQuestions(), "not built yet: war map\n", warMapCameAndWent);
    expectEachAnswerAndOneLogLine(gridQuestions(), "not built yet: war map (its grid)\n", warMapCameAndWent);
    // The grid answers the same through the scene's changeable view.
    EXPECT_EQ(&warScene().map(), &std::as_const(warScene()).map());
}

TEST(StandInsTest, EveryQuestionToTheMissingPartyGetsItsFallbackAndOneLogLine) {
    GameWiring wiring;
    LocalPartyStock party;
    expectEachAnswerAndOneLogLine(partyQuestions(), "not built yet: party\n", [&party] {
        installPartyStock(&party);
        installPartyStock(nullptr);
    });
    // A bag filled by hand is empty the next time any bag is asked for.
    partyStock().bag(0).push_back(ItemObject(1, 0, 0, 0, 0, false));
    partyStock().addToBag2(ItemObject(2, 0, 0, 0, 0, false));
    EXPECT_TRUE(partyStock().bag(0).empty());
    EXPECT_TRUE(partyStock().bag(2).empty());
}

// What the stand-in hands out by reference is real: the game's own variables
// (written through it, the game sees the value) and one list menu, the same
// each time, that opens and closes as the equipment screen uses it.
TEST(StandInsTest, TheMissingWarMapHandsOutTheGameVariablesAndAMenuOfItsOwn) {
    GameWiring wiring;
    LocalWarScene scene;
    installWarScene(&scene);
    installWarScene(nullptr);
    const int kept = Zorel::gameServices().var(41);
    const std::string log = logOf([] {
        warScene().var(41) = 1234;
        EXPECT_EQ(Zorel::gameServices().var(41), 1234);
        Zorel::gameServices().var(41) = 99;
        EXPECT_EQ(warScene().var(41), 99);
    });
    Zorel::gameServices().var(41) = kept;
    EXPECT_EQ(countOf(log, "not built yet: war map\n"), 1u) << log;

    // A list opened in it is there the next time the menu is asked for.
    warScene().warListMenu().openEquipSetList("sets", {-1, 0, 1}, 100);
    EXPECT_TRUE(warScene().warListMenu().isOpen());
    EXPECT_EQ(&warScene().warListMenu(), &warScene().warListMenu());
    warScene().warListMenu().close();
    EXPECT_FALSE(warScene().warListMenu().isOpen());
}

}  // namespace
