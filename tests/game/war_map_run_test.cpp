// The demo's first stage, S1_1, in the real game on a copy of the demo
// folder: the unit detail screen opened over the war map with a right click
// and closed with another, and the troop panel opened from the war menu,
// both read from the frames the game draws.
#include <gtest/gtest.h>

#include <vector>

#include "game_loop_run.h"
#include "platform/testing_gfx.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "units/chara.h"

namespace {

using platform::testing::DrawRecord;

// The war menu opens on a click on an empty spot; its troops entry.
constexpr int emptySpotX = 640, emptySpotY = 600;
constexpr int troopsX = 287, troopsY = 437;
// The troop panel opened from the war menu: its top-left corner.
constexpr int panelX = 240, panelY = 120;

class WarMapRun : public gamerun::UpdateOnlyRun {
protected:
    void SetUp() override {
        UpdateOnlyRun::SetUp();
        if (HasFatalFailure()) return;
        gamerun::newParty(parts(), {0, 1});
        openFirstStageToPlayer();
    }
    void TearDown() override {
        platform::testing::EnableDrawLog(false);
        platform::testing::ClearDrawLog();
        UpdateOnlyRun::TearDown();
    }
    const GameParts& parts() const { return wiring.parts; }
    CWar& war() { return *gameEnv->war; }
    CChara* partyUnit() {
        for (int i = 0; i < war().unitCount(); ++i)
            if (war().unitAt(i)->side == 0) return war().unitAt(i);
        return nullptr;
    }
    // One drawn frame with its draw log.
    std::vector<DrawRecord> drawnLogged() {
        platform::testing::ClearDrawLog();
        platform::testing::EnableDrawLog(true);
        drawn();
        platform::testing::EnableDrawLog(false);
        return platform::testing::DrawLog();
    }
    // How many probes of a 32-pixel lattice over the rectangle differ
    // from the frame `before` by more than the tolerance.
    int changedProbes(const platform::testing::Image& before, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int x = x1; x < x2; x += 32)
            for (int y = y1; y < y2; y += 32) {
                const uint32_t p = before.at(x, y);
                n += gamerun::near(pixel(x, y), {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)}, 12) ? 0 : 1;
            }
        return n;
    }
    // A press and a release of a button, each frame drawn as the game draws
    // every frame.
    void drawnClick(int x, int y, bool rightButton) {
        mouseX = x;
        mouseY = y;
        (rightButton ? right : left) = true;
        drawn();
        left = right = false;
        drawn();
    }
    platform::testing::Image frameNow() {
        drawn();
        return platform::testing::Unpremultiplied(platform::testing::ReadPixels(platform::kBackBuffer));
    }
};

// A right click on a party unit opens its detail screen over a backdrop
// that blurs in: a quarter-size copy drawn four times larger for ten
// frames, then the full-size blurred still. Another right click returns to
// the free cursor and the map shows again.
TEST_F(WarMapRun, TheDetailScreenOpensOverTheMapAndCloses) {
    CChara* unit = partyUnit();
    ASSERT_NE(unit, nullptr);
    const int x = unit->pixelX() + 640 - static_cast<int>(war().camera.x);
    const int y = unit->pixelY() + 360 - static_cast<int>(war().camera.y);
    // The map with the unit hovered, its marks grown to full size.
    mouseX = x;
    mouseY = y;
    run(60);
    const platform::testing::Image map = frameNow();
    mouseX = x;
    mouseY = y;
    right = true;
    std::vector<DrawRecord> first = drawnLogged();  // the screen is captured in this frame
    right = false;
    ASSERT_EQ(war().currentPhase(), WarPhase::UnitDetail);
    EXPECT_EQ(war().activeUnit, unit);
    EXPECT_FALSE(of(first, war().renderTargets[2]).empty());

    bool blurringIn = false;
    for (int i = 0; i < 8; ++i)
        for (const DrawRecord& r : of(drawnLogged(), war().renderTargets[2])) blurringIn = blurringIn || r.args[2] == 4;
    EXPECT_TRUE(blurringIn) << "the quarter-size copy is drawn four times larger while it blurs in";
    for (int i = 0; i < 4; ++i) drawn();
    std::vector<DrawRecord> still = of(drawnLogged(), war().renderTargets[0]);
    ASSERT_FALSE(still.empty()) << "the blurred still stays behind the detail screen";
    EXPECT_EQ(still.back().args[0], 0);
    EXPECT_EQ(still.back().args[1], 0);
    EXPECT_GT(changedProbes(map, 0, 0, 1280, 720), 200) << "the detail screen covers the map";
    gamerun::UpdateOnlyRun::keepShot("war_detail_screen.png");

    drawnClick(x, y, true);
    EXPECT_EQ(war().currentPhase(), WarPhase::PlayerIdle);
    EXPECT_TRUE(of(drawnLogged(), war().renderTargets[0]).empty());
    EXPECT_LT(changedProbes(map, 0, 0, 1280, 720), 40) << "the map shows again";
}

// The war menu's troops entry opens the panel on the stage summary: its
// window over the map with the side marks and a unit count per side; a
// right click closes it into the free cursor.
TEST_F(WarMapRun, TheTroopPanelOpensFromTheWarMenuOverTheMap) {
    const platform::testing::Image map = frameNow();
    click(emptySpotX, emptySpotY);
    run(30);
    ASSERT_EQ(war().currentPhase(), WarPhase::SystemMenu);
    click(troopsX, troopsY);
    ASSERT_EQ(war().currentPhase(), WarPhase::TroopPanel);
    mouseX = 20;  // away from the panel's buttons
    mouseY = 20;
    run(40);  // the war menu's diamonds close
    std::vector<DrawRecord> log = drawnLogged();
    for (int side = 0; side < 3; ++side) {
        std::vector<DrawRecord> mark = of(log, war().sideMarks[static_cast<size_t>(side)]);
        ASSERT_EQ(mark.size(), 1u) << "side " << side;
        EXPECT_EQ(mark[0].args[0], panelX + 16 + 64 * side);
        EXPECT_EQ(mark[0].args[1], panelY + 78);
    }
    EXPECT_GT(changedProbes(map, panelX, panelY, panelX + 800, panelY + 480), 200) << "the panel covers the map";
    EXPECT_LT(changedProbes(map, 0, 200, 224, 600), 10) << "outside the panel the map stays";
    gamerun::UpdateOnlyRun::keepShot("war_troop_panel.png");

    click(20, 20, true);
    EXPECT_EQ(war().currentPhase(), WarPhase::PlayerIdle);
    EXPECT_TRUE(of(drawnLogged(), war().sideMarks[0]).empty());
}

}  // namespace
