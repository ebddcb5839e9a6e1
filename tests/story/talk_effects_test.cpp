// The camera paths of the background effects 1 to 20: where the large
// background is drawn, and at what size, at chosen frames of each path.
#include <filesystem>

#include "platform/testing_gfx.h"
#include "story/talk_fixture.h"

namespace {

using platform::testing::DrawRecord;

class TalkCameraPathTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        setMode(5);  // drawn straight to the target, no camera
        std::filesystem::create_directories("data/back/1280");
        writePicture("data/back/1280/vista.png", 2560, 1440, [](int, int) { return 0x336699u; });
        talk->start("t", "");
        talk->frameCount = 100;
        talk->setBackground("vista", "");
        talk->backgroundFade = 0;
    }
    // The last draw of the background in one frame at effect frame b.
    DrawRecord lastDraw(int n, int b) {
        talk->backgroundEffect = n;
        talk->backgroundEffectFrames = b;
        platform::testing::ClearDrawLog();
        platform::testing::EnableDrawLog(true);
        talk->draw();
        platform::testing::EnableDrawLog(false);
        DrawRecord last;
        for (const DrawRecord& r : platform::testing::DrawLog())
            if (r.image == talk->background.getHandle()) last = r;
        return last;
    }
};

}  // namespace

TEST_F(TalkCameraPathTest, EachPathPutsTheBackgroundWhereItsPanOrZoomHasReached) {
    // x, y: the top-left corner of a pan, or the centre of a zoom (centred).
    struct Case {
        int n;
        int b;
        bool centred;
        double x, y, scale;
    };
    const Case cases[] = {
        {1, 60, true, 640, 360, 1 - 0.5 * 0.875},  // zoom-out in 120 frames, half-way
        {1, 120, true, 640, 360, 0.5},
        {3, 300, false, 0, -120, 1},
        {3, 780, false, -640, -80, 1},  // the second pan at its end
        {3, 1260, true, 640, 360, 0.5},
        {4, 600, false, 0, -480, 1},
        {5, 300, false, -1280, -720, 1},
        {5, 780, false, 0, 0, 1},
        {6, 150, false, -1280 + 960 * 0.125, -160, 1},  // cubic-in: an eighth of the way at half time
        {7, 780, false, -1280, -120, 1},
        {8, 300, false, -960, -240, 1},
        {9, 300, false, -720, -160, 1},
        {10, 600, false, -640, -360, 1},
        {10, 960, true, 640, 550, 0.5},  // its zoom-out is centred lower
        {11, 300, false, -160, -160, 1},
        {12, 300, false, -640, -160, 1},
        {13, 300, false, -1280, 0, 1},
        {13, 660, true, 640, 360, 0.5},
        {14, 100, false, -853, -640, 1},  // whole pixels
        {15, 150, false, -1280 + 1280 * 0.125, -720 * 0.125, 1},
        {16, 300, false, 0, -320, 1},
        {17, 300, false, -1280, -320, 1},
        {18, 150, false, 0, -360, 0.5},
        {19, 500, false, 0, -720, 1},
        {20, 300, false, 0, -360, 0.5},
        {20, 660, false, 0, 0, 0.5},
        {20, 870, false, -640, 0, 0.75},
        {20, 1100, false, -1280, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.n << " at " << c.b);
        const DrawRecord draw = lastDraw(c.n, c.b);
        // A corner-placed draw pivots on its top-left corner: (x, y, 0, 0, scale, ...).
        const bool corner = draw.op == "DrawGraphRotatedPivotF";
        ASSERT_GE(draw.args.size(), corner ? 5u : 3u) << draw.op;
        EXPECT_EQ(!corner, c.centred) << draw.op;
        EXPECT_NEAR(draw.args[0], c.x, 0.01);
        EXPECT_NEAR(draw.args[1], c.y, 0.01);
        EXPECT_NEAR(draw.args[corner ? 4 : 2], c.scale, 1e-4);
    }
}

TEST_F(TalkCameraPathTest, NumbersWithoutAnEffectDrawNothingOfTheBackground) {
    for (int n : {21, 96, 106}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(lastDraw(n, 10).args.empty());
    }
}
