#pragma once
// The real game in process on a copy of the demo folder (in developer mode,
// its log on, unless a test asks for the player's demo): started as the
// program starts it and run through the frame loop one frame at a time, with
// the mouse and keys the test sets, up to the title's main menu. Tests read
// the game's state after each frame and the pixels of the frame shown.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/startup.h"
#include "game/title.h"
#include "game/wiring.h"
#include "platform/kit.h"
#include "platform/testing_audio.h"
#include "platform/testing_gfx.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"
#include "shell/services.h"
#include "story/intermission.h"
#include "story/scenario.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "support/demo_folder.h"
#include "tests/support/build_paths.h"

namespace gamerun {

struct Colour {
    int r, g, b;
};

inline bool near(Colour actual, Colour expected, int tolerance = 8) {
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

constexpr int keyEscape = 1;
constexpr int keyCtrl = 29;

// The party of a new game: the given characters at their first level.
inline void newParty(const GameParts& parts, std::initializer_list<int> charaIds) {
    parts.party->reset();
    for (int id : charaIds) parts.party->addMember(parts.units->createChara(id));
}

// Scenario `scenario` of the first part on the easy difficulty, its title
// card skipped and its intermission entered at once.
inline void enterIntermission(const GameParts& parts, int scenario) {
    parts.party->setDifficulty(0);
    parts.campaign->setScenario(0, scenario);
    gameEnv->scenario->cardTimer = gameEnv->scenario->cardFade = 0;
    gameEnv->mode = GameMode::Intermission;
    gameEnv->talk->campaign().enterIntermission();
}

// The scenario's intermission handed over at once: its map in its opening.
inline CWar& openMap(const GameParts& parts, int scenario) {
    enterIntermission(parts, scenario);
    gameEnv->intermission->frameCount = 40;
    gameEnv->intermission->leaveCountdown = 1;
    parts.campaign->updateIntermission();
    return *gameEnv->war;
}

class GameLoopRun : public ::testing::Test {
protected:
    // The demo in developer mode unless a test names the one a player runs
    // (testsupport::demoDir()).
    explicit GameLoopRun(const std::string& demo = testsupport::developerDemoDir()) : folder(demo) {}
    // Changes to the run's copy of the demo folder before the game loads it.
    virtual void prepare() {}
    void SetUp() override {
        prepare();
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        createGameEnv("window");
        Zorel::setLoopControl({-1, [this](int, Zorel::InputRecords& input) { applyInput(input); }});
        ASSERT_TRUE(startUp(wiring.parts));
        for (int frame = 0; frame < 400 && gameEnv->mode == GameMode::Loading; ++frame) Zorel::runFrame();
        ASSERT_EQ(gameEnv->mode, GameMode::Title);
        toMainMenu();
    }
    // The mouse and keys the test set, over the frame's read input.
    void applyInput(Zorel::InputRecords& input) const {
        input.mouseX = mouseX;
        input.mouseY = mouseY;
        input.mouseButtons[0] = left;
        input.mouseButtons[1] = right;
        for (size_t k = 0; k < keys.size(); ++k)
            if (keys[k]) input.keyState[k] = true;
    }
    void TearDown() override {
        { CFrameWork teardown; }
        Zorel::setLoopControl({});
        Zorel::inputState() = {};
    }

    // The title's intro over and its main menu in place, without drawing
    // the frames that takes.
    void toMainMenu() {
        CTitle& title = *gameEnv->title;
        title.introFrames = 200;
        title.setState(static_cast<int>(TitleState::MainMenu));
        title.mainMenu->reset();
        for (int i = 0; i < 100; ++i) title.mainMenu->update();
        run(1);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Zorel::runFrame();
            shown = {};
        }
    }
    // Frames until the condition holds, at most `limit`; false if it never did.
    template <class Condition>
    bool runUntil(Condition done, int limit) {
        for (int frame = 0; frame < limit && !done(); ++frame) run(1);
        return done();
    }
    // The left button down for one frame at (x, y), then up for one.
    void click(int x, int y) {
        mouseX = x;
        mouseY = y;
        left = true;
        run(1);
        left = false;
        run(1);
    }
    void rightClick(int x, int y) {
        mouseX = x;
        mouseY = y;
        right = true;
        run(1);
        right = false;
        run(1);
    }
    void press(int code) {
        keys[size_t(code)] = true;
        run(1);
        keys[size_t(code)] = false;
        run(1);
    }
    // One frame with the draw log on, and its records.
    std::vector<platform::testing::DrawRecord> loggedFrame() {
        platform::testing::ClearDrawLog();
        platform::testing::EnableDrawLog(true);
        run(1);
        platform::testing::EnableDrawLog(false);
        return platform::testing::DrawLog();
    }
    // The records of a logged frame that draw `image`.
    static std::vector<platform::testing::DrawRecord> of(const std::vector<platform::testing::DrawRecord>& log,
                                                         const Zorel::Sprite& image) {
        std::vector<platform::testing::DrawRecord> found;
        for (const platform::testing::DrawRecord& r : log)
            if (image.getHandle() >= 0 && r.image == image.getHandle()) found.push_back(r);
        return found;
    }
    // The frame shown last.
    Colour pixel(int x, int y) {
        if (shown.width == 0)
            shown = platform::testing::Unpremultiplied(platform::testing::ReadPixels(platform::kBackBuffer));
        const uint32_t p = shown.at(x, y);
        return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
    }
    // Reads the frame again (after frames run outside run()).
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
        std::filesystem::copy_file(name, std::filesystem::path(folder) / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    testsupport::DemoFolder folder;
    GameWiring wiring;
    int mouseX = 0, mouseY = 0;
    bool left = false, right = false;
    std::array<bool, 256> keys{};
    platform::testing::Image shown;
};

// A run that plays long stretches of the game: its frames are updated
// without being drawn (a drawn frame is slow on the software renderer), and
// a frame is drawn only when the test asks to look at one.
class UpdateOnlyRun : public GameLoopRun {
protected:
    using GameLoopRun::GameLoopRun;
    // The mixer's samples of one frame (44,100 a second).
    static constexpr int mixFrameSamples = 44100 / 60;

    // One frame: the frame loop's steps up to the update, the camera kept in
    // its bounds as the map's drawing keeps it, and the silent mixer's frame
    // as the present of a drawn frame runs it.
    void tick() {
        Zorel::readInput();
        applyInput(Zorel::inputState());
        ++gameEnv->frameCount;
        ++gameEnv->callbackClock;
        Zorel::runTimedCallbacks();
        gameEnv->game->update();
        if (gameEnv->mode == GameMode::War) gameEnv->war->clampCamera();
        platform::testing::PublishAudioFrame();
        platform::testing::MixAudio(mixFrameSamples);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) tick();
    }
    // S1_1 handed over by the first stage's intermission (scenario 2) to the
    // party as it stands, its opening talk and conditions clicked through to
    // the first player phase.
    void openFirstStageToPlayer() {
        gamerun::openMap(wiring.parts, 2);
        ASSERT_EQ(gameEnv->mode, GameMode::War);
        for (int i = 0; i < 80; ++i) {
            run(10);
            if (gameEnv->war->currentPhase() == WarPhase::PlayerIdle && !gameEnv->talk->active) return;
            click(640, 600);
        }
        FAIL() << "the opening never handed over to the player";
    }
    // The left (or right) button down for one frame at (x, y), then up for one.
    void click(int x, int y, bool rightButton = false) {
        mouseX = x;
        mouseY = y;
        (rightButton ? right : left) = true;
        tick();
        left = right = false;
        tick();
    }
    template <class Condition>
    bool runUntil(Condition done, int limit) {
        for (int frame = 0; frame < limit && !done(); ++frame) tick();
        return done();
    }
    // A whole frame, drawn, to look at.
    void drawn() {
        Zorel::runFrame();
        look();
    }
};

}  // namespace gamerun
