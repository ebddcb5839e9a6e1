// The war menu's suspend in the real game on a copy of the demo folder when
// save/suspend.png cannot be written (a folder stands in its place): the map
// stays with its units and its turn under the failure dialog, and once the
// way is clear the same menu suspends to the title.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/wiring.h"
#include "game_loop_run.h"
#include "shell/dialog.h"
#include "tactical/war.h"
#include "tests/support/captured_log.h"
#include "units/chara.h"

namespace fs = std::filesystem;

namespace {

using gamerun::Colour;
using gamerun::near;

class SuspendRun : public gamerun::UpdateOnlyRun {
protected:
    CWar& war() { return *gameEnv->war; }

    // S1_1 with Sayuri and Hyakka, its opening clicked through to the
    // player's first turn.
    void openFirstStage() {
        gamerun::newParty(wiring.parts, {0, 1});
        openFirstStageToPlayer();
    }

    // The war menu (a click on a cell without a unit), its suspend entry and
    // the question's first button.
    void suspendFromTheMenu() {
        click(640, 600);
        ASSERT_EQ(war().currentPhase(), WarPhase::SystemMenu);
        run(30);
        click(459, 609);
        ASSERT_TRUE(dialogState().open);
        ASSERT_EQ(dialogState().text, "中断してタイトルに戻りますか？");
        run(10);
        click(640 - 64, 360 + 64);
    }
};

TEST_F(SuspendRun, AFailedSuspendSaveKeepsTheMapUnderTheFailureDialog) {
    openFirstStage();
    if (HasFatalFailure()) return;
    const int units = war().unitCount();
    const int turn = war().turn;
    ASSERT_GT(units, 0);
    // A grass cell far from the dialog and the menu, and where the dialog's
    // button will be.
    drawn();
    const Colour grass = pixel(990, 425), button = pixel(640, 424);

    fs::create_directories("save/suspend.png");
    const std::string log = testsupport::logOf([&] { suspendFromTheMenu(); });
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_NE(log.find("war: the suspend save of turn " + std::to_string(turn) + " failed; the map stays"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("war: suspended"), std::string::npos) << log;
    EXPECT_EQ(gameEnv->mode, GameMode::War);
    EXPECT_EQ(war().unitCount(), units);
    EXPECT_EQ(war().turn, turn);
    EXPECT_EQ(war().currentPhase(), WarPhase::PlayerIdle);
    ASSERT_TRUE(dialogState().open);
    EXPECT_NE(std::string(dialogState().text.c_str()).find("save/suspend.png"), std::string::npos)
        << dialogState().text.c_str();
    EXPECT_EQ(dialogState().buttonKind, 0);
    EXPECT_TRUE(fs::is_directory("save/suspend.png"));

    // The frame: the map still drawn around the dialog, under the dialog's
    // white veil (a quarter opaque once it has faded in), and the dialog's
    // button over the map's middle.
    run(20);
    drawn();
    keepShot("suspend_failed.png");
    auto veiled = [](int under) { return (255 * 64 + under * (255 - 64)) / 255; };
    const Colour shown = pixel(990, 425);
    EXPECT_TRUE(near(shown, {veiled(grass.r), veiled(grass.g), veiled(grass.b)}))
        << shown.r << "," << shown.g << "," << shown.b << " over " << grass.r << "," << grass.g << "," << grass.b;
    EXPECT_FALSE(near(pixel(640, 424), button, 40)) << "no dialog drawn";

    // Its button closes it over the map; with the folder gone the suspend
    // goes through to the title.
    click(640, 424);
    EXPECT_FALSE(dialogState().open);
    EXPECT_EQ(gameEnv->mode, GameMode::War);
    fs::remove("save/suspend.png");
    suspendFromTheMenu();
    EXPECT_TRUE(fs::is_regular_file("save/suspend.png"));
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
    EXPECT_EQ(war().unitCount(), 0);
}

}  // namespace
