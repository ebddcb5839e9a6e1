// The war map suspended and continued from the title in the real game on a
// copy of the demo folder: the map comes back with its view where it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "game_loop_run.h"
#include "shell/dialog.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "units/chara.h"

namespace {

class SuspendCamera : public gamerun::UpdateOnlyRun {
protected:
    const GameParts& parts() const { return wiring.parts; }
    CWar& war() { return *gameEnv->war; }
    void clickButton(int index) {
        click(dialogState().buttons[size_t(index)].x, dialogState().buttons[size_t(index)].y);
    }
};

// S1_2 in its first player phase, the view left where the turn put it:
// suspended through the war menu and continued from the title, the map is
// seen from the same place.
TEST_F(SuspendCamera, ContinueShowsTheMapFromWhereItWasSuspended) {
    parts().party->reset();
    for (int id : {0, 1, 2}) {
        CChara* member = parts().units->createChara(id);
        while (member->level < 4) member->levelUp(1);
        parts().party->addMember(member);
    }
    gamerun::openMap(parts(), 3);
    for (int i = 0; i < 80; ++i) {
        run(10);
        if (war().currentPhase() == WarPhase::PlayerIdle && !gameEnv->talk->active) break;
        click(640, 600);
    }
    ASSERT_EQ(war().currentPhase(), WarPhase::PlayerIdle);
    run(60);
    const float x = war().cameraX(), y = war().cameraY();
    drawn();
    keepShot("suspend_before.png");

    click(640, 600);  // the war menu
    run(30);
    click(459, 609);  // suspend
    ASSERT_TRUE(dialogState().open);
    clickButton(1);
    run(5);
    ASSERT_EQ(gameEnv->mode, GameMode::Title);
    ASSERT_TRUE(std::filesystem::exists("save/suspend.png"));

    toMainMenu();
    click(163, 483);  // Continue
    ASSERT_TRUE(dialogState().open);
    clickButton(1);
    ASSERT_TRUE(runUntil([] { return gameEnv->mode == GameMode::War; }, 60));
    run(60);
    drawn();
    keepShot("suspend_after.png");
    EXPECT_FLOAT_EQ(war().cameraX(), x);
    EXPECT_FLOAT_EQ(war().cameraY(), y);
}

}  // namespace
