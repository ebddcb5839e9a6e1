// The game's first run on the demo data, headless, as CI runs it:
//   build/zorel --data build/demo --headless --frames 240 --shot title.png window
// checked by its exit status, its log and the pixels of its screenshots,
// sampled by the colours the demo's pictures are drawn in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/sjis.h"
#include "support/game_run.h"
#include "tests/support/build_paths.h"

namespace {

using testsupport::Colour;
using testsupport::GameRun;

// One headless run of the game on the demo data in developer mode (whose log
// the tests read) for `frames` frames.
GameRun runGame(int frames) {
    return testsupport::runGame({testsupport::builtProgram("zorel"), testsupport::developerDemoDir(), frames, ""});
}

// A pixel of a picture in `colour` drawn at some opacity over black: the
// same colour scaled by one factor.
bool isFaded(Colour pixel, Colour colour) {
    const double factor = static_cast<double>(pixel.b) / colour.b;
    return factor > 0.2 && std::abs(pixel.r - colour.r * factor) < 8 && std::abs(pixel.g - colour.g * factor) < 8;
}

bool isColour(Colour pixel, Colour colour) { return testsupport::near(pixel, colour, 5); }

const Colour loadingColour = {40, 64, 112};
const Colour backgroundColour = {64, 128, 192};
const Colour logoColour = {240, 64, 64};
const Colour heroineColour = {248, 160, 208};

TEST(FirstRun, LoadingSceneShowsItsPicture) {
    const GameRun run = runGame(48);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.shot.width, 1280);
    ASSERT_EQ(run.shot.height, 720);
    EXPECT_TRUE(isFaded(run.shot.at(640, 360), loadingColour));
    EXPECT_TRUE(isFaded(run.shot.at(100, 680), loadingColour));
}

TEST(FirstRun, ReachesTheTitleWithoutAnErrorInTheLog) {
    const GameRun run = runGame(240);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
    // Every glyph sheet comes from the font atlas, and every text drawn has its glyphs.
    EXPECT_EQ(run.output.find("No Exist Atlus"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(platform::FromUtf8("文字表示エラー").value()), std::string::npos) << run.output;
    ASSERT_EQ(run.shot.width, 1280);
    ASSERT_EQ(run.shot.height, 720);
    // The frame rate in the bottom-right corner, drawn with the demo's glyph
    // sheets in the style "defaultDisable" (grey 128).
    int grey = 0;
    for (int y = 690; y < 720; ++y)
        for (int x = 1180; x < 1280; ++x) grey += isColour(run.shot.at(x, y), {128, 128, 128});
    EXPECT_GT(grey, 20);
}

// Loading takes at least 64 frames and the logo is full from title frame
// 112, so frame 240 shows the whole title: the background, the logo centred
// on (1000, 220) and the heroine at half scale centred at x = 380.
TEST(FirstRun, TitleShowsBackgroundLogoAndHeroine) {
    const GameRun run = runGame(240);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.shot.width, 1280);
    EXPECT_TRUE(isColour(run.shot.at(640, 680), backgroundColour));
    EXPECT_TRUE(isColour(run.shot.at(60, 60), backgroundColour));
    EXPECT_TRUE(isColour(run.shot.at(1000, 220), logoColour));
    EXPECT_TRUE(isColour(run.shot.at(1000 - 270, 220), logoColour));
    EXPECT_TRUE(isColour(run.shot.at(1000 + 270, 220), logoColour));
    EXPECT_TRUE(isColour(run.shot.at(380, 430), heroineColour));
    EXPECT_TRUE(isColour(run.shot.at(380 - 130, 430), heroineColour));
    EXPECT_FALSE(isColour(run.shot.at(380 - 150, 430), heroineColour));  // half of 560 wide
}

}  // namespace
