/*
 * Drives the title scene without a window: clicks, timed callbacks and transitions are checked
 * through its fields and the recorded calls, then its drawing through the draw log and pixels read
 * back. TitleTest boots the game, builds a CTitle of its own and empties the recorder, so a test
 * sees only what happened afterwards. TitleScreenTest adds generated pictures and builds the title
 * again so that it loads them. Tests usually place the title in a state directly, then call update
 * or draw and compare the outcome.
 */
#include <filesystem>

#include "engine/image_cache.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/testing_gfx.h"
#include "platform/testing_os.h"
#include "support/headless_kit.h"
#include "shell/dialog.h"
#include "shell/frame_loop.h"
#include "shell/services.h"
#include "shell/shell_fixture.h"
#include "game/title.h"

namespace {

using ShellFixture::partState;
using Calls = std::vector<std::string>;

class TitleTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(boot());
        title = std::make_unique<CTitle>(parts);
        // Calls made during boot and construction are dropped, so the exact comparisons in the
        // tests hold only the title's later calls.
        recorder.calls.clear();
    }
    void TearDown() override {
        // The title goes first, while the environment and platform it was built on still exist.
        title.reset();
        ShellTest::TearDown();
    }

    // One update with the mouse button pushed (0 left, 1 right) or none.
    void update(int pushedButton = -1) {
        Zorel::InputRecords& input = Zorel::inputState();
        // The old state is kept so that a press shows as up before and down now. A second
        // update(0) in a row has the button down in both records, which is a held button and no
        // new press.
        input.prevMouseButtons = input.mouseButtons;
        input.mouseButtons = {};
        if (pushedButton >= 0) input.mouseButtons[static_cast<size_t>(pushedButton)] = true;
        title->update();
    }
    // Frames of the timed callbacks' clock.
    static void advanceCallbacks(int frames) {
        // The clock jumps by the whole amount and the callbacks run once, so advancing 15 and then
        // 1 tests both sides of a 16-frame delay.
        gameEnv->callbackClock += frames;
        Zorel::runTimedCallbacks();
    }

    std::unique_ptr<CTitle> title;
};

TEST_F(TitleTest, AClickDuringTheIntroSkipsItAndOpensNothing) {
    // Frame 50 is still within the intro. The click moves the counter to 113, and the following
    // update without a button shows that the skip is not taken as a menu click later on.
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
    // The state changes with the click, but the menu comes from a timed callback: still hidden at
    // 15, shown at 16.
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
    // With one frame left, a single update finishes the transition and starts the game. The values
    // 7 and 5000 below are there to prove that the variables and the frame counter are cleared.
    title->transitionFrames = 1;
    gameEnv->vars.fill(7);
    gameEnv->frameCount = 5000;
    update();
    EXPECT_EQ(recorder.calls,
              (Calls{"story.setScenario 0 0", "story.resetPlayer", "units.createChara 0", "units.createChara 1",
                     "story.obtainItem 8001", "story.addMember 0", "story.addMember 1", "story.setScenario 0 0"}));
    EXPECT_EQ(gameEnv->mode, GameMode::Story);
    EXPECT_EQ(gameEnv->frameCount, 0);
    for (int i = 0; i < 1024; ++i) {
        // For these two only the range 0 to 255 is checked, while the other 1022 must be back at
        // 0.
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
    // Two frames are needed: the first update leaves the mode alone and the second one switches
    // it.
    title->transitionFrames = 2;
    update();
    EXPECT_EQ(gameEnv->mode, GameMode::Loading);  // still the loading mode of this boot
    update();
    EXPECT_EQ(gameEnv->mode, GameMode::Gallery);
    EXPECT_EQ(recorder.calls, Calls{"saves.openMedals"});
}

TEST_F(TitleTest, TheResumeAnswer) {
    title->introFrames = 200;
    title->setState(1);
    title->awaitingResume = true;
    // The result -1 means no answer yet, 1 leaves the player in the main menu without loading, and
    // 0 loads the suspend save. The flag must be set again for the second answer because the first
    // one cleared it.
    dialogState().result = -1;
    update();
    EXPECT_TRUE(title->awaitingResume);
    dialogState().result = 1;
    update();
    EXPECT_FALSE(title->awaitingResume);
    EXPECT_EQ(title->state, 1);
    EXPECT_TRUE(recorder.calls.empty());
    title->awaitingResume = true;
    dialogState().result = 0;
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
    // The key counts only with dev on: two updates of 4 make 8, then with dev off and the key
    // still down one update adds 1 and gives 9.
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
    // Small separate images give each sprite its own handle, which lets the draw log tell the
    // heroines and logos apart.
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
        // Without medal 62 the indices are heroine 0 and logo 1, with it heroine 1 and logo 3.
        // Logo 0 must not appear in either case.
        EXPECT_EQ(drawn.count(title->heroines[held ? 1 : 0].getHandle()), 1u);
        EXPECT_EQ(drawn.count(title->heroines[held ? 0 : 1].getHandle()), 0u);
        EXPECT_EQ(drawn.count(title->logos[held ? 3 : 1].getHandle()), 1u);
        EXPECT_EQ(drawn.count(title->logos[0].getHandle()), 0u);
    }
}

// One click on a main-menu item once the menu has popped in: what each item
// does, and a right click that fades the menu out item by item.
TEST_F(TitleTest, MainMenuActions) {
    // The points follow the item numbers passed to clickItem, so their order matters; item -1
    // stands for a right click away from the items.
    const std::array<std::array<int, 2>, 5> centres = {{{293, 353}, {163, 483}, {422, 440}, {335, 527}, {248, 614}}};
    auto clickItem = [&](int item, bool suspendSave = false, bool galleryOpen = false) {
        // Restores the same starting point before a click, since the earlier one may have closed
        // the menu, opened a dialog or begun a transition.
        title->reset();
        title->introFrames = 200;
        title->setState(1);
        title->mainMenu->reset();
        partState().medals = galleryOpen ? std::set<int>{0} : std::set<int>{};
        std::filesystem::remove_all("save");
        if (suspendSave) {
            std::filesystem::create_directories("save");
            ShellFixture::writePicture("save/suspend.png", 4, 4, 0);
        }
        dialogState().open = false;
        dialogState().text.clear();
        recorder.calls.clear();
        Zorel::InputRecords& input = Zorel::inputState();
        input.mouseX = item < 0 ? 640 : centres[static_cast<size_t>(item)][0];
        input.mouseY = item < 0 ? 100 : centres[static_cast<size_t>(item)][1];
        // The update without a button comes first: it releases the button of the previous
        // clickItem, which would otherwise still count as held, and lets the menu see the pointer
        // before the press.
        update();
        update(item < 0 ? 1 : 0);
    };

    clickItem(0);
    EXPECT_EQ(title->state, 2);
    EXPECT_EQ(title->mainMenu->closeItem, 0);
    // The difficulty menu waits for 48 frames in all, 47 plus 1, three times the 16 of the main
    // menu.
    advanceCallbacks(47);
    EXPECT_FALSE(title->rankMenu->visible);
    advanceCallbacks(1);
    EXPECT_TRUE(title->rankMenu->visible);

    clickItem(1);  // no suspend save: the save screen for loading
    EXPECT_EQ(recorder.calls, Calls{"saves.openSaveForLoading"});
    EXPECT_EQ(title->state, 0);

    clickItem(1, true);  // the three-line resume question; the menu stays
    EXPECT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().buttonKind, 2);
    EXPECT_EQ(dialogState().text.split("\n").size(), 3u);
    EXPECT_TRUE(title->awaitingResume);
    EXPECT_EQ(title->state, 1);
    std::filesystem::remove_all("save");

    clickItem(2);  // no medal 0: a notice only
    EXPECT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().text, "ギャラリーは未開放です");
    EXPECT_EQ(title->transitionFrames, 0);

    clickItem(2, false, true);
    EXPECT_FALSE(dialogState().open);
    EXPECT_EQ(title->transitionFrames, 32);
    EXPECT_EQ(title->transitionTarget, static_cast<int>(TitleTransition::Gallery));

    clickItem(3);
    EXPECT_EQ(recorder.calls, Calls{"title.openConfig"});
    EXPECT_EQ(title->state, 0);
    EXPECT_EQ(title->mainMenu->closeItem, 3);

    clickItem(4);  // quit: the menu stays as it is
    EXPECT_TRUE(gameEnv->quit);
    EXPECT_EQ(title->mainMenu->closeFrames, 0);
    EXPECT_EQ(title->state, 1);
    // Taken back by hand because clickItem does not reset it.
    gameEnv->quit = false;

    clickItem(-1);  // the right button: every item fades in turn, 56 frames
    EXPECT_EQ(title->state, 0);
    EXPECT_EQ(title->mainMenu->closeFrames, 56);
}

// A difficulty click starts the 64-frame wipe and stores the choice.
TEST_F(TitleTest, ChoosingADifficulty) {
    for (const auto& [x, y, chosen] : {std::array{304, 294, 0}, std::array{436, 426, 1}}) {
        title->reset();
        title->introFrames = 200;
        title->setState(2);
        title->rankMenu->reset();
        // A value neither item stores, so that choice 0 is seen to be written and not just left
        // over.
        partState().difficulty = -1;
        Zorel::InputRecords& input = Zorel::inputState();
        input.mouseX = x;
        input.mouseY = y;
        update();
        update(0);
        EXPECT_EQ(partState().difficulty, chosen);
        EXPECT_EQ(title->transitionFrames, 64);
        EXPECT_EQ(title->transitionTarget, static_cast<int>(TitleTransition::NewGame));
        EXPECT_EQ(title->rankMenu->closeItem, chosen);
    }
}

// The title drawn on the headless kit from generated one-colour pictures:
// the menus' cells are diamonds of radius 80 in 300 x 300 squares.
class TitleScreenTest : public TitleTest {
protected:
    static constexpr uint32_t back = 0x4080C0, logo = 0xF04040, heroine = 0xF8A0D0, menu = 0x30A0A0, rank = 0xA0A030,
                              square = 0x603090, banner = 0x20F020;

    void SetUp() override {
        TitleTest::SetUp();
        // boot switched synchronous loading off; it is needed again so that the pictures are ready
        // as soon as the title asks for them.
        platform::testing::SetSyncLoads(true);
        platform::SetAsyncLoading(0);
        platform::SelectDrawTarget(platform::kBackBuffer);
        writeSolid("data/system/titleback.png", 1280, 1700, back);
        writeSolid("data/system/titlelogo.png", 560, 240, logo);
        writeSolid("data/system/titlesayuri.png", 560, 800, heroine);
        writeSolid("data/system/square.png", 640, 640, square);
        writeSolid("data/banner_a.png", 300, 100, banner);
        writeSolid("data/banner_b.png", 300, 100, 0xFFFFFF);
        writeSolid("data/transition/white.png", 1280, 720, 0xFFFFFF);
        writeDiamonds("data/system/titledia.png", 5, menu);
        writeDiamonds("data/system/rankdia.png", 2, rank);
        // The wipe's mask in three upright bands: 0, 128 and 255.
        writePicture("data/transition/cloud.png", 1280, 720, [](int x, int) {
            const uint32_t grey = x < 400 ? 0 : x < 880 ? 128 : 255;
            return 0xFF000000u | grey << 16 | grey << 8 | grey;
        });
        gameEnv->bannerNames = {"banner_a.png", "banner_b.png"};
        // The title made by the base SetUp was built before the pictures existed, so it is dropped
        // and a new one loads them.
        title.reset();
        imageCache().sprites.erase("data/system/square.png");  // cached missing by the first title
        title = std::make_unique<CTitle>(parts);
        title->introFrames = 200;
    }
    void TearDown() override {
        // The title is released before its files go. They are removed because the game folder is
        // shared by the tests of this process, and later ones would otherwise find them.
        title.reset();
        for (const char* path :
             {"data/system/titleback.png", "data/system/titlelogo.png", "data/system/titlesayuri.png",
              "data/system/square.png", "data/banner_a.png", "data/banner_b.png", "data/transition/white.png",
              "data/transition/cloud.png", "data/system/titledia.png", "data/system/rankdia.png"})
            std::filesystem::remove(path);
        TitleTest::TearDown();
    }

    template <class Fn>
    static void writePicture(const std::string& path, int w, int h, Fn fn) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        platform::testing::Image image;
        image.width = w;
        image.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.pixels.push_back(fn(x, y));
        ASSERT_TRUE(platform::testing::SavePng(image, path.c_str())) << path;
    }
    static void writeSolid(const std::string& path, int w, int h, uint32_t rgb) {
        writePicture(path, w, h, [rgb](int, int) { return 0xFF000000u | rgb; });
    }
    // Columns of cells: the normal diamonds above, their hover pictures (white) below.
    static void writeDiamonds(const std::string& path, int columns, uint32_t rgb) {
        writePicture(path, 300 * columns, 600, [rgb](int x, int y) {
            // Taking the remainder by 300 repeats the shape in every cell. In the first one (230,
            // 150) gives 80 + 0 and is inside, while (231, 150) gives 81 and stays transparent.
            const bool inside = std::abs(x % 300 - 150) + std::abs(y % 300 - 150) <= 80;
            return inside ? 0xFF000000u | (y < 300 ? rgb : 0xFFFFFF) : 0u;
        });
    }
    // A menu's frames run until its items have popped in and cast full shadows.
    static void showMenu(CDiaMenu& shown) {
        shown.reset();
        for (int i = 0; i < 100; ++i) shown.update();
    }
    platform::testing::Image drawn() {
        title->draw();
        return platform::testing::ReadPixels(platform::kBackBuffer);
    }
    static uint32_t opaque(uint32_t rgb) { return 0xFF000000u | rgb; }
};

TEST_F(TitleScreenTest, WaitingMainMenuAndDifficulty) {
    using testsupport::PixelsAre;
    const auto waiting = drawn();
    EXPECT_TRUE(PixelsAre(waiting, {{60, 60, opaque(back)},
                                    {380, 430, opaque(heroine)},
                                    {380 - 130, 430, opaque(heroine)},
                                    {1000, 220, opaque(logo)},
                                    {1000, 600, opaque(back)}}));

    title->setState(1);
    title->stateFrames = 40;  // the heroine has faded out
    showMenu(*title->mainMenu);
    const auto mainMenu = drawn();
    // The first item at (293, 353); its diamond shadow of radius 125 lies
    // 16 right and 8 +- 4 down at opacity 128, over the background.
    const uint32_t shadowed = 0xFF000000u | (0x40 / 2) << 16 | (0x80 / 2) << 8 | 0xC0 / 2;
    // The expected shadow colour is 0x4080C0 halved, 0x204060. The point (393, 353) is 100 from
    // the item's centre, outside its diamond of 80, but 84 + 8 = 92 from a shadow centred at (309,
    // 361), within 125. The last argument allows small rounding differences.
    EXPECT_TRUE(PixelsAre(mainMenu,
                          {{293, 353, opaque(menu)},
                           {393, 353, shadowed},
                           {150, 300, opaque(back)},
                           {500, 300, opaque(back)},
                           {1000, 220, opaque(logo)},
                           {1000, 600, opaque(banner)}},
                          3));

    title->setState(2);
    title->stateFrames = 80;
    showMenu(*title->rankMenu);
    // Setting the state by hand leaves the main menu from the step before visible, so it is hidden
    // here to keep it out of the picture.
    title->mainMenu->visible = false;
    const auto difficulty = drawn();
    EXPECT_TRUE(PixelsAre(difficulty, {{304, 294, opaque(rank)},
                                       {1000, 220, opaque(back)},  // the logo has faded out
                                       {500, 300, opaque(back)},   // no heroine
                                       {1100, 600, opaque(square)}}));
}

TEST_F(TitleScreenTest, TheBannerOnlyInTheMainMenuAndTheBackgroundCycle) {
    platform::testing::EnableDrawLog(true);
    auto backgroundY = [&] {
        // The starting 1 differs from the expected -980, so a background that was not drawn at all
        // fails the comparison.
        double y = 1;
        for (const auto& record : platform::testing::DrawLog())
            if (record.image == title->background.getHandle()) y = record.args.at(1);
        return y;
    };
    auto bannerDrawn = [&] {
        for (const auto& record : platform::testing::DrawLog())
            if (record.image == title->banners[0].getHandle()) return true;
        return false;
    };
    for (const int state : {0, 1, 2}) {
        title->setState(state);
        platform::testing::ClearDrawLog();
        title->draw();
        EXPECT_EQ(bannerDrawn(), state == 1) << state;
    }
    // The picture is 1700 high and the screen 720, so -980 puts its bottom edge on the bottom of
    // the screen. The same position at 0, 3600 and 7200 shows that the movement comes round within
    // 3600 frames.
    for (const int frames : {0, 3600, 7200}) {
        title->introFrames = frames;
        platform::testing::ClearDrawLog();
        title->draw();
        EXPECT_DOUBLE_EQ(backgroundY(), -980.0) << frames;
    }
}

// Only web links leave the game; a file or script link is not handed over.
TEST_F(TitleScreenTest, TheBannerOpensOnlyWebLinks) {
    title->setState(1);
    for (const char* link : {"https://news.test/a", "file:///etc/passwd", "javascript:alert(1)"}) {
        SCOPED_TRACE(link);
        // The log would otherwise still hold the link opened in the previous pass.
        platform::testing::ClearOpenUrlLog();
        gameEnv->bannerLink = link;
        Zorel::InputRecords& input = Zorel::inputState();
        input.mouseX = 1000;
        input.mouseY = 600;
        update();
        update(0);
        const bool web = std::string(link).starts_with("https://");
        EXPECT_EQ(platform::testing::OpenUrlLog(), web ? std::vector<std::string>{link} : std::vector<std::string>{});
    }
    platform::testing::ClearOpenUrlLog();
}

// The new game's wipe at r = 32: the white picture where the mask is above
// the border 128, with a soft edge 255 wide.
TEST_F(TitleScreenTest, TheCloudWipe) {
    title->setState(2);
    title->stateFrames = 80;
    title->transitionTarget = static_cast<int>(TitleTransition::NewGame);
    // Half of the 64 frames are left. Where the mask is 0 the background stays, where it is 255
    // the picture is white, and at 128 the two are mixed about half and half: 0x40 with 0xFF gives
    // 0x9F, 0x80 gives 0xBF and 0xC0 gives 0xDF.
    title->transitionFrames = 32;
    const auto wipe = drawn();
    EXPECT_TRUE(
        testsupport::PixelsAre(wipe, {{100, 680, opaque(back)}, {640, 680, 0xFF9FBFDF}, {1200, 680, 0xFFFFFFFF}}, 3));
}

}  // namespace
