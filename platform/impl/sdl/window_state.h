#pragma once
// The SDL window shared by the window, input and present code.
#include <SDL.h>

#include "platform/kit.h"
#include "platform/window.h"

namespace platform::impl::sdl {

struct WindowState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool headless = false;
    bool pace60 = true;
    // Options stored before the window exists.
    bool windowed = true;
    bool resizable = false;
    bool cursorVisible = true;
    bool cursorFree = true;
    bool runInBackground = false;
    int refreshRate = 60;
    int iconResource = 0;
    char title[512] = "Zorel";
    // Pacing
    bool vsync = false;
    uint64_t deadline = 0;
    bool focused = true;
    bool quitRequested = false;
};

WindowState& Window();

// Opens the window with its GL 3.3 core context; false with a line on stderr.
bool OpenWindow(const PlatformOptions& options);
void CloseWindow();

// The drawable size and the letterboxed viewport inside it.
void DrawableSize(int* w, int* h);
Viewport CurrentViewport();

// Input events of one pump (sdl/input.cpp).
void HandleInputEvent(const SDL_Event& event);
void ApplyInjectedInput();
void ResetInput();

}  // namespace platform::impl::sdl
