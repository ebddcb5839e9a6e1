#include "platform/draw.h"
#include "platform/testing_gfx.h"
#include "story/campaign_fixture.h"
#include "support/headless_kit.h"

#include <filesystem>
#include <tuple>

namespace {

namespace pt = platform::testing;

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
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.pixels.push_back(x < 256 && y < 256 ? stageCell0 : otherCells);
        ASSERT_TRUE(pt::SavePng(picture, "data/system3/imstage.png"));
        // Built again now that its pictures exist.
        intermission = std::make_unique<CIntermission>(*scenario, player, links());
    }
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
    EXPECT_TRUE(testsupport::PixelIs(image, 128, 464 + 128, stageCell0));
    EXPECT_TRUE(testsupport::PixelIs(image, 250, 464 + 250, stageCell0));

    mouse(1122, 443, 0);  // the map preview: the screen fades to black
    intermission->update();
    idle(*intermission, 63);
    EXPECT_TRUE(testsupport::PixelIs(frame(), 640, 100, 0xFF000000, 6)) << "black at 251 of 255";
}

TEST_F(IntermissionDrawTest, StageCellsOutsideThePictureAreNotDrawn) {
    party({0});
    scenario->scenario = 0;  // "no" 0: cell -2
    intermission->enter("", 2, "", "", "", false);
    intermission->frameCount = 100;
    const pt::Image image = frame();
    EXPECT_FALSE(testsupport::PixelIs(image, 128, 464 + 128, stageCell0));
    EXPECT_FALSE(testsupport::PixelIs(image, 128, 464 + 128, otherCells));
}

}  // namespace

namespace {

constexpr uint32_t labelColour = 0xFFC03060;
constexpr uint32_t titleColour = 0xFF30C060;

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
        writeSolid("data/system3/scenarioname.png", 224, 64 * 30, labelColour);
        writeSolid("data/system3/scenario1.png", 768, 80 * 24, titleColour);
        scenario = std::make_unique<CScenario>(player, links());
    }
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
    for (auto [x, y, colour] : {std::tuple{1142, 556, labelColour},
                                {1142 - 110, 556 - 30, labelColour},
                                {1142 + 110, 556 + 30, labelColour},
                                {872, 639, titleColour},
                                {872 - 380, 639 - 38, titleColour},
                                {872 + 380, 639 + 38, titleColour}})
        EXPECT_TRUE(testsupport::PixelIs(image, x, y, colour)) << x << "," << y;
}

TEST_F(ScenarioDrawTest, TipBarIsOnePixelHighInItsFirstAndLastFrames) {
    scenario->cardTimer = 0;
    for (int r : {299, 1}) {
        SCOPED_TRACE(r);
        scenario->tipTimer = r;
        const pt::Image image = frame();
        EXPECT_TRUE(testsupport::PixelIs(image, 640, 719, 0xFF000000));
        EXPECT_TRUE(testsupport::PixelIs(image, 640, 718, 0xFFFFFFFF));
    }
    scenario->tipTimer = 150;
    EXPECT_TRUE(testsupport::PixelIs(frame(), 1000, 720 - 24, 0xFF000000));
}

}  // namespace
