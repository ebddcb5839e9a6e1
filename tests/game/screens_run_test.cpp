// Screens of the real game on a copy of the demo folder that must read as a
// player sees them: the tips bar keeps every tip on the screen.
#include <gtest/gtest.h>

#include <optional>

#include "game_loop_run.h"
#include "glyph_log.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "story/talk.h"

namespace {

using gamerun::GlyphLog;

class ScreensRun : public gamerun::GameLoopRun {
protected:
    void SetUp() override {
        GameLoopRun::SetUp();
        if (HasFatalFailure()) return;
        // The first stage's intermission as the backdrop.
        gamerun::newParty(parts(), {0});
        gamerun::enterIntermission(parts(), 2);
        run(40);
        ASSERT_EQ(gameEnv->mode, GameMode::Intermission);
    }
    const GameParts& parts() const { return wiring.parts; }
};

// Every tip, the longest one too, is drawn whole inside the screen on the
// bar at its bottom.
TEST_F(ScreensRun, EveryTipStaysInsideTheScreen) {
    CScenario& scenario = *gameEnv->scenario;
    ASSERT_FALSE(scenario.tips.empty());
    for (size_t k = 0; k < scenario.tips.size(); ++k) {
        scenario.tipIndex = static_cast<int>(k);
        scenario.tipTimer = 100;
        std::optional<GlyphLog> log;
        log.emplace();
        run(1);
        const GlyphLog::Text* bar = nullptr;
        for (const GlyphLog::Text& text : log->texts)
            if (text.y > 690 && text.handles.size() > 10) bar = &text;
        ASSERT_NE(bar, nullptr) << "tip " << k << " is not drawn";
        // One glyph a character ("Tips: " and the tip in Shift-JIS), spaces aside.
        EXPECT_GE(bar->handles.size() + 1, 5 + scenario.tips[k].size() / 2) << "tip " << k;
        // Glyph cells pad their ink by a few pixels on each side.
        EXPECT_GE(bar->left, -8) << "tip " << k;
        EXPECT_LE(bar->right, 1280 + 4) << "tip " << k << " runs off the screen";
        if (k == 4) {
            log.reset();
            run(1);
            keepShot("tip_long.png");
        }
    }
}

}  // namespace
