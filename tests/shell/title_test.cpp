#include "platform/image.h"
#include "platform/input.h"
#include "platform/testing_gfx.h"
#include "shell/dialog.h"
#include "shell/frame_loop.h"
#include "shell/services.h"
#include "shell/shell_fixture.h"
#include "shell/title.h"

namespace {

using ShellFixture::partState;
using Calls = std::vector<std::string>;

class TitleTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(boot());
        title = std::make_unique<CTitle>();
        recorder.calls.clear();
    }
    void TearDown() override {
        title.reset();
        ShellTest::TearDown();
    }

    // One update with the mouse button pushed (0 left, 1 right) or none.
    void update(int pushedButton = -1) {
        Zorel::InputRecords& input = Zorel::inputState();
        input.prevMouseButtons = input.mouseButtons;
        input.mouseButtons = {};
        if (pushedButton >= 0) input.mouseButtons[static_cast<size_t>(pushedButton)] = true;
        title->update();
    }
    // Frames of the timed callbacks' clock.
    static void advanceCallbacks(int frames) {
        gameEnv->callbackClock += frames;
        Zorel::runTimedCallbacks();
    }

    std::unique_ptr<CTitle> title;
};

TEST_F(TitleTest, AClickDuringTheIntroSkipsItAndOpensNothing) {
    title->introFrames = 50;
    update(0);
    EXPECT_EQ(title->introFrames, 113);
    EXPECT_EQ(title->state, 0);
    update();
    EXPECT_EQ(title->state, 0);
}

TEST_F(TitleTest, AClickWhileWaitingShowsTheMainMenuSixteenFramesLater) {
    title->introFrames = 200;
    update(0);
    EXPECT_EQ(title->state, 1);
    EXPECT_FALSE(title->mainMenu->visible);
    advanceCallbacks(15);
    EXPECT_FALSE(title->mainMenu->visible);
    advanceCallbacks(1);
    EXPECT_TRUE(title->mainMenu->visible);
}

TEST_F(TitleTest, ARightClickInTheDifficultyChoiceWorksAtOnce) {
    title->introFrames = 200;
    title->setState(2);
    update(1);
    EXPECT_EQ(title->state, 1);
    EXPECT_GT(title->rankMenu->closeFrames, 0);
    advanceCallbacks(16);
    EXPECT_TRUE(title->mainMenu->visible);
}

TEST_F(TitleTest, TheNewGameStartsTheCampaignInStoryMode) {
    title->introFrames = 200;
    title->setState(2);
    title->transitionTarget = static_cast<int>(TitleTransition::NewGame);
    title->transitionFrames = 1;
    gameEnv->vars.fill(7);
    gameEnv->frameCount = 5000;
    update();
    EXPECT_EQ(recorder.calls,
              (Calls{"story.setScenario 0 0", "story.resetPlayer", "units.createChara 0", "units.createChara 1",
                     "story.obtainItem 8001", "story.addMember 0", "story.addMember 1", "story.setScenario 0 0"}));
    EXPECT_EQ(gameEnv->mode, 3);
    EXPECT_EQ(gameEnv->frameCount, 0);
    for (int i = 0; i < 1024; ++i) {
        if (i == 800 || i == 801) {
            EXPECT_GE(gameEnv->vars[i], 0);
            EXPECT_LE(gameEnv->vars[i], 255);
        } else if (gameEnv->vars[i] != 0) {
            ADD_FAILURE() << "variable " << i;
        }
    }
}

TEST_F(TitleTest, TheGalleryTransitionEndsInTheMedalPage) {
    title->introFrames = 200;
    title->setState(1);
    title->transitionTarget = static_cast<int>(TitleTransition::Gallery);
    title->transitionFrames = 2;
    update();
    EXPECT_EQ(gameEnv->mode, 0);  // still the loading mode of this boot
    update();
    EXPECT_EQ(gameEnv->mode, 2);
    EXPECT_EQ(recorder.calls, Calls{"saves.openMedals"});
}

TEST_F(TitleTest, TheResumeAnswer) {
    title->introFrames = 200;
    title->setState(1);
    title->awaitingResume = true;
    dialogResult = -1;
    update();
    EXPECT_TRUE(title->awaitingResume);
    dialogResult = 1;
    update();
    EXPECT_FALSE(title->awaitingResume);
    EXPECT_EQ(title->state, 1);
    EXPECT_TRUE(recorder.calls.empty());
    title->awaitingResume = true;
    dialogResult = 0;
    update();
    EXPECT_FALSE(title->awaitingResume);
    EXPECT_EQ(recorder.calls, Calls{"saves.loadSuspendSave"});
}

TEST_F(TitleTest, ResetReturnsToTheStart) {
    title->introFrames = 900;
    title->setState(2);
    title->awaitingResume = true;
    gameEnv->vars[10] = 3;
    title->reset();
    EXPECT_EQ(title->introFrames, 0);
    EXPECT_EQ(title->state, 0);
    EXPECT_EQ(title->lastHover, -1);
    EXPECT_FALSE(title->awaitingResume);
    EXPECT_EQ(gameEnv->vars[10], 0);
    EXPECT_FALSE(title->mainMenu->visible);
    EXPECT_FALSE(title->rankMenu->visible);
}

TEST_F(TitleTest, SHeldInDeveloperModePlaysTheIntroFourTimesAsFast) {
    gameEnv->dev = true;
    Zorel::inputState().keyState[titleSpeedKey] = true;
    update();
    update();
    EXPECT_EQ(title->introFrames, 8);
    gameEnv->dev = false;
    update();
    EXPECT_EQ(title->introFrames, 9);
}

TEST_F(TitleTest, MedalSixtyTwoShowsTheSecondHeroineAndTheFourthLogo) {
    title->introFrames = 200;
    title->heroines = {Zorel::Sprite(platform::CreateRenderGraph(8, 8, 1), 8, 8),
                       Zorel::Sprite(platform::CreateRenderGraph(8, 8, 1), 8, 8)};
    for (Zorel::Sprite& logo : title->logos) logo = Zorel::Sprite(platform::CreateRenderGraph(8, 8, 1), 8, 8);
    gameEnv->storyFlags[0] = true;
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        partState().medals = held ? std::set<int>{62} : std::set<int>{};
        platform::testing::EnableDrawLog(true);
        platform::testing::ClearDrawLog();
        title->draw();
        std::set<platform::Handle> drawn;
        for (const auto& record : platform::testing::DrawLog()) drawn.insert(record.image);
        EXPECT_EQ(drawn.count(title->heroines[held ? 1 : 0].getHandle()), 1u);
        EXPECT_EQ(drawn.count(title->heroines[held ? 0 : 1].getHandle()), 0u);
        EXPECT_EQ(drawn.count(title->logos[held ? 3 : 1].getHandle()), 1u);
        EXPECT_EQ(drawn.count(title->logos[0].getHandle()), 0u);
    }
}

}  // namespace
