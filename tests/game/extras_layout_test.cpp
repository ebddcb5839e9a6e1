// The extras as a player reads them, in the real game on a copy of the demo
// folder: the gallery's longest medal text ends before its date, and the
// staff roll's credits never show under the lyric line or the mask's caption.
#include <gtest/gtest.h>

#include <optional>

#include "database/database.h"
#include "game_loop_run.h"
#include "glyph_log.h"
#include "story/ending.h"
#include "story/player.h"

namespace {

using gamerun::GlyphLog;

// Pixels brighter than the black of the mask, in the frame shown.
template <class Run>
int litPixels(Run& run, int x1, int y1, int x2, int y2) {
    int count = 0;
    for (int x = x1; x < x2; ++x)
        for (int y = y1; y < y2; ++y) {
            const gamerun::Colour c = run.pixelAt(x, y);
            count += c.r > 24 || c.g > 24 || c.b > 24 ? 1 : 0;
        }
    return count;
}

class ExtrasLayout : public gamerun::GameLoopRun {};

class StaffRoll : public gamerun::UpdateOnlyRun {
public:
    gamerun::Colour pixelAt(int x, int y) { return pixel(x, y); }
};

// Medal 69 ("最終話 踏破") has the longest detail of the demo: on the medal
// page it is narrowed to end before the date column begins.
TEST_F(ExtrasLayout, TheLongestMedalDetailEndsBeforeItsDate) {
    CPlayer& player = *gameEnv->player;
    player.medals[0] = 1700000000;
    player.medals[69] = 1700000000;
    click(422, 440);
    run(34);
    ASSERT_EQ(gameEnv->mode, GameMode::Gallery);
    run(34);
    click(112, 48);  // the medal page
    std::optional<GlyphLog> log;
    log.emplace();
    run(1);
    const GlyphLog::Text* detail = log->find(gameDatabase().medal.get(69, "detail"));
    ASSERT_NE(detail, nullptr) << "medal 69's detail is not on the page";
    EXPECT_GE(detail->left, 424 - 8);
    // The date column starts at x 744.
    EXPECT_LT(detail->right, 744) << "the detail runs into the date";
    log.reset();
    run(1);
    keepShot("medal_longest_detail.png");
}

// The roll played with its song up to where a credit line stands under the
// lyric line (y 680), then half-way up, then under the mask's caption at the
// top: with the texts held off the screen, both bands are black over the
// roll's columns, and the credit half-way up is there to see.
TEST_F(StaffRoll, NoCreditShowsUnderTheLyricOrTheMasksCaption) {
    CEnding& ending = *gameEnv->ending;
    ending.start(2);
    gameEnv->mode = GameMode::Ending;
    struct Place {
        int64_t positionMs;  // staff picture 0's first credit (600 pixels into it, 96 high) at y 2600 - p / 16.67
        int top, bottom;     // the band to look at
        bool lit;
        const char* shot;
    };
    const Place places[] = {{32000, 650, 720, false, "staff_roll_bottom.png"},
                            {37333, 360, 440, true, "staff_roll_middle.png"},
                            {43500, 0, 50, false, "staff_roll_top.png"}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.positionMs);
        ASSERT_TRUE(runUntil([&] { return ending.getSongPosition() >= place.positionMs; }, 4000));
        {
            GlyphLog texts;
            drawn();
        }
        keepShot(place.shot);
        // Right of the caption's words (x 300 to 570), across the credit.
        const int lit = litPixels(*this, 600, place.top, 960, place.bottom);
        if (place.lit)
            EXPECT_GT(lit, 100) << "the credit line is not drawn at all";
        else
            EXPECT_EQ(lit, 0);
    }
}

}  // namespace
