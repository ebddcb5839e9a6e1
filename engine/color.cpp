/*
 * Packs colours for the platform layer, forwards rectangle and line drawing to it, and answers
 * window size and input questions. A colour carries its packed and float forms from construction,
 * so drawing merely passes on the packed value. The input tests compare the current and previous
 * records held by `gameServices()` and check the index before touching either.
 */
#include "engine/color.h"

#include "engine/game_services.h"
#include "platform/draw.h"
#include "platform/window.h"

namespace Zorel {

RGB::RGB(int red, int green, int blue) {
    r = red;
    g = green;
    b = blue;
    colour = platform::GetColor(red, green, blue);
    // Dividing by 255.0 avoids integer division, which would turn every component below 255 into
    // 0; 128 becomes about 0.502.
    rgba = platform::MakeFloatColor(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                                    static_cast<float>(blue / 255.0), 1.0f);
}

// Packed before main runs: the kit packs colours the same way before it starts.
const Color Black = RGB(0, 0, 0);
// `RGB` adds no fields to `Color`, so copying just the base part loses nothing.
const Color Red = RGB(255, 0, 0);
const Color Green = RGB(0, 255, 0);
const Color Blue = RGB(0, 0, 255);
const Color Yellow = RGB(255, 255, 0);
const Color Magenta = RGB(255, 0, 255);
const Color Cyan = RGB(0, 255, 255);
const Color Gray = RGB(128, 128, 128);
const Color White = RGB(255, 255, 255);

void Box::draw(Color colour, bool fill) { platform::DrawRect(x1, y1, x2, y2, colour.colour, fill ? 1 : 0); }

void drawBox(int x1, int y1, int x2, int y2, Color colour, bool fill, bool antialias) {
    if (antialias)
        platform::DrawRectAA(float(x1), float(y1), float(x2), float(y2), colour.colour, fill ? 1 : 0, 1.0f);
    else
        platform::DrawRect(x1, y1, x2, y2, colour.colour, fill ? 1 : 0);
}

void drawLine(int x1, int y1, int x2, int y2, Color colour, int thickness, bool antialias) {
    if (antialias)
        platform::DrawLineSegmentAA(float(x1), float(y1), float(x2), float(y2), colour.colour, float(thickness));
    else
        platform::DrawLineSegment(x1, y1, x2, y2, colour.colour, thickness);
}

int getWindowWidth() {
    int w = 0, h = 0;
    // Both sizes start at 0, which is what the caller gets if the call writes nothing.
    platform::GetClientAreaSize(&w, &h);
    return w;
}

int getWindowHeight() {
    int w = 0, h = 0;
    platform::GetClientAreaSize(&w, &h);
    return h;
}

namespace {
bool validKey(int key) { return key >= 0 && key < 256; }
bool validButton(int button) { return button >= 0 && button < 3; }
}  // namespace

bool isKeyPushed(int key) {
    if (!validKey(key)) return false;
    const InputRecords& in = gameServices().input();
    return in.keyState[key] && !in.prevKeyState[key];
}

// The range test comes first and short-circuits, so a key outside 0..255 reads as up without
// indexing the array.
bool isKeyDown(int key) { return validKey(key) && gameServices().input().keyState[key]; }

bool checkKey(int key, int mode) {
    if (mode == 0) return isKeyPushed(key);
    if (mode == 1) return isKeyDown(key);
    return false;
}

bool checkMouse(int button, int mode) {
    // Rejects the button before either array is indexed; an unknown mode also ends in false.
    if (!validButton(button)) return false;
    const InputRecords& in = gameServices().input();
    if (mode == 0) return in.mouseButtons[button] && !in.prevMouseButtons[button];
    if (mode == 1) return in.mouseButtons[button];
    return false;
}

}  // namespace Zorel
