#pragma once
// The game window, its screen mode, the event pump and the frame flip.
// The logical screen is always 1280x720; the window shows it letterboxed.
#include "platform/types.h"

namespace platform {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

// Options stored before InitializeKit and applied when the window opens.
void ChangeWindowMode(int windowed);   // 1 windowed, 0 full screen
void SetWindowStylePreset(int style);  // 9: caption, system menu, minimise box
void SetWindowIconResource(int id);    // 101: the game icon
void SetScreenMode(int width, int height, int bits, int refreshRate);
void SetWindowResizable(int resizable, int unused);
void SetWindowTitle(const char* title);  // Shift-JIS
void SetCursorVisible(int visible);
void SetCursorLeaveWindowFlag(int free);  // 0 confines the cursor to the window
void SetRunInBackground(int on);          // 1 keeps running while inactive

// Always 1280x720: the layout size of every screen.
void GetClientAreaSize(int* width, int* height);

// Handles window events. Non-zero when the window was closed or the program
// must end.
int PumpWindowMessages();

// Shows the back buffer letterboxed in the window and paces to 60 frames a
// second.
void PresentScreen();

// The largest 16:9 rectangle centred in a drawable of the given size.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};
Viewport LetterboxViewport(int drawableWidth, int drawableHeight);

}  // namespace platform
