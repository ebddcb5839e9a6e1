// The save screen, the gallery, a movie and the ending in the real game on a
// copy of the demo folder, driven frame by frame with scripted mouse and
// keys: the state after each step, and the pixels of the frame shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/demo_folder.h"
#include "engine/font.h"
#include "engine/text.h"
#include "engine/text_style.h"
#include "game/game.h"
#include "game/startup.h"
#include "game/title.h"
#include "game/wiring.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "saves/gallery.h"
#include "saves/save_files.h"
#include "saves/save_screen.h"
#include "shell/dialog.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"
#include "shell/services.h"
#include "story/ending.h"
#include "story/movie.h"
#include "story/player.h"
#include "story/scenario.h"
#include "story/talk.h"

namespace fs = std::filesystem;

namespace {

using testsupport::DemoFolder;

struct Colour {
    int r, g, b;
};

bool near(Colour actual, Colour expected, int tolerance = 8) {
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

constexpr int keyEscape = 1;

class ExtrasRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The fonts registered by a run before this one hold pictures of a
        // kit that has been shut down since; the font script registers them
        // again only when they are not there.
        forgetFonts();
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        createGameEnv("window");
        Zorel::setLoopControl({-1, [this](int, Zorel::InputRecords& input) {
                                   input.mouseX = mouseX;
                                   input.mouseY = mouseY;
                                   input.mouseButtons[0] = left;
                                   input.mouseButtons[1] = right;
                                   if (key >= 0) input.keyState[size_t(key)] = true;
                               }});
        ASSERT_TRUE(startUp(wiring.parts));
        for (int frame = 0; frame < 400 && gameEnv->mode == GameMode::Loading; ++frame) Zorel::runFrame();
        ASSERT_EQ(gameEnv->mode, GameMode::Title);
        toMainMenu();
    }
    void TearDown() override {
        { CFrameWork teardown; }
        forgetFonts();
        Zorel::setLoopControl({});
        Zorel::inputState() = {};
    }

    // The title's intro over and its main menu in place, without drawing
    // the frames that takes.
    static void forgetFonts() {
        fontTable.clear();
        styleTable.clear();
        clearTextCache();
    }
    void toMainMenu() {
        CTitle& title = *gameEnv->title;
        title.introFrames = 200;
        title.setState(static_cast<int>(TitleState::MainMenu));
        title.mainMenu->reset();
        for (int i = 0; i < 100; ++i) title.mainMenu->update();
        run(1);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) Zorel::runFrame();
    }
    // The left button down for one frame at (x, y), then up for one.
    void click(int x, int y) {
        mouseX = x;
        mouseY = y;
        left = true;
        Zorel::runFrame();
        left = false;
        Zorel::runFrame();
    }
    void press(int code) {
        key = code;
        Zorel::runFrame();
        key = -1;
        Zorel::runFrame();
    }
    // The frame shown last.
    Colour pixel(int x, int y) {
        if (shown.width == 0)
            shown = platform::testing::Unpremultiplied(platform::testing::ReadPixels(platform::kBackBuffer));
        const uint32_t p = shown.at(x, y);
        return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
    }
    void look() { shown = {}; }
    // Pixels of text (white or grey) over the dark frame.
    int brightPixels(int x1, int y1, int x2, int y2) {
        int count = 0;
        for (int x = x1; x < x2; ++x)
            for (int y = y1; y < y2; ++y) {
                const Colour c = pixel(x, y);
                count += c.r > 100 && c.g > 100 && c.b > 100 ? 1 : 0;
            }
        return count;
    }
    // Kept for a person to look at when ZOREL_SHOTS names a folder.
    void keepShot(const char* name) {
        const char* folder = std::getenv("ZOREL_SHOTS");
        if (!folder) return;
        // Written in the game's folder, where the kit writes files, then copied out.
        ASSERT_TRUE(platform::testing::SavePng(platform::testing::ReadPixels(platform::kBackBuffer), name));
        fs::copy_file(name, fs::path(folder) / name, fs::copy_options::overwrite_existing);
    }

    // New game on normal; the story runs once the title card is skipped.
    void startNewGame() {
        click(293, 353);
        run(100);
        click(304, 294);
        run(64);
        ASSERT_EQ(gameEnv->mode, GameMode::Story);
        // The title card: the press of its first frame is the one that
        // started the game, a press in its second skips it.
        click(640, 360);
        click(640, 360);
        run(150);  // the talk takes input from its 65th frame
        ASSERT_TRUE(gameEnv->talk->active);
    }
    // Into the gallery with these medals held.
    void enterGallery(std::initializer_list<int> medals) {
        for (int m : medals) gameEnv->player->medals[size_t(m)] = 1700000000;
        click(422, 440);
        run(34);
        ASSERT_EQ(gameEnv->mode, GameMode::Gallery);
        run(34);  // the page fades in from white; the menu shows from its 32nd frame
    }

    DemoFolder folder{ZOREL_DEMO_DIR};
    GameWiring wiring;
    int mouseX = 0, mouseY = 0, key = -1;
    bool left = false, right = false;
    platform::testing::Image shown;
};

// Slot d of the save screen at (40, 40): its Save and Load buttons.
constexpr int slotX(int d) { return 80 + 288 * (d % 4); }
constexpr int slotY(int d) { return 128 + 248 * (d / 4); }

TEST_F(ExtrasRun, TheTalkSavesIntoASlotAndLoadsItBack) {
    fs::create_directories("save/__x");
    fs::create_directories("save/.x");
    startNewGame();
    CTalk& talk = *gameEnv->talk;
    const int savedLine = talk.messageStartLine;

    click(1184, 528);  // the talk menu's Save
    ASSERT_TRUE(wiring.parts.saves->isOpen());
    CSave& screen = *gameEnv->save;
    std::multiset<std::string> tabs(screen.getTabFolders().begin(), screen.getTabFolders().end());
    EXPECT_EQ(tabs, (std::multiset<std::string>{"default", "__stagesave", "__turnsave"}));
    EXPECT_EQ(screen.getTabWidth(), 368);
    run(20);
    click(40 + 42 + 36 * 4, 40 + 598);  // page "05"
    EXPECT_EQ(currentSavePage, 4);

    click(slotX(2) + 60, slotY(2) + 208);  // Save on the empty slot 2: no question
    EXPECT_FALSE(dialogOpen);
    EXPECT_TRUE(fs::exists("save/default/34.png"));
    EXPECT_EQ(lastSaveSlot, 34);
    ASSERT_FALSE(screen.getHeaders()[2].isEmpty());
    run(20);
    look();
    keepShot("save_screen.png");
    // Slot 2 shows its thumbnail (the talk scene), slot 3 the empty grey box.
    EXPECT_FALSE(near(pixel(slotX(2) + 128, slotY(2) + 20), {64, 64, 64}, 4));
    EXPECT_TRUE(near(pixel(slotX(3) + 128, slotY(3) + 20), {64, 64, 64}, 4));

    click(slotX(2) + 60, slotY(2) + 208);  // Save again: the overwrite question
    ASSERT_TRUE(dialogOpen);
    const Zorel::String names = CScenario::getScenarioName(0) + " " + CScenario::getName(0);
    EXPECT_EQ(dialogText, names + "\nに上書きセーブしますか？");
    click(640 - 64, 360 + 64);  // the first button
    EXPECT_FALSE(dialogOpen);

    talk.messageStartLine = savedLine + 5;  // the game goes on before the load
    talk.currentLine = savedLine + 5;
    click(slotX(2) + 190, slotY(2) + 208);  // Load: its question
    ASSERT_TRUE(dialogOpen);
    EXPECT_EQ(dialogText, names + "\nをロードしますか？");
    click(640 - 64, 360 + 64);
    // The first button fades the screen out for 16 frames, then loads.
    EXPECT_EQ(screen.getCloseCountdown(), 16);
    run(15);
    EXPECT_TRUE(screen.isOpen);
    run(1);
    EXPECT_FALSE(screen.isOpen);
    EXPECT_EQ(gameEnv->mode, GameMode::Story);
    EXPECT_EQ(talk.scriptName, "prologue1before");
    EXPECT_EQ(talk.currentLine, savedLine);
    // The scenario's position is restored without its title card.
    EXPECT_EQ(gameEnv->scenario->cardTimer, 0);
    run(80);
    EXPECT_TRUE(talk.active);
    EXPECT_EQ(talk.messageStartLine, savedLine);
}

// Continue without a suspend save: the screen for loading only, closed by the
// right button after its fade.
TEST_F(ExtrasRun, ContinueOpensTheScreenForLoadingOnly) {
    click(163, 483);
    ASSERT_TRUE(wiring.parts.saves->isOpen());
    run(20);
    look();
    keepShot("continue.png");
    EXPECT_TRUE(near(pixel(slotX(0) + 64, slotY(0) + 208), {110, 110, 110}, 6));   // Save greyed
    EXPECT_TRUE(near(pixel(slotX(0) + 192, slotY(0) + 208), {110, 110, 110}, 6));  // nothing to load
    mouseX = 640;
    mouseY = 700;
    right = true;  // the right button, newly down
    Zorel::runFrame();
    right = false;
    EXPECT_EQ(gameEnv->save->getCloseCountdown(), 16);
    run(16);
    EXPECT_FALSE(wiring.parts.saves->isOpen());
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
}

TEST_F(ExtrasRun, TheGalleryShowsMedalsCardsMoviesAndMusic) {
    enterGallery({0, 4, 12, 33, 41, 69});
    CGallery& gallery = *gameEnv->gallery;
    EXPECT_EQ(gallery.heldMedals.size(), 6u);
    EXPECT_EQ(gallery.cardList, (std::vector<int>{0, 1, 5, 2, 19, 17}));
    EXPECT_EQ(gallery.movieList, (std::vector<int>{0, 1, 2, 4}));

    struct Page {
        int button;
        int number;
        const char* shot;
    };
    for (const Page& page : {Page{0, 1, "gallery_medals.png"}, Page{1, 2, "gallery_cards.png"},
                             Page{3, 3, "gallery_movies.png"}, Page{2, 5, "gallery_music.png"}}) {
        click(112, 48 + 48 * page.button);
        EXPECT_EQ(gallery.page, page.number);
        mouseX = 1000;
        mouseY = 700;
        run(2);
        look();
        keepShot(page.shot);
        // The menu's first entry and the page's first row are written.
        EXPECT_GT(brightPixels(32, 34, 192, 60), 40) << page.shot;
        EXPECT_GT(brightPixels(224, 34, 700, 60), 40) << page.shot;
    }

    click(112, 96);  // cards
    click(736, 48);  // the first card
    EXPECT_TRUE(gallery.cardOpen);
    run(2);
    look();
    keepShot("gallery_card.png");
    EXPECT_TRUE(near(pixel(1000, 540), {236, 226, 200}, 12));  // card.png's ground
}

TEST_F(ExtrasRun, AMovieFromTheGalleryPlaysAndEscapeStopsIt) {
    enterGallery({0});
    click(112, 192);  // movies
    click(736, 48);   // オープニング1: op1_1
    ASSERT_TRUE(wiring.parts.movie->playing());
    run(60);
    look();
    keepShot("movie.png");
    EXPECT_TRUE(near(pixel(40, 40), {40, 60, 120}, 12));  // op1_1's own colour
    EXPECT_TRUE(wiring.parts.movie->playing());
    press(keyEscape);
    EXPECT_FALSE(wiring.parts.movie->playing());
    EXPECT_EQ(gameEnv->mode, GameMode::Gallery);
}

// A talk that ends with ＠終了 in scenario 0 plays op1_1; when the movie has
// ended the scenario moves on after its 96-frame advance.
TEST_F(ExtrasRun, TheFirstTalksEndPlaysTheOpeningMovieThenTheScenarioMovesOn) {
    {
        std::ofstream script("data/scenario/endtest.txt", std::ios::binary);
        script << "＠終了\r\n";
    }
    gameEnv->setMode(GameMode::Story);
    ASSERT_EQ(gameEnv->scenario->scenario, 0);
    wiring.parts.talk->start("endtest", "");
    int frames = 0;
    for (; frames < 300 && !wiring.parts.movie->playing(); ++frames) run(1);
    ASSERT_TRUE(wiring.parts.movie->playing());
    EXPECT_FALSE(wiring.parts.talk->isActive());
    run(60);
    look();
    keepShot("opening.png");
    EXPECT_TRUE(near(pixel(40, 40), {40, 60, 120}, 12));  // op1_1's own colour
    for (frames = 0; frames < 200 && wiring.parts.movie->playing(); ++frames) run(1);
    ASSERT_FALSE(wiring.parts.movie->playing());
    EXPECT_EQ(gameEnv->scenario->scenario, 0);
    for (frames = 0; frames < 200 && gameEnv->scenario->scenario == 0; ++frames) run(1);
    EXPECT_EQ(gameEnv->scenario->scenario, 1);
    EXPECT_NEAR(frames, 96, 2);
}

// The demo's ending song is one second long: the staff roll leaves with it,
// before its first picture has come up (its positions are the ending's own
// tests); the run shows the roll's frame and the way back to the title.
TEST_F(ExtrasRun, TheGallerysEndingRollsTheStaffAndReturnsToTheTitle) {
    enterGallery({0, 69});
    click(112, 192);  // movies
    const std::vector<int>& movies = gameEnv->gallery->movieList;
    const auto row = std::find(movies.begin(), movies.end(), 4);
    ASSERT_NE(row, movies.end());
    click(736, 48 + 32 * int(row - movies.begin()));  // エンディング
    ASSERT_EQ(gameEnv->mode, GameMode::Ending);
    EXPECT_EQ(gameEnv->ending->getVariant(), 2);
    run(150);
    look();
    keepShot("ending.png");
    // From frame 128 the roll's mask darkens the edges; its picture names itself at the top left.
    EXPECT_GT(brightPixels(16, 16, 300, 40), 40);
    EXPECT_TRUE(near(pixel(640, 360), {0, 0, 0}, 8));
    for (int i = 0; i < 180 + 250 * 60 && gameEnv->mode == GameMode::Ending; i += 10) run(10);
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
}

}  // namespace
