// The game window: options, creation, event pump, present and pacing.
#include <string>

#include "platform/impl/audio/audio_control.h"
#include "platform/impl/common/services.h"
#include "platform/sjis.h"
#include "platform/impl/gl/present.h"
#include "platform/impl/gl/loader.h"
#include "platform/impl/gl/movie_hooks.h"
#include "platform/impl/gl/png.h"
#include "platform/impl/sdl/window_icon.h"
#include "platform/impl/sdl/window_state.h"

namespace platform {
namespace impl::sdl {

// Exists before any window does: the setters below record their values here, and OpenWindow
// applies them on creation.
WindowState& Window() {
    static WindowState* state = new WindowState;  // never destroyed
    return *state;
}

namespace {

// Titles arrive as Shift-JIS bytes; SDL wants UTF-8.
std::string titleUtf8(const char* sjis) {
    // A missing title, or one that cannot be converted, becomes an empty title.
    if (!sjis) return {};
    return ToUtf8(sjis).value_or(std::string());
}

constexpr int gameIconResource = 101;

// Runs both when the icon id is set and when the window opens, so the two may come in either
// order.
void applyIcon() {
    WindowState& w = Window();
    if (!w.window || w.iconResource != gameIconResource) return;
    gl::Pixels icon;
    if (!gl::DecodePng(windowIconPng, windowIconPngSize, icon, false)) return;
    // The surface borrows the decoded pixels instead of copying them, so icon must outlive it. A
    // row takes width * 4 bytes: 128 for a 32-pixel icon.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                              icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(w.window, surface);
    SDL_FreeSurface(surface);
}

void applyCursor() {
    WindowState& w = Window();
    if (!w.window) return;
    SDL_ShowCursor(w.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
    // A headless run must not capture the desktop's mouse, so the grab is left untouched there.
    if (!w.headless) SDL_SetWindowMouseGrab(w.window, w.cursorFree ? SDL_FALSE : SDL_TRUE);
}

// Lets the display pace the game only when it runs at about 60 Hz; on a 144 Hz screen, vsync would
// present 144 frames a second. The range allows for 59.94 Hz given as a whole number. Otherwise,
// or if vsync is refused, paceFrame does the waiting. The swap interval belongs to the current GL
// context, so one must be current.
void choosePacing() {
    WindowState& w = Window();
    w.vsync = false;
    if (!w.pace60 || w.headless) return;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(w.window), &mode) == 0 && mode.refresh_rate >= 59 &&
        mode.refresh_rate <= 61)
        w.vsync = SDL_GL_SetSwapInterval(1) == 0;
    if (!w.vsync) SDL_GL_SetSwapInterval(0);
}

// Without vsync: wait for the next 1/60 s deadline; more than three frames
// behind starts over rather than catching up in a burst.
void paceFrame() {
    WindowState& w = Window();
    if (!w.pace60 || w.headless || w.vsync) return;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t frame = frequency / 60;
    uint64_t now = SDL_GetPerformanceCounter();
    if (w.deadline == 0 || now > w.deadline + 3 * frame) w.deadline = now;
    // The deadline moves on from the previous one, not from the present time, so small delays do
    // not build up. Two frames late, the next deadline is already past and the call returns
    // without waiting, which lets the game catch up.
    w.deadline += frame;
    while (true) {
        now = SDL_GetPerformanceCounter();
        if (now >= w.deadline) break;
        const uint64_t leftMs = (w.deadline - now) * 1000 / frequency;
        // Sleeps a millisecond short because SDL_Delay may overrun, then spins for the rest: with
        // 10 ms left it sleeps 9.
        if (leftMs > 1) SDL_Delay(Uint32(leftMs - 1));
    }
}

}  // namespace

// Brings up video, window and GL context in that order; a failing step undoes the earlier ones and
// returns false, leaving no window behind.
bool OpenWindow(const PlatformOptions& options) {
    WindowState& w = Window();
    w.headless = options.headless;
    w.pace60 = options.pace60;
    // SDL picks its video driver during initialization, so the hint must come first.
    if (options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SDL_Log("video start failed: %s", SDL_GetError());
        return false;
    }
    // SDL reads these attributes when the window and context are created; setting them later would
    // have no effect on either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.headless) flags |= SDL_WINDOW_HIDDEN;
    if (!w.windowed && !options.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (w.resizable) flags |= SDL_WINDOW_RESIZABLE;
    w.window = SDL_CreateWindow(titleUtf8(w.title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kScreenWidth, kScreenHeight, flags);
    if (!w.window) {
        SDL_Log("window not created: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    w.context = SDL_GL_CreateContext(w.window);
    if (!w.context) {
        SDL_Log("OpenGL 3.3 core context not created: %s", SDL_GetError());
        SDL_DestroyWindow(w.window);
        w.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(w.window, w.context);
    choosePacing();
    applyCursor();
    applyIcon();
    // Starting as focused keeps the first pump from pausing the sound and waiting for a focus
    // event.
    w.focused = true;
    w.quitRequested = false;
    w.deadline = 0;
    ResetInput();
    return true;
}

// The context goes before the window it was made for. Both pointers are cleared because the other
// functions take a null window to mean there is none.
void CloseWindow() {
    WindowState& w = Window();
    if (w.context) SDL_GL_DeleteContext(w.context);
    if (w.window) SDL_DestroyWindow(w.window);
    w.context = nullptr;
    w.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Gives real pixels, which can exceed the window size on a high-density display, and 0 by 0
// without a window.
void DrawableSize(int* width, int* height) {
    WindowState& w = Window();
    *width = *height = 0;
    if (w.window) SDL_GL_GetDrawableSize(w.window, width, height);
}

Viewport CurrentViewport() {
    int dw, dh;
    DrawableSize(&dw, &dh);
    return LetterboxViewport(dw, dh);
}

}  // namespace impl::sdl

using impl::sdl::Window;

// The choice is remembered for OpenWindow and applied at once to an open window, except in a
// headless run.
void ChangeWindowMode(int windowed) {
    Window().windowed = windowed != 0;
    if (Window().window && !Window().headless)
        SDL_SetWindowFullscreen(Window().window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SetWindowStylePreset(int) {}  // every style is a normal decorated window

// Only the game icon (101) exists; other ids are ignored.
void SetWindowIconResource(int id) {
    Window().iconResource = id;
    impl::sdl::applyIcon();
}

// Only the refresh rate is recorded; the other arguments change nothing.
void SetScreenMode(int, int, int, int refreshRate) { Window().refreshRate = refreshRate; }

void SetWindowResizable(int resizable, int) {
    Window().resizable = resizable != 0;
    if (Window().window) SDL_SetWindowResizable(Window().window, resizable ? SDL_TRUE : SDL_FALSE);
}

// The Shift-JIS bytes are kept for a window opened later, and an open one is retitled at once.
// Null keeps the present title.
void SetWindowTitle(const char* title) {
    if (!title) return;
    SDL_strlcpy(Window().title, title, sizeof Window().title);
    if (Window().window) SDL_SetWindowTitle(Window().window, impl::sdl::titleUtf8(title).c_str());
}

void SetCursorVisible(int visible) {
    Window().cursorVisible = visible != 0;
    impl::sdl::applyCursor();
}

void SetCursorLeaveWindowFlag(int free) {
    Window().cursorFree = free != 0;
    impl::sdl::applyCursor();
}

void SetRunInBackground(int on) { Window().runInBackground = on != 0; }

// Reports the fixed logical size whatever the window's real size, in the same units as
// ReadMousePosition.
void GetClientAreaSize(int* width, int* height) {
    if (width) *width = kScreenWidth;
    if (height) *height = kScreenHeight;
}

// Fits the largest picture of the game's shape into the drawable area and centres it. For a 4:3
// screen, 1920 by 1080 would give a height of 1080, a width of 1440 and bars of 240 at each side.
// The shapes are compared by cross-multiplying in 64 bits, which avoids both rounding and
// overflow.
Viewport LetterboxViewport(int drawableWidth, int drawableHeight) {
    if (drawableWidth <= 0 || drawableHeight <= 0) return {};
    Viewport v;
    if (int64_t(drawableWidth) * kScreenHeight > int64_t(drawableHeight) * kScreenWidth) {
        v.height = drawableHeight;
        v.width = int(int64_t(drawableHeight) * kScreenWidth / kScreenHeight);
    } else {
        v.width = drawableWidth;
        v.height = int(int64_t(drawableWidth) * kScreenHeight / kScreenWidth);
    }
    v.x = (drawableWidth - v.width) / 2;
    v.y = (drawableHeight - v.height) / 2;
    return v;
}

// Runs one round of events and per-frame work, and returns 1 when the game should end, which
// includes having no window.
int PumpWindowMessages() {
    auto& w = Window();
    if (!w.window) return 1;
    SDL_Event event;
    // Taken and cleared together, so one request ends one pump only.
    bool quit = w.quitRequested;
    w.quitRequested = false;
    auto handle = [&](const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) w.focused = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) w.focused = false;
            break;
        default:
            impl::sdl::HandleInputEvent(e);
        }
    };
    while (SDL_PollEvent(&event)) handle(event);
    // Inactive and not run in background: the sound pauses and the loop
    // waits for focus or a quit.
    if (!w.headless && !w.focused && !w.runInBackground && !quit) {
        impl::SetAudioPaused(true);
        while (!quit && !w.focused && SDL_WaitEvent(&event)) handle(event);
        impl::SetAudioPaused(false);
        // Time spent waiting is not owed as frames: 0 makes paceFrame start afresh from the
        // present time.
        w.deadline = 0;
    }
    // Comes after the events and the wait, so injected input takes effect in the same pump as the
    // real input gathered above.
    impl::sdl::ApplyInjectedInput();
    impl::gl::FinishLoads();
    if (auto showMovies = impl::gl::CurrentMovieHooks().frame) showMovies();
    impl::PublishAudioCommands();
    return quit ? 1 : 0;
}

void PresentScreen() {
    auto& w = Window();
    if (!w.window) return;
    impl::gl::PresentBackBuffer();
    SDL_GL_SwapWindow(w.window);
    // Follows the swap; with vsync on, the swap does the waiting and this returns at once.
    impl::sdl::paceFrame();
    impl::PublishAudioCommands();
    impl::AdvanceNullAudioFrame();
}

}  // namespace platform
