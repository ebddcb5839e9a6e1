// Battle actors: placement by side, motion scripts, blinking, the trail,
// and the battler natives as a motion script calls them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bindings/natives.h"
#include "fight_fixture.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "script/host.h"
#include "script/values/base.h"
#include "tests/support/build_paths.h"

namespace {

namespace pt = platform::testing;

// The natives find the fight through a plain function, which can hold no state, so the current
// test's fight is kept in a global.
CBattle* lookedUp = nullptr;
BattlerNativeFight* lookup() { return lookedUp; }

class BattlerTest : public FightTest {
protected:
    // The base set-up runs first because the lookup needs its battle. The folder name carries the
    // process id and the test name, so tests running side by side do not share files.
    void SetUp() override {
        FightTest::SetUp();
        Zorel::psl::bindHook = registerScriptNatives;
        lookedUp = battle.get();
        setBattlerFightLookup(lookup);
        folder =
            std::filesystem::temp_directory_path() / ("zorel_battler_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    // The hooks and scripts are global and would reach into the next test, so they are cleared
    // before the base fixture goes.
    void TearDown() override {
        CBattler::clearScripts();
        setBattlerFightLookup(nullptr);
        lookedUp = nullptr;
        Zorel::psl::bindHook = nullptr;
        std::filesystem::remove_all(folder);
        FightTest::TearDown();
    }
    // Loads a script file as the motion script of that name.
    void loadMotionScript(const std::string& name, const std::string& text) {
        std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        auto host = std::make_unique<Zorel::psl>();
        host->load(path.string().c_str());
        // The host is kept under the file name. Scripts have to be loaded before twoFighters(),
        // since starting the fight already plays Init.
        CBattler::scriptHosts[name] = std::move(host);
    }
    void runScript(const std::string& text) {
        // A new file name for each call. The host ends with the call, but the globals the script
        // sets stay readable through globalInt().
        std::filesystem::path path = folder / ("s" + std::to_string(++scripts) + ".psl");
        std::ofstream(path, std::ios::binary) << text;
        Zorel::psl host;
        host.load(path.string().c_str());
    }
    static int globalInt(const char* name) {
        PSL::Cell* cell = PSL::globalObject().value()->findMember(PSL::variable::string(name));
        // The odd fallback keeps a global that was never set apart from one that is 0.
        return cell ? PSL::variable::shared(cell).value()->toInt() : -99999;
    }
    static bool hasGlobal(const char* name) {
        return PSL::globalObject().value()->findMember(PSL::variable::string(name)) != nullptr;
    }
    // Two fighters, as a started fight holds them.
    void twoFighters() {
        a = &unit(0, 5, 5, 0);
        t = &unit(0, 6, 5, 1);
        FightSupport none;
        battle->start(a, {t}, &none, -1, {.noCounter = true});
    }

    std::filesystem::path folder;
    int scripts = 0;
    CChara* a = nullptr;
    CChara* t = nullptr;
};

TEST_F(BattlerTest, ResetForSidePlacesByFactionOrByTheGivenSide) {
    struct Case {
        int unitSide;
        int side;
        float x;
        bool mirrored;
    };
    // A side of -1 goes by the unit's own side: 1 stands right at 1080, 0 and 2 stand left,
    // mirrored. A given side counts the other way round: 0 is right, and 1 or 5 is left.
    const Case cases[] = {{1, -1, 1080, false}, {0, -1, 200, true}, {2, -1, 200, true},
                          {0, 0, 1080, false},  {1, 1, 200, true},  {1, 5, 200, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitSide * 10 + c.side);
        CChara& u = unit(0, 1, 1, c.unitSide);
        // These are set to values other than the expected ones, so the checks show that the reset
        // really cleared them.
        u.battler->blinkTimer = 9;
        u.battler->trailOn = true;
        u.battler->motion = 4;
        u.battler->resetForSide(c.side);
        EXPECT_EQ(u.battler->x, c.x);
        EXPECT_EQ(u.battler->y, 480.0f);
        EXPECT_EQ(u.battler->mirrored, c.mirrored);
        EXPECT_EQ(u.battler->blinkTimer, 0);
        EXPECT_FALSE(u.battler->trailOn);
        EXPECT_EQ(u.battler->motion, 0);
        EXPECT_EQ(u.battler->trail[15].x, static_cast<int>(c.x));
        EXPECT_EQ(u.battler->scriptObjectName, "Sayuri") << "from chara.csv \"script\" sayuri.psl";
    }
}

TEST_F(BattlerTest, MotionObjectNames) {
    // The name is cut at the first dot and its first letter made a capital, so a.b.psl gives A.
    EXPECT_EQ(motionObjectName("sayuri.psl"), "Sayuri");
    EXPECT_EQ(motionObjectName("blade"), "Blade");
    EXPECT_EQ(motionObjectName("Soldier.psl"), "Soldier");
    EXPECT_EQ(motionObjectName("a.b.psl"), "A");
    EXPECT_EQ(motionObjectName(""), "");
}

TEST_F(BattlerTest, AMotionRunsAsAThreadUntilItsFunctionReturns) {
    loadMotionScript("sayuri.psl",
                     "Sayuri {\n"
                     "  Init(local slot, local a, local b) { global initSlot = slot; global initArgs = a * 10 + b;"
                     " yield; yield; }\n"
                     "}\n");
    twoFighters();
    // Init was played by the start; it runs in the fight's updates.
    EXPECT_TRUE(a->battler->isMotionRunning());
    // Replays Init with new arguments; 3 * 10 + 4 gives the 34 expected below.
    a->battler->playMotion("Init", 3, 4);
    EXPECT_EQ(a->battler->slotIndex, 0);
    a->battler->update();
    EXPECT_EQ(globalInt("initSlot"), 0);
    EXPECT_EQ(globalInt("initArgs"), 34);
    EXPECT_TRUE(a->battler->isMotionRunning());
    // Two yields take three updates: the first two stop at a yield, and the third lets the
    // function return.
    a->battler->update();
    a->battler->update();
    EXPECT_FALSE(a->battler->isMotionRunning());
}

TEST_F(BattlerTest, MissingScriptsAndMembersStartNothing) {
    loadMotionScript("sayuri.psl", "Sayuri { Init(local s, local a, local b) { yield; } }\n");
    twoFighters();
    a->battler->playMotion("Attack", 1, 0);
    EXPECT_FALSE(a->battler->isMotionRunning()) << "no such member";
    // Init was known a moment ago, so what fails next is the missing script, not the member.
    CBattler::clearScripts();
    a->battler->playMotion("Init", 0, 0);
    EXPECT_FALSE(a->battler->isMotionRunning()) << "a script never loaded";
    a->battler->update();
}

TEST_F(BattlerTest, InitCutsAtMost32FramesFromTheSheet) {
    std::filesystem::create_directories("data/battler");
    pt::Image sheet;
    sheet.width = 640;
    sheet.height = 640;
    // 640 / 80 gives 8 cells a side, 64 in all, twice what is kept.
    sheet.pixels.assign(640 * 640, 0xFF808080u);
    ASSERT_TRUE(pt::SavePng(sheet, "data/battler/sayuri.png"));
    CChara& u = unit(0, 1, 1, 0);
    u.battler->init();
    int loaded = 0;
    for (const Zorel::Sprite& frame : u.battler->frames) loaded += frame.empty() ? 0 : 1;
    EXPECT_EQ(loaded, 32) << "8 x 8 cells keep the first 32";
    EXPECT_EQ(u.battler->frames[31].width, 80);
    CChara& none = unit(1, 2, 2, 0);
    none.battler->init();
    for (const Zorel::Sprite& frame : none.battler->frames) EXPECT_TRUE(frame.empty()) << "empty battlersep";
    std::filesystem::remove("data/battler/sayuri.png");
}

TEST_F(BattlerTest, AFallenUnitBlinksTwoFramesOnTwoOffThenIsGone) {
    CChara& u = unit(1, 1, 1, 0);  // no sheet of its own
    u.battler->frames[0] = Zorel::Sprite(8, 8, true);
    u.setHp(0);
    // The log is emptied before the draw, so whatever it holds afterwards came from this one call.
    auto drawn = [&u](int timer) {
        u.battler->blinkTimer = timer;
        pt::ClearDrawLog();
        pt::EnableDrawLog(true);
        u.battler->draw();
        pt::EnableDrawLog(false);
        return !pt::DrawLog().empty();
    };
    // The tested values fit one rule: drawn while timer / 2 is even and the timer is not 0. 29 / 2
    // = 14 shows the unit, 27 / 2 = 13 hides it.
    for (int timer : {29, 28, 25, 24, 1}) EXPECT_TRUE(drawn(timer)) << timer;
    for (int timer : {30, 27, 26, 0}) EXPECT_FALSE(drawn(timer)) << timer;
    u.setHp(5);
    EXPECT_TRUE(drawn(0)) << "a living unit is drawn";
}

TEST_F(BattlerTest, TheTrailDrawsFourAfterimagesUnderTheActor) {
    CChara& u = unit(1, 1, 1, 0);  // no sheet of its own
    u.battler->frames[0] = Zorel::Sprite(8, 8, true);
    u.battler->trailOn = true;
    // Entry i stands at x = i * 10, so the x of a draw tells which entry it came from.
    for (int i = 0; i < 16; ++i) u.battler->trail[static_cast<size_t>(i)] = {i * 10, 300};
    u.battler->x = 500;
    u.battler->y = 480;
    pt::ClearDrawLog();
    pt::EnableDrawLog(true);
    u.battler->draw();
    pt::EnableDrawLog(false);
    std::vector<pt::DrawRecord> draws;
    for (const pt::DrawRecord& r : pt::DrawLog())
        if (r.op.rfind("DrawGraph", 0) == 0) draws.push_back(r);
    ASSERT_EQ(draws.size(), 5u);
    // Every fourth entry from 15 down, each 60 more opaque than the last; the actor itself follows
    // as the fifth draw, fully opaque and so on top.
    const int entries[] = {15, 11, 7, 3};
    const int alphas[] = {15, 75, 135, 195};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(draws[k].args[0], entries[k] * 10);
        EXPECT_EQ(draws[k].param, alphas[k]);
        EXPECT_EQ(draws[k].sampling, 0);
    }
    EXPECT_EQ(draws[4].args[0], 500);
    // The frame is 8 high, so its top lies at 552.
    EXPECT_EQ(draws[4].args[1], 480 + 80 - 8) << "bottom edge at y + 80";
    EXPECT_EQ(draws[4].param, 255);
}

TEST_F(BattlerTest, AMotionImageOutsideTheFramesDrawsNothing) {
    CChara& u = unit(1, 1, 1, 0);  // no sheet of its own
    u.battler->frames[0] = Zorel::Sprite(8, 8, true);
    // 3 is a frame that was never filled; the others lie outside the 32 frames.
    for (int motion : {-1, 3, 32, 1000}) {
        u.battler->motion = motion;
        pt::ClearDrawLog();
        pt::EnableDrawLog(true);
        u.battler->draw();
        pt::EnableDrawLog(false);
        // Other kinds of draws are allowed; just the image draws must be absent.
        for (const pt::DrawRecord& r : pt::DrawLog()) EXPECT_NE(r.op.rfind("DrawGraph", 0), 0u) << motion;
    }
}

TEST_F(BattlerTest, NativesActOnTheFightsSlots) {
    twoFighters();
    // Slots 0 and 1 hold the two fighters. Slots 4, 5 and -1 hold nobody, so setting them must
    // change nothing and reading 4 or 5 gives 0.
    runScript(
        "bind(this, \"battler\");\n"
        "SetPos(1, 1080, 480);\n"
        "global nx1 = GetX(1);\n"
        "SetPos(0, -80, 480);\n"
        "global nx0 = GetX();\n"
        "global nx5 = GetX(5);\n"
        "SetPos(4, 7, 7); SetPos(5, 7, 7); SetPos(-1, 7, 7);\n"
        "global nxEmpty = GetX(4);\n"
        "SetMotion(1, 6); SetMotion(0, 5); SetMotion(0);\n"
        "SetReverse(1, 1);\n"
        "AddMove(0, \"x:200\", 60, \"OutCubic\");\n"
        "Flash();\n"
        "PlayBattlerAttackVoice(0, 1); PlayBattlerAttackVoice(0, 2); PlayBattlerAttackVoice(0);"
        " PlayBattlerAttackVoice(4, 1);\n"
        "global skillFlag = IsUseSkill(123); global longFlag = IsLongWeapon();\n"
        "global coupling = IsCouplingPlayer();\n"
        "LoadGraphic(\"x\"); RegisterMotion(1, 2, 3, 4, 5);\n");
    EXPECT_EQ(globalInt("nx1"), 1080);
    EXPECT_EQ(globalInt("nx0"), -80) << "GetX() reads slot 0";
    EXPECT_EQ(globalInt("nx5"), 0);
    EXPECT_EQ(globalInt("nxEmpty"), 0);
    EXPECT_EQ(t->battler->motion, 6);
    EXPECT_EQ(a->battler->motion, 0) << "SetMotion(slot) sets image 0";
    EXPECT_TRUE(t->battler->mirrored);
    EXPECT_EQ(battle->flashCount, 8);
    // A second argument of 1 plays the critical voice, while 2 or none plays the attack voice. The
    // call for empty slot 4 adds nothing.
    EXPECT_EQ(war.voices, (std::vector<std::string>{"critical", "attack", "attack"}));
    EXPECT_EQ(globalInt("skillFlag"), 0);
    EXPECT_EQ(globalInt("longFlag"), 0);
    EXPECT_EQ(globalInt("coupling"), 0);
    // The move runs from -80 to 200. Checking after 59 and again after 60 updates pins its length
    // exactly.
    for (int i = 0; i < 59; ++i) a->battler->update();
    EXPECT_LT(a->battler->x, 200.0f);
    a->battler->update();
    EXPECT_EQ(a->battler->x, 200.0f) << "the tween ends after 60 updates";

    battle->useSkill = true;
    battle->longWeapon = true;
    // The answers follow the fight's flags and not the argument, which is left out or added here
    // compared with the first script.
    runScript("global skillFlag = IsUseSkill(); global longFlag = IsLongWeapon(7);");
    EXPECT_EQ(globalInt("skillFlag"), 1);
    EXPECT_EQ(globalInt("longFlag"), 1);
}

TEST_F(BattlerTest, TheDemoBladeScriptWalksInStrikesAndFlashes) {
    std::ifstream in(testsupport::sourceDir() + "/demo/battler/blade.psl", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    loadMotionScript("blade.psl", text.str());
    CChara& left = unit(2, 5, 5, 0);
    CChara& right = unit(2, 6, 5, 1);
    FightSupport none;
    battle->start(&left, {&right}, &none, -1, {.noCounter = true});
    EXPECT_EQ(left.battler->scriptObjectName, "Blade");
    run(40);
    EXPECT_EQ(left.battler->x, 200.0f);
    EXPECT_EQ(right.battler->x, 1080.0f);
    run(1);
    EXPECT_FALSE(left.battler->isMotionRunning());
    bool flashed = false;
    // The limit of 400 makes a fight that never ends fail the checks below instead of hanging. The
    // flash is noted on the way, as its count may be back at 0 by the end.
    for (int i = 0; i < 400 && war.ends.empty(); ++i) {
        battle->update();
        flashed = flashed || battle->flashCount > 0;
    }
    EXPECT_TRUE(flashed);
    EXPECT_EQ(war.voices.front(), "attack");
    ASSERT_EQ(war.ends.size(), 1u);
    EXPECT_LT(right.hp, 5000);
}

TEST_F(BattlerTest, NativesWithoutAFightDoNothing) {
    // Takes away the fight that SetUp() provided; the natives must then answer 0.
    setBattlerFightLookup(nullptr);
    runScript(
        "bind(this, \"battler\"); SetPos(0, 5, 5); global nx = GetX(0); Flash();"
        " global coupling = IsCouplingPlayer();");
    EXPECT_EQ(globalInt("nx"), 0);
    EXPECT_EQ(globalInt("coupling"), 0);
}

TEST_F(BattlerTest, TheGroupNameIsExact) {
    // The script globals outlive a test, so a SetPos bound earlier would spoil the first check.
    PSL::globalObject().value()->eraseMember(PSL::variable::string("SetPos"));
    runScript("bind(this, \"Battler\");");
    EXPECT_FALSE(hasGlobal("SetPos"));
    runScript("bind(this, \"battler\");");
    EXPECT_TRUE(hasGlobal("SetPos"));
}

TEST_F(BattlerTest, FlashWhitensTheOverlay) {
    twoFighters();
    battle->sequenceFrames = 1;
    battle->flash();
    pt::ClearDrawLog();
    pt::EnableDrawLog(true);
    battle->drawOverlay();
    pt::EnableDrawLog(false);
    bool white = false;
    // Looks for a filled white rectangle at full opacity; param is the alpha and the fifth
    // argument the colour.
    for (const pt::DrawRecord& r : pt::DrawLog())
        if (r.op == "DrawRect" && r.param >= 255 && r.args.size() >= 5 && static_cast<int>(r.args[4]) == 0xFFFFFF)
            white = true;
    EXPECT_TRUE(white);
}

}  // namespace
