// The window's events as SDL delivers them, the real mouse through the
// letterbox, and the window's options on a window that is not headless (the
// offscreen driver stands in for a display).
#include <SDL.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/input.h"
#include "platform/sysinfo.h"
#include "scoped_env.h"
#include "support/headless_kit.h"

namespace gfxtest {
namespace {

using namespace platform;
namespace pt = platform::testing;

using platformtest::ScopedEnv;

// The window the pushed events name, read by the thread that holds the GL
// context: on another thread SDL has no current window, and the error it
// records there stays in that thread's storage after the thread ends.
std::atomic<Uint32> eventWindow{0};

void pushWindowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.windowID = eventWindow;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void pushWheel(int x, int y, Uint32 direction) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = x;
    e.wheel.y = y;
    e.wheel.direction = direction;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

class WindowEvents : public testsupport::HeadlessKit {
protected:
    void SetUp() override {
        HeadlessKit::SetUp();
        eventWindow = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    }
};

// What one pump answers for each kind of event; a headless window never waits
// for its focus to come back.
TEST_F(WindowEvents, QuitAndCloseEndTheLoopOtherEventsDoNot) {
    struct Case {
        const char* what;
        void (*push)();
        int expected;
    } cases[] = {
        {"quit",
         [] {
             SDL_Event e{};
             e.type = SDL_QUIT;
             SDL_PushEvent(&e);
         },
         1},
        {"close", [] { pushWindowEvent(SDL_WINDOWEVENT_CLOSE); }, 1},
        {"focus lost", [] { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }, 0},
        {"focus gained", [] { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }, 0},
        {"key",
         [] {
             SDL_Event e{};
             e.type = SDL_KEYDOWN;
             e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
             SDL_PushEvent(&e);
         },
         0},
        {"nothing", [] {}, 0},
    };
    for (const Case& c : cases) {
        c.push();
        EXPECT_EQ(PumpWindowMessages(), c.expected) << c.what;
    }
    char keys[256] = {};
    ReadKeyboardState(keys);
    EXPECT_EQ(keys[key::Escape], 0);  // keys are read from the keyboard's state, not from events
}

TEST_F(WindowEvents, WheelNotchesAddUpWithFlippedWheelsTurnedRound) {
    pushWheel(0, 2, SDL_MOUSEWHEEL_NORMAL);
    pushWheel(-3, 1, SDL_MOUSEWHEEL_FLIPPED);
    pushWheel(1, 0, SDL_MOUSEWHEEL_NORMAL);
    EXPECT_EQ(ReadMouseWheel(0), 0);  // nothing before the pump
    EXPECT_EQ(PumpWindowMessages(), 0);
    EXPECT_EQ(ReadMouseWheel(1), 1);
    EXPECT_EQ(ReadMouseHorizontalWheel(1), 4);
    EXPECT_EQ(ReadMouseWheel(1), 0);
    EXPECT_EQ(ReadMouseHorizontalWheel(0), 0);
}

// The real cursor, not an injected one: window pixels map to the logical
// screen through the letterbox, and the bars lie outside it.
TEST_F(WindowEvents, TheRealMouseIsReadAndPlacedThroughTheLetterbox) {
    struct Case {
        int windowWidth, windowHeight;
        int wx, wy;  // where SDL puts the cursor in the window
        int x, y;    // the logical position it reads as
    } cases[] = {
        {1280, 720, 640, 360, 640, 360}, {2560, 1440, 1280, 720, 640, 360}, {2560, 1440, 3, 5, 1, 2},
        {1000, 1000, 0, 219, 0, 0},      {1000, 1000, 500, 100, 640, -153}, {1000, 1000, 999, 780, 1278, 718},
        {2000, 720, 100, 10, -260, 10},
    };
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        pt::ResizeWindow(c.windowWidth, c.windowHeight);
        SDL_WarpMouseInWindow(window, c.wx, c.wy);
        int x = 0, y = 0;
        ReadMousePosition(&x, &y);
        EXPECT_EQ(x, c.x) << c.windowWidth << "x" << c.windowHeight << " at " << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.y) << c.windowWidth << "x" << c.windowHeight << " at " << c.wx << "," << c.wy;
    }
    // Placing the cursor at a logical position where window pixels are whole.
    const struct {
        int windowWidth, windowHeight, x, y, wx, wy;
    } placed[] = {{2560, 1440, 640, 360, 1280, 720}, {1000, 1000, 640, 360, 500, 500}, {1000, 1000, 0, 0, 0, 219}};
    for (const auto& p : placed) {
        pt::ResizeWindow(p.windowWidth, p.windowHeight);
        MoveMouseCursor(p.x, p.y);
        int wx = -1, wy = -1;
        SDL_GetMouseState(&wx, &wy);
        EXPECT_EQ(wx, p.wx) << p.x << "," << p.y;
        EXPECT_EQ(wy, p.wy) << p.x << "," << p.y;
        int x = 0, y = 0;
        ReadMousePosition(&x, &y);
        EXPECT_EQ(x, p.x);
        EXPECT_EQ(y, p.y);
    }
    EXPECT_EQ(ReadMouseButtons(), 0);  // no button held on the offscreen mouse
    ReadMousePosition(nullptr, nullptr);

    // Once a test has set the mouse, moving it moves the injected cursor.
    pt::SetMouse(10, 20, 2);
    PumpWindowMessages();
    MoveMouseCursor(-5, 900);
    int x = 0, y = 0;
    ReadMousePosition(&x, &y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 900);
    EXPECT_EQ(ReadMouseButtons(), 2);
}

// A window on a display: options change the open window at once, and options
// stored before it opens shape it.
class Windowed : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = CurrentPlatformOptions();
        ConfigurePlatform({.headless = false, .syncLoads = true, .pace60 = true, .audio = AudioBackend::Sdl});
        // Events pushed from another thread are then handled by the pump
        // round they were pushed before, not one round later.
        SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    }
    void TearDown() override {
        ShutdownKit();
        ChangeWindowMode(1);
        SetWindowResizable(0, 0);
        SetCursorVisible(1);
        SetCursorLeaveWindowFlag(1);
        SetRunInBackground(0);
        ConfigurePlatform(saved_);
        SDL_ResetHint(SDL_HINT_POLL_SENTINEL);
    }
    static Uint32 flags() { return SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()); }

    // The audio device the kit opened; 0 when there is none.
    static SDL_AudioDeviceID playingDevice() {
        for (SDL_AudioDeviceID id = 1; id < 16; ++id)
            if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
        return 0;
    }

    struct Away {
        int pumped = -1;
        bool soundPaused = false;
    };
    // Pumps after the window lost its focus. While the pump waits (the sound
    // device paused), `back` arrives from another thread; a pump that does
    // not wait returns on its own.
    static Away pumpWhileAway(SDL_AudioDeviceID device, void (*back)()) {
        eventWindow = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        Away away;
        std::atomic<bool> pumped{false};
        std::thread other([&] {
            // A minute without a pause or a return is a hang: end it.
            for (int i = 0; i < 60000 && !pumped; ++i) {
                if (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PAUSED) {
                    away.soundPaused = true;
                    back();
                    return;
                }
                SDL_Delay(1);
            }
            if (!pumped) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        });
        away.pumped = PumpWindowMessages();
        pumped = true;
        other.join();
        return away;
    }

    ScopedEnv driver_{"SDL_VIDEODRIVER", "offscreen"};
    ScopedEnv audioDriver_{"SDL_AUDIODRIVER", "dummy"};
    PlatformOptions saved_;
};

TEST_F(Windowed, OptionsStoredBeforeTheWindowShapeIt) {
    ChangeWindowMode(0);
    SetWindowResizable(1, 0);
    SetCursorLeaveWindowFlag(0);
    ASSERT_EQ(InitializeKit(), 0);
    EXPECT_NE(flags() & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_NE(flags() & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_NE(flags() & SDL_WINDOW_MOUSE_GRABBED, 0u);
}

TEST_F(Windowed, OptionsChangeTheOpenWindow) {
    ASSERT_EQ(InitializeKit(), 0);
    EXPECT_EQ(flags() & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(flags() & SDL_WINDOW_MOUSE_GRABBED, 0u);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    ChangeWindowMode(0);
    EXPECT_EQ(flags() & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
    ChangeWindowMode(1);
    EXPECT_EQ(flags() & SDL_WINDOW_FULLSCREEN, 0u);

    SetCursorVisible(0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SetCursorVisible(1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    SetCursorLeaveWindowFlag(0);
    EXPECT_NE(flags() & SDL_WINDOW_MOUSE_GRABBED, 0u);
    SetCursorLeaveWindowFlag(1);
    EXPECT_EQ(flags() & SDL_WINDOW_MOUSE_GRABBED, 0u);

    // Every style is a plain decorated window; the screen mode stays 1280x720.
    SetWindowStylePreset(9);
    SetScreenMode(640, 480, 16, 75);
    EXPECT_EQ(flags() & SDL_WINDOW_BORDERLESS, 0u);
    int w = 0, h = 0;
    GetClientAreaSize(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    GetClientAreaSize(nullptr, nullptr);

    SetWindowTitle(nullptr);  // keeps the title
    SetWindowTitle("Zorel \x83\x5C");
    EXPECT_EQ(pt::WindowTitle(), "Zorel \xE3\x82\xBD");
    SetWindowTitle(nullptr);
    EXPECT_EQ(pt::WindowTitle(), "Zorel \xE3\x82\xBD");

    // A present on a display shows the back buffer letterboxed in the window.
    SetBlendMode(0, 255);
    DrawRect(0, 0, 1280, 720, GetColor(0, 0, 255), 1);
    PresentScreen();
    pt::ResizeWindow(1000, 1000);
    auto p = pt::ReadWindow();
    EXPECT_TRUE(testsupport::PixelsAre(p, {{500, 100, 0xFF000000}, {500, 500, 0xFF0000FF}}));

    // The report of the machine gives the screen's size once video is up.
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    const sys::Report report = sys::QueryReport();
    EXPECT_EQ(report.screenWidth, desktop.w);
    EXPECT_EQ(report.screenHeight, desktop.h);
    EXPECT_GT(report.screenWidth, 0);

    // Resizing set on an open window is kept for the next one.
    SetWindowResizable(1, 0);
    ShutdownKit();
    ASSERT_EQ(InitializeKit(), 0);
    EXPECT_NE(flags() & SDL_WINDOW_RESIZABLE, 0u);
}

// While the window is inactive the sound pauses and the loop waits for the
// focus or for the end; running in the background it does neither.
TEST_F(Windowed, AnInactiveWindowPausesTheSoundUntilItsFocusReturns) {
    ASSERT_EQ(InitializeKit(), 0);
    const SDL_AudioDeviceID device = playingDevice();
    ASSERT_NE(device, 0u);
    struct Case {
        const char* what;
        void (*back)();
        int pumped;
    } cases[] = {
        {"focus back", [] { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }, 0},
        {"quit",
         [] {
             SDL_Event e{};
             e.type = SDL_QUIT;
             SDL_PushEvent(&e);
         },
         1},
        {"closed", [] { pushWindowEvent(SDL_WINDOWEVENT_CLOSE); }, 1},
    };
    for (const Case& c : cases) {
        const Away away = pumpWhileAway(device, c.back);
        EXPECT_TRUE(away.soundPaused) << c.what;
        EXPECT_EQ(away.pumped, c.pumped) << c.what;
        EXPECT_EQ(SDL_GetAudioDeviceStatus(device), SDL_AUDIO_PLAYING) << c.what;
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        EXPECT_EQ(PumpWindowMessages(), 0) << c.what;
    }

    SetRunInBackground(1);
    const Away away = pumpWhileAway(device, [] {});
    EXPECT_FALSE(away.soundPaused);
    EXPECT_EQ(away.pumped, 0);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(device), SDL_AUDIO_PLAYING);
}

// Without a driver that can make a GL window the kit does not start: it says
// why and can start later on another driver. Without a sound device the game
// runs silent and says so.
TEST_F(Windowed, StartFailuresAreReportedAndLeaveNothingHalfOpen) {
    const struct {
        const char* driver;
        const char* why;
    } videoCases[] = {
        {"dummy", "window not created: "},  // no GL there
        {"no-such-driver", "video start failed: no-such-driver not available"},
    };
    for (const auto& c : videoCases) {
        ScopedEnv video("SDL_VIDEODRIVER", c.driver);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(InitializeKit(), -1) << c.driver;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_FALSE(IsKitInitialized());
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << c.driver;
    }
    struct Case {
        const char* driver;
        const char* warning;
    } cases[] = {
        {"no-such-driver", "[Warn]\tno audio: "},
        {"disk", "[Warn]\tcannot open the audio device: "},
    };
    ScopedEnv unwritable("SDL_DISKAUDIOFILE", "/nonexistent-folder/sound.raw");
    for (const Case& c : cases) {
        ScopedEnv audio("SDL_AUDIODRIVER", c.driver);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(InitializeKit(), 0) << c.driver;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.warning), std::string::npos) << c.driver << ": " << err;
        EXPECT_EQ(playingDevice(), 0u) << c.driver;
        EXPECT_EQ(PumpWindowMessages(), 0);
        ShutdownKit();
    }
}

}  // namespace
}  // namespace gfxtest
