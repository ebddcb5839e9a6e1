#pragma once
// Test hooks of the window, drawing and input layer. Used only by tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/types.h"

namespace platform::testing {

// Pixels as premultiplied 0xAARRGGBB, row 0 = top.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Image ReadPixels(Handle target);  // a render target, an image or kBackBuffer
Image Unpremultiplied(const Image& image);
bool SavePng(const Image& image, const char* path);
// The present pass rendered at the window's drawable size.
Image ReadWindow();
void ResizeWindow(int width, int height);

// True when every channel of the two colours differs by at most tolerance.
bool PixelNear(uint32_t actual, uint32_t expected, int tolerance = 2);

// Every draw call with its arguments and the state in force.
struct DrawRecord {
    std::string op;
    std::vector<double> args;
    Handle image = -1;
    Handle target = kBackBuffer;
    int blend = 17, param = 255;
    int tint[3] = {255, 255, 255};
    Rect clip;
    int sampling = 1;
};
void EnableDrawLog(bool on);
const std::vector<DrawRecord>& DrawLog();
void ClearDrawLog();

// Input, applied at the next PumpWindowMessages.
void SetKey(int code, bool down);
void SetMouse(int x, int y, int buttons);
void AddWheel(int vertical, int horizontal);
void RequestQuit();
// The SDL scancode mapped to a key code (for the table test).
int KeyCodeForScancode(int scancode);
// The title the open window shows, in UTF-8; empty without a window.
std::string WindowTitle();

// A test clock for GetMillisecondTimer and GetLocalDateTime (the latter
// answers the UTC breakdown of the clock in seconds since 1970).
void SetTimeMs(int64_t ms);
void AdvanceTime(int64_t ms);
void UseRealTime();

// Asynchronous loading stepped by hand: with sync loads off no loader
// thread runs; while SetAsyncLoading is on, loads stay pending and each
// RunLoaderOnce finishes the oldest job.
void SetSyncLoads(bool on);
bool RunLoaderOnce();

// Batches and passes that draw a texture as it stands go through a plain
// form of the draw program; draws that change nothing are dropped, an opaque
// fill of the whole target is a clear, an opaque draw goes unblended, an
// opaque picture placed one to one is copied, a draw one texel to one
// pixel samples the nearest texel and a clear that an opaque draw covers
// is left out.
// Forcing the general program (which also draws everything as asked) must
// change no pixel; the counts say which program drew since the last call,
// and how many draws took a shortcut.
void ForceGeneralDrawProgram(bool on);
struct DrawProgramUse {
    int plain = 0, general = 0;
    int dropped = 0, clears = 0, unblended = 0;
    int copies = 0;         // opaque target pictures placed one to one, copied
    int nearest = 0;        // linear draws one texel to one pixel, sampled nearest
    int coveredClears = 0;  // clears of a whole target left out under an opaque draw over it
};
DrawProgramUse TakeDrawProgramUse();

// Debug text lines currently shown.
std::vector<std::string> DebugLines();

}  // namespace platform::testing
