// The demo's first stage, S1_1, in the real game on a copy of the demo
// folder, played off the walkthrough's path: the right button on the enemy's
// counter list (a look over the map, or no counter under "rightNorev"), the
// stage lost when Sayuri falls (the defeat talk, then the title), the title
// reached with F12 while a tip shows (the tip runs out over the title), and the
// range marks and the cursor kept on the stage's own cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game_loop_run.h"
#include "glyph_log.h"
#include "battle/battle.h"
#include "bindings/battler_natives.h"
#include "database/rule_names.h"
#include "database/skills.h"
#include "database/text_table.h"
#include "engine/game_vars.h"
#include "game/game.h"
#include "platform/testing_gfx.h"
#include "shell/menu.h"
#include "shell/services.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "story/talk.h"
#include "tactical/map.h"
#include "tactical/war.h"
#include "units/chara.h"

namespace {

constexpr int keyF12 = 88;
// The turn's end in the war menu (the menu opens on a click on an empty spot).
constexpr int emptySpotX = 640, emptySpotY = 600;
constexpr int turnEndX = 157, turnEndY = 522;

class Stage1Run : public gamerun::UpdateOnlyRun {
protected:
    void SetUp() override {
        UpdateOnlyRun::SetUp();
        if (HasFatalFailure()) return;
        // The party of a new game: Sayuri and Hyakka.
        gamerun::newParty(parts(), {0, 1});
    }
    const GameParts& parts() const { return wiring.parts; }
    CWar& war() { return *gameEnv->war; }
    CTalk& talk() { return *gameEnv->talk; }

    CChara* unitOf(int charaId) { return war().firstUnitOfChara(charaId); }
    // The player's turn ended through the war menu; the enemy's turn runs up
    // to the counter list its attack on a party unit opens.
    void endTurnUntilTheCounterList() {
        click(emptySpotX, emptySpotY);
        run(30);
        ASSERT_EQ(war().currentPhase(), WarPhase::SystemMenu);
        click(turnEndX, turnEndY);
        ASSERT_TRUE(runUntil([&] { return war().currentPhase() == WarPhase::CounterChoice; }, 3000))
            << "the enemy never attacked";
        run(4);  // the list takes its place
    }
    // Clicks the counter list's row of the entry (-1 the weapon, 1001 no counter).
    void chooseCounter(int entry) {
        const std::vector<int>& offered = war().counterSkills;
        const auto row = std::find(offered.begin(), offered.end(), entry);
        ASSERT_NE(row, offered.end()) << "the list does not offer " << entry;
        const Zorel::PushRect& rect = war().listMenu->rows[size_t(row - offered.begin())];
        mouseX = rect.x;
        mouseY = rect.y;
        run(2);
        click(rect.x, rect.y);
    }
    // The play goes on after the enemy's attack: the player's next turn, or
    // the victory when the counter felled the last enemy.
    void playOnToTheNextTurn() {
        ASSERT_TRUE(runUntil(
            [&] {
                const WarPhase phase = war().currentPhase();
                return (war().getTurn() == 2 && phase == WarPhase::PlayerIdle) || phase == WarPhase::Victory;
            },
            6000))
            << "stuck in phase " << static_cast<int>(war().currentPhase()) << " of turn " << war().getTurn();
    }
    // Whether the frame drawn last laid the tip bar, a black band across the
    // bottom edge (read from the draw log: a frame read back from the screen
    // may be the one before).
    bool tipBarDrawn() {
        for (const platform::testing::DrawRecord& r : platform::testing::DrawLog())
            if (r.op == "DrawRect" && r.args.size() >= 5 && r.args[0] <= 0 && r.args[1] >= 672 && r.args[2] >= 1280 &&
                r.args[3] >= 720 && r.args[4] == 0)
                return true;
        return false;
    }
    // One frame drawn with its draw log.
    void drawnLogged() {
        platform::testing::EnableDrawLog(true);
        platform::testing::ClearDrawLog();
        drawn();
        platform::testing::EnableDrawLog(false);
    }
    void TearDown() override {
        platform::testing::EnableDrawLog(false);
        platform::testing::ClearDrawLog();
        UpdateOnlyRun::TearDown();
    }
};

// The right button on the counter list only hides it: the enemy's attack
// waits with its attacker and target while the player looks over the map; a
// left click on an empty spot brings the list back, and the weapon chosen
// there starts the fight.
TEST_F(Stage1Run, TheRightButtonOnTheCounterListHidesItToLookOverTheMap) {
    Zorel::gameServices().setting("rightNorev") = 0;
    openFirstStageToPlayer();
    ASSERT_FALSE(HasFatalFailure());
    endTurnUntilTheCounterList();
    ASSERT_FALSE(HasFatalFailure());
    CChara* attacker = war().activeUnit;
    CChara* defender = war().targetUnit;
    ASSERT_TRUE(attacker && defender);
    const int hpBefore = defender->hp;

    click(1000, 650, true);
    run(100);
    EXPECT_EQ(war().currentPhase(), WarPhase::CounterLook) << "the right button answered the list";
    EXPECT_FALSE(war().listMenu->isOpen());
    EXPECT_EQ(defender->hp, hpBefore);
    EXPECT_EQ(war().savedActiveUnit, attacker);
    EXPECT_EQ(war().savedTargetUnit, defender);
    drawn();
    keepShot("counter_list_hidden.png");

    click(1000, 650);
    EXPECT_EQ(war().currentPhase(), WarPhase::CounterChoice);
    EXPECT_TRUE(war().listMenu->isOpen());
    EXPECT_EQ(war().activeUnit, attacker);
    EXPECT_EQ(war().targetUnit, defender);
    run(4);
    chooseCounter(-1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(war().currentPhase(), WarPhase::Battle) << "the attack did not start";
    EXPECT_FALSE(defender->declinedCounter);
    EXPECT_EQ(defender->counterSkill, -1);
    playOnToTheNextTurn();
    EXPECT_LT(defender->hp, hpBefore) << "the attack hit nobody";
}

// With the option that makes the right button decline, it declines, and the
// enemy's attack is fought without a counter.
TEST_F(Stage1Run, TheRightButtonDeclinesTheCounterUnderRightNorev) {
    Zorel::gameServices().setting("rightNorev") = 1;
    openFirstStageToPlayer();
    ASSERT_FALSE(HasFatalFailure());
    endTurnUntilTheCounterList();
    ASSERT_FALSE(HasFatalFailure());
    CChara* defender = war().targetUnit;
    ASSERT_TRUE(war().activeUnit && defender);
    const int hpBefore = defender->hp;

    click(1000, 650, true);
    EXPECT_EQ(war().currentPhase(), WarPhase::Battle) << "the attack did not start";
    EXPECT_FALSE(war().listMenu->isOpen());
    EXPECT_TRUE(defender->declinedCounter);
    playOnToTheNextTurn();
    EXPECT_LT(defender->hp, hpBefore) << "the attack hit nobody";
}

// Sayuri falls to the guard's attack: the stage is lost, the defeat talk says
// so with her line, and the game goes back to the title, where no tip of the
// map is left on the first frame.
TEST_F(Stage1Run, LosingSayuriPlaysHerDefeatLineThenTheTitleWithoutTheTip) {
    openFirstStageToPlayer();
    ASSERT_FALSE(HasFatalFailure());
    CChara* sayuri = unitOf(0);
    ASSERT_NE(sayuri, nullptr);
    sayuri->setHp(1);
    testing::internal::CaptureStdout();
    endTurnUntilTheCounterList();
    ASSERT_EQ(war().targetUnit, sayuri) << "the guard goes for the weakest";
    chooseCounter(-1);

    ASSERT_TRUE(runUntil([&] { return talk().active && !talk().message.empty(); }, 3000)) << "no defeat talk";
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(war().currentPhase(), WarPhase::Defeat);
    EXPECT_EQ(talk().scriptName, "dead");
    EXPECT_EQ(talk().message, "サユリが倒れた……。/もう戦えない。部隊は退くしかなかった。");
    EXPECT_EQ(log.find("存在しないラベル"), std::string::npos) << log;
    run(60);
    drawn();
    keepShot("defeat_talk.png");
    // The message window over the defeat's black, with the line written in it.
    EXPECT_GT(brightPixels(280, 525, 1000, 565), 300);

    for (int frame = 0; frame < 200 && gameEnv->mode != GameMode::Title; ++frame) {
        if (talk().active) click(640, 360);
        run(8);
    }
    ASSERT_EQ(gameEnv->mode, GameMode::Title) << "the defeat never reached the title";
    EXPECT_EQ(talk().backlog.size(), 1u) << "one line and no other";
    drawnLogged();
    EXPECT_EQ(gameEnv->scenario->tipTimer, 0);
    EXPECT_FALSE(tipBarDrawn()) << "the tip bar on the title's first frame";
    run(130);  // the title's intro
    drawn();
    keepShot("defeat_title.png");
}

// Couple counters on (game variable 16 at 1) and Hyakka at full emotion next
// to Sayuri, whom the guard goes for: the counter list offers Hyakka's couple
// counter, and picked there with the mouse it turns the strike aside. Hyakka
// comes into the fight's couple-counter place, her emotion is spent, the
// plate reads the couple counter's text, the strike does no damage and no
// counter follows, and Hyakka's emotion is stopped for three turns.
TEST_F(Stage1Run, TheCoupleCounterPickedInTheCounterListTurnsTheStrikeAside) {
    openFirstStageToPlayer();
    ASSERT_FALSE(HasFatalFailure());
    CChara* sayuri = unitOf(0);
    CChara* hyakka = unitOf(1);
    ASSERT_TRUE(sayuri && hyakka);
    Zorel::gameServices().var(numberOf(GameVar::CoupleSkills)) = 1;
    sayuri->setHp(sayuri->hp / 2);
    hyakka->setEmotion(100);
    // Hyakka on a free cell beside Sayuri.
    bool placed = false;
    for (auto [dx, dy] : {std::pair{-1, 0}, {0, 1}, {0, -1}, {1, 0}}) {
        const int cx = sayuri->tileX() + dx, cy = sayuri->tileY() + dy;
        if (placed || !war().isCellFree(cx, cy)) continue;
        hyakka->x = static_cast<float>(cx * 64);
        hyakka->y = static_cast<float>(cy * 64);
        placed = true;
    }
    ASSERT_TRUE(placed);
    for (int i = 0; i < war().unitCount(); ++i) war().unitAt(i)->refreshRangeGrid();

    endTurnUntilTheCounterList();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(war().targetUnit, sayuri) << "the guard goes for the weakest";
    CChara* guard = war().activeUnit;
    ASSERT_NE(guard, nullptr);
    constexpr int hyakkasCoupleCounter = 1002 + 1;
    const std::vector<int>& offered = war().counterSkills;
    const auto row = std::find(offered.begin(), offered.end(), hyakkasCoupleCounter);
    ASSERT_NE(row, offered.end()) << "the list does not offer Hyakka's couple counter";
    EXPECT_EQ(offered.back(), 1001) << "declining stays the last entry";
    const Zorel::PushRect& entry = war().listMenu->rows[size_t(row - offered.begin())];
    {
        ASSERT_FALSE(getSkillName(hyakkasCoupleCounter).empty());
        gamerun::GlyphLog texts;
        drawn();
        const gamerun::GlyphLog::Text* label = texts.find(getSkillName(hyakkasCoupleCounter));
        ASSERT_NE(label, nullptr) << "the row has no label";
        EXPECT_NEAR(label->y, entry.y, 22) << "the label is not on its row";
    }
    const int sayuriHp = sayuri->hp, guardHp = guard->hp;

    mouseX = entry.x;
    mouseY = entry.y;
    run(2);
    testing::internal::CaptureStdout();
    click(entry.x, entry.y);
    const std::string log = testing::internal::GetCapturedStdout();
    char line[256];
    std::snprintf(line, sizeof line, "%s (%d, %d) [%p] と %s (%d, %d) [%p] によるカップリングカウンター成立",
                  sayuri->name().c_str(), sayuri->tileX(), sayuri->tileY(), static_cast<void*>(sayuri),
                  hyakka->name().c_str(), hyakka->tileX(), hyakka->tileY(), static_cast<void*>(hyakka));
    EXPECT_NE(log.find(std::string("[Info]\t") + line + "\n"), std::string::npos) << log;
    ASSERT_EQ(war().currentPhase(), WarPhase::Battle) << "the attack did not start";
    EXPECT_EQ(sayuri->counterSkill, hyakkasCoupleCounter);
    EXPECT_EQ(hyakka->emotion, 0) << "the couple counter spends the partner's emotion";
    auto* battle = dynamic_cast<CBattle*>(battlerFight());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->fighters[3], hyakka);

    // The plate over the fight names the couple counter.
    ASSERT_TRUE(runUntil([&] { return battle->phase == int(ExchangePhase::Guard); }, 1200))
        << "the strike was not intercepted (phase " << battle->phase << ")";
    {
        gamerun::GlyphLog texts;
        drawn();
        const gamerun::GlyphLog::Text* plate = texts.find(textById(20));
        ASSERT_NE(plate, nullptr) << "no couple-counter plate";
        EXPECT_NEAR((plate->left + plate->right) / 2, 640, 2);
    }
    ASSERT_TRUE(runUntil([&] { return battle->phase != int(ExchangePhase::Guard); }, 600));
    EXPECT_EQ(battle->phase, int(ExchangePhase::Aftermath));
    EXPECT_EQ(battle->damage, 0);

    ASSERT_TRUE(runUntil([&] { return war().currentPhase() != WarPhase::Battle; }, 1200)) << "the fight never ended";
    EXPECT_EQ(sayuri->hp, sayuriHp) << "the intercepted strike did damage";
    EXPECT_EQ(guard->hp, guardHp) << "a counter followed the couple counter";
    EXPECT_EQ(hyakka->emotion, 0);
    EXPECT_EQ(hyakka->stateTurns(numberOf(State::StopEmotion)), 3);
}

// F12 while the map's tip still shows: the tip goes on over the title,
// counting down from where it was, and slides away when its time ends.
TEST_F(Stage1Run, TheTipCountsDownOverTheTitleAfterF12AndIsGoneWhenItsTimeEnds) {
    openFirstStageToPlayer();
    ASSERT_FALSE(HasFatalFailure());
    drawnLogged();
    const int left = gameEnv->scenario->tipTimer;
    ASSERT_GT(left, 30) << "the turn's tip is up";
    ASSERT_TRUE(tipBarDrawn());
    drawn();
    keepShot("tip_on_the_map.png");
    keys[keyF12] = true;
    drawnLogged();
    keys[keyF12] = false;
    ASSERT_EQ(gameEnv->mode, GameMode::Title);
    EXPECT_EQ(gameEnv->scenario->tipTimer, left - 2) << "one frame drawn on the map, one to the title";
    EXPECT_TRUE(tipBarDrawn()) << "no tip bar on the title's first frame";
    run(120);  // the title's intro
    drawn();
    keepShot("tip_over_the_title.png");
    ASSERT_GT(gameEnv->scenario->tipTimer, 2);
    run(gameEnv->scenario->tipTimer - 2);
    drawnLogged();
    EXPECT_EQ(gameEnv->scenario->tipTimer, 1);
    EXPECT_TRUE(tipBarDrawn()) << "the tip's last frame";
    drawnLogged();
    EXPECT_EQ(gameEnv->scenario->tipTimer, 0);
    EXPECT_FALSE(tipBarDrawn()) << "the tip bar outlives its time";
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
}

// Sayuri on the stage's last row but one: her reach runs past the bottom of
// the stage, and the mouse wanders off the stage on every side. Every range
// mark and the cursor stay on the stage's 16 x 12 cells.
TEST_F(Stage1Run, RangeMarksAndTheCursorStayOnTheStage) {
    openFirstStageToPlayer();
    ASSERT_FALSE(HasFatalFailure());
    const CMap& stage = war().grid();
    ASSERT_EQ(stage.width, 16);
    ASSERT_EQ(stage.height, 12);
    CChara* sayuri = unitOf(0);
    ASSERT_NE(sayuri, nullptr);
    ASSERT_EQ(sayuri->tileY(), 10);

    // Where the stage lies on the screen.
    auto left = [&] { return 640 - static_cast<int>(war().camera.x); };
    auto top = [&] { return 360 - static_cast<int>(war().camera.y); };
    auto onStage = [&](double x, double y) {
        return x >= left() && y >= top() && x < left() + 64 * stage.width && y < top() + 64 * stage.height;
    };
    auto cellOnScreen = [&](int x, int y) { return std::pair{left() + 64 * x + 32, top() + 64 * y + 32}; };

    // The marks of a hovered unit grow in from its cell over a few frames.
    const auto [sx, sy] = cellOnScreen(sayuri->tileX(), sayuri->tileY());
    mouseX = sx;
    mouseY = sy;
    run(40);
    int reachPastTheEdge = 0;
    for (int x = 0; x < gridSize; ++x)
        for (int y = stage.height; y < gridSize; ++y)
            reachPastTheEdge += war().targetGrid[static_cast<size_t>(x)][static_cast<size_t>(y)] != 0 ? 1 : 0;
    EXPECT_GT(reachPastTheEdge, 0) << "the case needs a reach past the stage's edge";

    platform::testing::EnableDrawLog(true);
    struct Spot {
        int x, y;
        bool onTheStage;
        const char* what;
    };
    const int bottom = top() + 64 * stage.height;
    const Spot spots[] = {
        {sx, sy, true, "on Sayuri"},
        {left() - 20, sy, false, "just left of the stage"},
        {left() - 100, sy, false, "far left of the stage"},
        {sx, bottom + 20, false, "just below the stage"},
        {sx, top() - 20, false, "above the stage"},
    };
    int marks = 0;
    for (const Spot& spot : spots) {
        if (spot.x < 0 || spot.y < 0 || spot.x >= 1280 || spot.y >= 720) continue;  // off the screen here
        SCOPED_TRACE(spot.what);
        mouseX = spot.x;
        mouseY = spot.y;
        platform::testing::ClearDrawLog();
        Zorel::runFrame();
        int cursors = 0;
        for (const platform::testing::DrawRecord& r : platform::testing::DrawLog()) {
            const bool mark = r.image == war().moveCellMark.getHandle() || r.image == war().attackCellMark.getHandle();
            if (mark) {
                ++marks;
                EXPECT_TRUE(onStage(r.args[0], r.args[1])) << "a range mark at " << r.args[0] << ", " << r.args[1];
            }
            if (r.image == war().cursorImage.getHandle()) {
                ++cursors;
                EXPECT_TRUE(onStage(r.args[0], r.args[1])) << "the cursor at " << r.args[0] << ", " << r.args[1];
            }
        }
        EXPECT_EQ(cursors, spot.onTheStage ? 1 : 0);
    }
    EXPECT_GT(marks, 0) << "no range was drawn at all";
    platform::testing::EnableDrawLog(false);
    platform::testing::ClearDrawLog();
}

}  // namespace
