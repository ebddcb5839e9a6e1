/*
 * Draws the intermission screen and the scenario cards into the back buffer and compares single
 * pixels with expected colours. The fixtures first write plain coloured pictures to the paths the
 * screens load from and then construct the screen again, because the pictures must exist by then.
 * A test brings the screen to a moment, by letting frames pass or by setting its timers directly,
 * and calls frame() to draw once and read the pixels back. Where colours are blended, a small
 * tolerance absorbs rounding.
 */
#include "platform/draw.h"
#include "platform/testing_gfx.h"
#include "story/campaign_fixture.h"
#include "support/headless_kit.h"

#include <filesystem>
#include <tuple>

namespace {

namespace pt = platform::testing;

// Two colours tell the cases apart: the first proves that cell 0 was drawn, the second that some
// other cell was.
constexpr uint32_t stageCell0 = 0xFF2080C0;
constexpr uint32_t otherCells = 0xFF40C040;

class IntermissionDrawTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        std::filesystem::create_directories("data/system3");
        pt::Image picture;
        picture.width = 2048;
        picture.height = 1536;
        // Cells are 256 pixels square, so only the top left square of the sheet gets the colour of
        // cell 0.
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.pixels.push_back(x < 256 && y < 256 ? stageCell0 : otherCells);
        ASSERT_TRUE(pt::SavePng(picture, "data/system3/imstage.png"));
        // Built again now that its pictures exist.
        intermission = std::make_unique<CIntermission>(*scenario, player, links());
    }
    // Clears the target before drawing, so that a pixel left by an earlier frame cannot satisfy a
    // check.
    pt::Image frame() {
        platform::SelectDrawTarget(platform::kBackBuffer);
        platform::ClearDrawTarget();
        intermission->draw();
        return pt::ReadPixels(platform::kBackBuffer);
    }
};

TEST_F(IntermissionDrawTest, FadesInFromWhiteAndShowsTheStagePictureFromFrame80) {
    party({0});
    scenario->scenario = 2;  // "no" 2: stage cell 0
    intermission->enter(scenario->getImback(), scenario->getMax(), scenario->getForce(), scenario->getNg(),
                        scenario->getShop(), false);
    EXPECT_TRUE(testsupport::PixelIs(frame(), 640, 360, 0xFFFFFFFF)) << "opaque white on entering";
    mouse(0, 0, -1);
    idle(*intermission, 80);
    const pt::Image image = frame();
    // The picture's top left corner is at (0, 464). Its centre and a point 6 pixels from its far
    // corner are sampled, which shows that the cell is drawn at its full size.
    EXPECT_TRUE(testsupport::PixelIs(image, 128, 464 + 128, stageCell0));
    EXPECT_TRUE(testsupport::PixelIs(image, 250, 464 + 250, stageCell0));

    mouse(1122, 443, 0);  // the map preview: the screen fades to black
    intermission->update();
    idle(*intermission, 63);
    // At opacity 251 at most 4 of 255 per channel still shows through from below, which the
    // tolerance of 6 allows.
    EXPECT_TRUE(testsupport::PixelIs(frame(), 640, 100, 0xFF000000, 6)) << "black at 251 of 255";
}

TEST_F(IntermissionDrawTest, StageCellsOutsideThePictureAreNotDrawn) {
    party({0});
    scenario->scenario = 0;  // "no" 0: cell -2
    intermission->enter("", 2, "", "", "", false);
    // Set past frame 80, from which the picture is shown, so that its absence can only come from
    // the cell number. The cell is the scenario number minus 2.
    intermission->frameCount = 100;
    const pt::Image image = frame();
    EXPECT_FALSE(testsupport::PixelIs(image, 128, 464 + 128, stageCell0));
    EXPECT_FALSE(testsupport::PixelIs(image, 128, 464 + 128, otherCells));
}

}  // namespace

namespace {

constexpr uint32_t labelColour = 0xFFC03060;
constexpr uint32_t titleColour = 0xFF30C060;

// A failed ASSERT_TRUE ends only this helper, not the SetUp that called it.
void writeSolid(const char* path, int w, int h, uint32_t colour) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    pt::Image picture;
    picture.width = w;
    picture.height = h;
    picture.pixels.assign(static_cast<size_t>(w) * h, colour);
    ASSERT_TRUE(pt::SavePng(picture, path));
}

class ScenarioDrawTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        // The sheets have room for 30 labels of 224 by 64 and 24 titles of 768 by 80. Each sheet
        // has one colour throughout, so the tests check where a picture lands and not which row of
        // the sheet was chosen.
        writeSolid("data/system3/scenarioname.png", 224, 64 * 30, labelColour);
        writeSolid("data/system3/scenario1.png", 768, 80 * 24, titleColour);
        scenario = std::make_unique<CScenario>(player, links());
    }
    // Starts from a white screen, so that black parts such as the tip bar stand out and untouched
    // pixels can be recognised.
    pt::Image frame() {
        platform::SelectDrawTarget(platform::kBackBuffer);
        platform::SetBlendMode(0, 255);
        platform::DrawRect(0, 0, 1280, 720, platform::GetColor(255, 255, 255), 1);
        platform::SetBlendMode(17, 255);
        scenario->draw();
        return pt::ReadPixels(platform::kBackBuffer);
    }
};

TEST_F(ScenarioDrawTest, CardPlacesTheChapterLabelAndTheTitle) {
    scenario->set(0, 2);
    scenario->cardTimer = 96;
    const pt::Image image = frame();
    // Half a label is 112 by 32 and half a title 384 by 40, so the offsets from each centre land
    // just inside opposite corners and catch a shifted or scaled picture.
    for (auto [x, y, colour] : {std::tuple{1142, 556, labelColour},
                                {1142 - 110, 556 - 30, labelColour},
                                {1142 + 110, 556 + 30, labelColour},
                                {872, 639, titleColour},
                                {872 - 380, 639 - 38, titleColour},
                                {872 + 380, 639 + 38, titleColour}})
        EXPECT_TRUE(testsupport::PixelIs(image, x, y, colour)) << x << "," << y;
}

// An opaque colour laid over another at opacity a (0..255).
uint32_t over(uint32_t top, uint32_t under, int a) {
    uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        // Signed ints are needed because t - u can be negative. Black over white at 127 gives 255
        // + (0 - 255) * 127 / 255 = 128 in each channel.
        const int t = static_cast<int>(top >> shift & 255), u = static_cast<int>(under >> shift & 255);
        out |= static_cast<uint32_t>(u + (t - u) * a / 255) << shift;
    }
    return out;
}

// The last card of the first part has a sequence of its own: white fading in
// over black, the chapter label left of centre, the title below it, then the
// fade to black. Each row is one frame of the card: the label's centre
// (602, 312), the title's centre (398, 408) and a corner of the screen.
TEST_F(ScenarioDrawTest, TheLastCardOfThePartFadesItsOwnPicturesOverWhite) {
    constexpr uint32_t white = 0xFFFFFFFF, black = 0xFF000000;
    // Both counters run down. The white gains 4 of opacity per frame from 352: at 320 it is 32 * 4
    // = 128, at 288 it is 64 * 4 = 256. The black is at 255 * (64 - fade) / 64, so 64 gives 0, 32
    // gives 127 and 1 gives 251.
    const struct {
        int timer, fade;
        uint32_t corner, label, title;
    } frames[] = {
        {352, 0, black, black, black},  // white at opacity 0
        {320, 0, over(white, black, 128), over(white, black, 128), over(white, black, 128)},
        {288, 0, white, white, white},                                // 256, held at 255
        {240, 0, white, over(labelColour, white, 128), white},        // the label fades in
        {176, 0, white, labelColour, over(titleColour, white, 128)},  // then the title
        {100, 0, white, labelColour, titleColour},                    // both whole
        {0, 64, white, labelColour, titleColour},                     // the fade's first frame
        {0, 32, over(black, white, 127), over(black, labelColour, 127), over(black, titleColour, 127)},
        {0, 1, over(black, white, 251), over(black, labelColour, 251), over(black, titleColour, 251)},
    };
    scenario->set(0, 21);
    // Stops here if the table's row 21 is not the last card, since the rows below would then be
    // compared with an ordinary card.
    ASSERT_EQ(scenario->cell("snid"), "22");
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << "timer " << f.timer << " fade " << f.fade);
        scenario->cardTimer = f.timer;
        scenario->cardFade = f.fade;
        const pt::Image image = frame();
        // The label covers x 490 to 713 and y 280 to 343, the title x 14 to 781 and y 368 to 447.
        // The extra points lie just inside opposite corners of each.
        EXPECT_TRUE(testsupport::PixelsAre(image,
                                           {{1200, 100, f.corner},
                                            {602, 312, f.label},
                                            {490 + 2, 280 + 2, f.label},
                                            {714 - 3, 344 - 3, f.label},
                                            {398, 408, f.title},
                                            {14 + 2, 368 + 2, f.title},
                                            {782 - 3, 448 - 3, f.title}},
                                           3));
    }
    // Outside the label and the title only the card's own fill shows.
    scenario->cardTimer = 100;
    scenario->cardFade = 0;
    // Three pixels left of the label, below the label and below the title.
    EXPECT_TRUE(testsupport::PixelsAre(frame(), {{490 - 3, 312, white}, {602, 344 + 3, white}, {398, 448 + 3, white}}));
}

TEST_F(ScenarioDrawTest, TipBarIsOnePixelHighInItsFirstAndLastFrames) {
    scenario->cardTimer = 0;
    // The tip timer runs down from 299 to 1. At both ends only the bottom row, 719, is black, and
    // row 718 keeps the white laid by frame().
    for (int r : {299, 1}) {
        SCOPED_TRACE(r);
        scenario->tipTimer = r;
        const pt::Image image = frame();
        EXPECT_TRUE(testsupport::PixelIs(image, 640, 719, 0xFF000000));
        EXPECT_TRUE(testsupport::PixelIs(image, 640, 718, 0xFFFFFFFF));
    }
    // Halfway through, the bar must reach at least 24 pixels up from the bottom edge.
    scenario->tipTimer = 150;
    EXPECT_TRUE(testsupport::PixelIs(frame(), 1000, 720 - 24, 0xFF000000));
}

}  // namespace
