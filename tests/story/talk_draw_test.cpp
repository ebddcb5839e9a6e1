// Drawing the talk: background transitions, the background effects and
// their particles, and the message window's parts.
#include <filesystem>

#include "platform/testing_gfx.h"
#include "story/talk_fixture.h"

namespace {

using platform::testing::DrawRecord;

// Matches keep the log's order, so front() is the image's first draw in the frame and back() its
// last, topmost one.
std::vector<DrawRecord> drawsOf(int image) {
    std::vector<DrawRecord> found;
    for (const DrawRecord& record : platform::testing::DrawLog())
        if (record.image == image) found.push_back(record);
    return found;
}

int activeParticles(const CTalk& talk) {
    int n = 0;
    for (const TalkParticle& p : talk.particles) n += p.active ? 1 : 0;
    return n;
}

}  // namespace

class TalkDrawTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        setMode(5);  // drawn straight to the target, no camera
    }
    // The path is relative, so the picture lands in the talk's own folder, which TalkTest::SetUp
    // has made current.
    static void backPicture(const std::string& name, int w, int h) {
        std::filesystem::create_directories("data/back/1280");
        writePicture(("data/back/1280/" + name + ".png").c_str(), w, h, [](int, int) { return 0x336699u; });
    }
    // Clearing first leaves exactly one frame in the log; without it, draws of an earlier call
    // would be counted too.
    void drawLogged() {
        platform::testing::ClearDrawLog();
        platform::testing::EnableDrawLog(true);
        talk->draw();
        platform::testing::EnableDrawLog(false);
    }
};

TEST_F(TalkDrawTest, AMissingBackgroundKeepsThePictureButRenamesAndFades) {
    backPicture("room", 64, 36);
    script("t", {"＠背景、room", "", "＠背景、nowhere", "", "x"});
    talk->start("t", "");
    leadIn();
    const int room = talk->background.getHandle();
    EXPECT_EQ(talk->backgroundName, "room");
    click();
    EXPECT_EQ(talk->backgroundName, "nowhere");
    // The missing file leaves the loaded image in place, so both ends of the transition hold the
    // room and the fade runs from the picture to itself.
    EXPECT_EQ(talk->background.getHandle(), room);
    EXPECT_EQ(talk->previousBackground.getHandle(), room);
    EXPECT_EQ(talk->backgroundFade, 63);  // 64, less this frame
    EXPECT_EQ(talk->transitionMask, talk->transitionMasks.at("fade"));
}

TEST_F(TalkDrawTest, AMaskNamedByTheThirdFieldIsUsed) {
    script("t", {"＠背景、room、Circle", "x"});
    talk->start("t", "");
    talk->runScript();
    // With no third field, as in the test above, the mask is "fade".
    EXPECT_EQ(talk->transitionMask, talk->transitionMasks.at("Circle"));
}

TEST_F(TalkDrawTest, SmallBackgroundsGrowThroughTheMaskAndWideOnesCrossFadeAtHalfSize) {
    backPicture("room", 64, 36);
    backPicture("vista", 2560, 1440);
    talk->start("t", "");
    // Puts the talk past its lead-in, which lasts through frame 65, without running those frames.
    talk->frameCount = 100;
    talk->setBackground("room", "");
    drawLogged();
    EXPECT_EQ(drawsOf(talk->background.getHandle()).front().op, "DrawGraphWithBlendMask");

    talk->setBackground("vista", "");
    // Each remaining fade step takes 4 off the opacity, so 16 steps give 255 - 64 = 191. The
    // 2560x1440 picture at scale 0.5 is 1280x720 and fills the screen when centred on (640, 360).
    talk->backgroundFade = 16;
    drawLogged();
    const auto wide = drawsOf(talk->background.getHandle());
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0].op, "DrawGraphRotated");
    EXPECT_DOUBLE_EQ(wide[0].args[0], 640);
    EXPECT_DOUBLE_EQ(wide[0].args[1], 360);
    EXPECT_DOUBLE_EQ(wide[0].args[2], 0.5);
    EXPECT_EQ(wide[0].param, 255 - 4 * 16);
}

TEST_F(TalkDrawTest, CameraPathTwoPansThenZoomsOutToHalfSize) {
    backPicture("vista", 2560, 1440);
    talk->start("t", "");
    talk->frameCount = 100;
    talk->setBackground("vista", "");
    // With no fade left, the draws depend on the camera path alone.
    talk->backgroundFade = 0;
    talk->backgroundEffect = 2;
    const int vista = talk->background.getHandle();

    // A pan places the picture by its top-left corner, so 0, 0 means that corner has reached the
    // screen's. A zoom is placed by its centre, 640, 360.
    talk->backgroundEffectFrames = 300;
    drawLogged();
    auto draws = drawsOf(vista);
    ASSERT_FALSE(draws.empty());
    EXPECT_DOUBLE_EQ(draws.back().args[0], 0);
    EXPECT_DOUBLE_EQ(draws.back().args[1], 0);

    talk->backgroundEffectFrames = 480;  // the zoom-out starts, invisible yet
    drawLogged();
    draws = drawsOf(vista);
    // The zooming copy is drawn over the panned one, so there are at least two draws and back() is
    // the zoom, still at opacity 0.
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws.back().param, 0);

    // 300 frames after the zoom-out began at 480, it has reached half size and the whole picture
    // fits the screen.
    talk->backgroundEffectFrames = 780;
    drawLogged();
    draws = drawsOf(vista);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().op, "DrawGraphRotatedF");
    EXPECT_DOUBLE_EQ(draws.back().args[0], 640);
    EXPECT_DOUBLE_EQ(draws.back().args[1], 360);
    EXPECT_NEAR(draws.back().args[2], 0.5, 1e-6);
}

TEST_F(TalkDrawTest, ParticleEffectsHoldAtMostTheirLifetimesWorth) {
    talk->start("t", "");
    talk->backgroundEffect = 103;
    int most = 0;
    for (int b = 0; b < 600; ++b) {
        // The loop calls the effect's drawing directly, without talk->update(), so it has to
        // advance the frame number itself.
        talk->backgroundEffectFrames = b;
        talk->drawBackgroundEffect(1280, 720);
        most = std::max(most, activeParticles(*talk));
    }
    // The peak is bounded on both sides: above 24, particles would be outliving their time; below
    // 23, they would be ending early or starting too seldom.
    EXPECT_LE(most, 24);
    EXPECT_GE(most, 23);

    // Particles left by effect 103 would otherwise be counted in the peak of 102 and could push it
    // over its limit.
    for (TalkParticle& p : talk->particles) p.active = false;
    talk->backgroundEffect = 102;
    most = 0;
    for (int b = 0; b < 300; ++b) {
        talk->backgroundEffectFrames = b;
        talk->drawBackgroundEffect(1280, 720);
        most = std::max(most, activeParticles(*talk));
    }
    // Three a frame, each free again on the update that brings it to 80.
    EXPECT_LE(most, 240);
    // Three a frame for 80 frames make 240, and for 79 frames 237. The 300 frames run well past
    // one lifetime, so the peak is reached.
    EXPECT_GE(most, 237);
}

TEST_F(TalkDrawTest, IconAndPlateFramesBeyondThoseLoadedAreNotDrawn) {
    talk->start("t", "");
    talk->frameCount = 100;
    talk->message = "x";
    // Speaker n shows frame n + 1 of the icons and plates, both turned about
    // (136, 80 below the window's top): speaker 0 their second frames,
    // speakers past the last frame or before the first none.
    const auto framesDrawn = [&] {
        // The shared turning point (136, 582) identifies icon and plate without their image
        // handles. The size test comes first because a record may carry fewer than two arguments.
        int drawn = 0;
        for (const DrawRecord& r : platform::testing::DrawLog())
            drawn += r.args.size() >= 2 && r.args[0] == 136 && r.args[1] == 502 + 80 ? 1 : 0;
        return drawn;
    };
    talk->speaker = 0;
    drawLogged();
    EXPECT_EQ(framesDrawn(), 2) << "the icon and the plate";
    // Speaker 79 asks for frame 80 and speaker -5 for frame -4. Clamping to the nearest loaded
    // frame would still draw two images and fail here.
    for (int speaker : {79, 100, -5}) {
        talk->speaker = speaker;
        drawLogged();
        EXPECT_EQ(framesDrawn(), 0) << speaker;
        // Shows that the count of 0 does not come from a frame in which the window was left out
        // altogether.
        EXPECT_FALSE(drawsOf(talk->windowImage.getHandle()).empty()) << "the window itself is drawn";
    }
}
