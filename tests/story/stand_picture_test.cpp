// Stand pictures: the variant table, the files a load reads, where the two
// layers are drawn, and a portrait's fades.
#include <filesystem>

#include "platform/testing_gfx.h"
#include "story/stand_picture.h"
#include "story/talk_fixture.h"

namespace {

// The slot is where the expression's picture is kept, which differs from the expression for some
// characters.
struct VariantCase {
    int chara;
    int expression;
    int slot;
};

// The drawRotaF calls of the draw log: {image, y, blend parameter}.
struct DrawnLayer {
    int image;
    double x;
    double y;
    int opacity;
};

// Keeps only the rotated draws that carry both coordinates, in the order they were drawn, so the
// last entry is the layer on top.
std::vector<DrawnLayer> drawnLayers() {
    std::vector<DrawnLayer> layers;
    for (const auto& record : platform::testing::DrawLog())
        if (record.op.find("Rotated") != std::string::npos && record.args.size() >= 2)
            layers.push_back({record.image, record.args[0], record.args[1], record.param});
    return layers;
}

}  // namespace

TEST(StandVariant, SwapsExpressionsPerCharacter) {
    // Character 5 swaps 2 with 3 and 10 with 11, character 15 turns 1 into 2 and 3 into 1, and
    // character 99 turns 1 into 2. The remaining cases come back unchanged, even -1.
    const VariantCase cases[] = {
        {5, 2, 3}, {5, 3, 2},   {0, 2, 2},   {15, 1, 2},  {15, 3, 1},   {99, 1, 2}, {5, 1, 1},
        {0, 3, 3}, {0, 10, 10}, {5, 10, 11}, {5, 11, 10}, {32, 11, 11}, {5, 7, 7},  {5, -1, -1},
    };
    for (const VariantCase& c : cases)
        EXPECT_EQ(standVariant(c.chara, c.expression), c.slot) << c.chara << "," << c.expression;
}

// Adds plain grey pictures to the talk fixture. The tests give each file its own size, so a loaded
// picture's width tells which file it came from.
class StandPictureTest : public TalkTest {
protected:
    // A picture of w x h under data/chara2/.
    static void chara2(const std::string& file, int w, int h) {
        std::filesystem::create_directories("data/chara2");
        writePicture(("data/chara2/" + file).c_str(), w, h, [](int, int) { return 0x808080u; });
    }
};

TEST_F(StandPictureTest, AnExpressionLoadsTheFileOfItsSlotPlusOne) {
    chara2("c5_base.png", 10, 10);
    chara2("c5_emo_4.png", 4, 4);
    // This file belongs to slot 2 and must stay unread. Expression 2 of character 5 uses slot 3,
    // whose file is number 4 and is 4 wide.
    chara2("c5_emo_3.png", 3, 3);
    loadStandPicture(5, 2);
    EXPECT_TRUE(standPictures().baseLoaded[5]);
    EXPECT_EQ(standPictures().base[5].width, 10);
    EXPECT_TRUE(standPictures().expressionLoaded[5][3]);
    EXPECT_EQ(standPictures().expression[5][3].width, 4);
    EXPECT_FALSE(standPictures().expressionLoaded[5][2]);
}

TEST_F(StandPictureTest, TheAlternativePicturesComeFromTheirRowButTheOffsetDoesNot) {
    chara2("c1alt_base.png", 7, 7);
    chara2("c1_base.png", 9, 9);
    // This variable switches character 1 to the pictures of row 77, the 7 wide ones. The height
    // offset still comes from row 1, giving 640 + 1 - 415 = 226, where row 77 would give 324.
    services.vars[109] = 1;
    loadStandPicture(1, 0);
    EXPECT_EQ(standPictures().base[1].width, 7);
    EXPECT_EQ(standPictureRow(1), 77);
    EXPECT_EQ(standPictureRow(0), 0);
    // Row 1's "emoyhosei" is 1, row 77's is 99.
    EXPECT_FLOAT_EQ(standLayerCentres(1, 0, 640.0f, 1.0f).second, 640.0f + (1.0f - 415.0f));
}

TEST_F(StandPictureTest, LayerCentresFollowScaleAndHighSlotsIgnoreTheOffset) {
    EXPECT_FLOAT_EQ(standLayerCentres(5, 0, 640.0f, 0.5f).first, 410.0f);
    EXPECT_FLOAT_EQ(standLayerCentres(5, 0, 640.0f, 1.0f).second, 640.0f + (5.0f - 415.0f));
    // At scale 2 the expression sits 415 * 2 = 830 above the base. The character's offset of 5
    // plays no part for slot 25, though it does for slot 0 above.
    EXPECT_FLOAT_EQ(standLayerCentres(5, 25, 640.0f, 2.0f).second,
                    standLayerCentres(5, 25, 640.0f, 2.0f).first - 830.0f);
}

// Characters -1 and 128 and slots 32 and 40 lie outside the cache. Loading them is logged as an
// error, and drawing them must leave the draw log without a single layer.
TEST_F(StandPictureTest, OutOfRangeCharactersAndSlotsLoadAndDrawNothing) {
    beginLog();
    loadStandPicture(-1, 0);
    loadStandPicture(128, 0);
    loadStandPicture(3, 40);
    const std::string log = endLog();
    EXPECT_NE(log.find("立ち絵読込中に異常なエラー"), std::string::npos);
    platform::testing::EnableDrawLog(true);
    drawStandPicture(128, 0, 0, 0, 1.0f);
    drawStandPicture(3, 32, 0, 0, 1.0f);
    CCutin raw;
    raw.setPicture("Sayuri", 0, 40, 640, 0, 1.0f, true);  // a raw saved slot beyond the cache
    raw.update();
    raw.draw();
    EXPECT_TRUE(drawnLayers().empty());
}

TEST_F(StandPictureTest, ANewPictureFadesInOverTheOldOneInSixteenFrames) {
    chara2("c0_base.png", 8, 8);
    loadStandPicture(0, 0);
    loadStandPicture(0, 2);
    CCutin portrait;
    portrait.setPicture("Sayuri", 0, 0, 320, 0, 1.0f, false);
    // Lets the first picture finish its own fade, so that only the change is measured below.
    for (int i = 0; i < 20; ++i) portrait.update();
    // The -1 in place of a position keeps the portrait where it stands, at 320.
    portrait.requestChange("Sayuri", 0, 2, -1, 0, 1.0f);
    std::vector<int> opacities;
    platform::testing::EnableDrawLog(true);
    for (int i = 0; i < 17; ++i) {
        // The log is emptied every round, so the last layer belongs to the current update. The
        // opacity rises by 16 each time, and the 16th step is held at 255 because 256 would be too
        // much.
        platform::testing::ClearDrawLog();
        portrait.update();
        portrait.draw();
        const auto layers = drawnLayers();
        ASSERT_FALSE(layers.empty());
        opacities.push_back(layers.back().opacity);
    }
    const std::vector<int> expected = {16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 255, 255};
    EXPECT_EQ(opacities, expected);
    EXPECT_EQ(portrait.x, 320.0f);
    EXPECT_EQ(portrait.expression, 2);
}

TEST_F(StandPictureTest, ARemovalEndsAtTheSixteenthUpdateOrAtOnceWithCtrl) {
    CCutin portrait;
    portrait.setPicture("Sayuri", 0, 0, 320, 0, 1.0f, false);
    // An empty name asks for the portrait to be removed.
    EXPECT_TRUE(portrait.requestChange("", 0, 0, 0, 0, 1.0f));
    for (int i = 1; i < 16; ++i) {
        portrait.update();
        ASSERT_FALSE(portrait.isRemoved()) << i;
    }
    portrait.update();
    EXPECT_TRUE(portrait.isRemoved());

    CCutin quick;
    quick.setPicture("Sayuri", 0, 0, 320, 0, 1.0f, false);
    // The key is down only during the request and released before the update. The request itself
    // has to notice it, and a single update then finishes the removal.
    services.inputRecords.keyState[157] = true;
    quick.requestChange("", 0, 0, 0, 0, 1.0f);
    services.inputRecords.keyState[157] = false;
    quick.update();
    EXPECT_TRUE(quick.isRemoved());
}

TEST_F(StandPictureTest, APortraitRemovedInTheTalkIsErasedAfterTheUpdateLoop) {
    // The first page shows two portraits and the second removes both. They end together, so
    // erasing one inside the update loop could skip the other.
    script("t", {"＠サユリ、左、普通", "＠ヒカリ、右、普通", "", "＠サユリ、消去", "＠ヒカリ、消去", "", "x"});
    talk->start("t", "");
    leadIn();
    ASSERT_EQ(talk->portraits.size(), 2u);
    click();
    // Both are still listed after 14 frames, and two more must clear the list completely.
    for (int i = 0; i < 14; ++i) frame();
    EXPECT_EQ(talk->portraits.size(), 2u);
    frame();
    frame();
    EXPECT_TRUE(talk->portraits.empty());
}
