#pragma once
// Colour values, the named colours, rectangle and line drawing, the Box
// shape, the window size and the keyboard and mouse tests.
#include "platform/types.h"

namespace Zorel {

class Color {
public:
    Color() = default;
    Color(const Color&) = default;
    Color& operator=(const Color&) = default;
    virtual ~Color() = default;

    int colour = 0;             // the kit's packed colour
    platform::FloatColor rgba;  // components 0..1
    int r = 0, g = 0, b = 0;    // components 0..255
};

class RGB : public Color {
public:
    RGB(int red, int green, int blue);
};

extern const Color Black, Red, Green, Blue, Yellow, Magenta, Cyan, Gray, White;

class Figure {
public:
    virtual void draw(Color colour, bool fill) = 0;
    virtual ~Figure() = default;
};

class Box : public Figure {
public:
    Box(int x1, int y1, int x2, int y2) : x1(x1), y1(y1), x2(x2), y2(y2) {}
    void draw(Color colour, bool fill) override;
    int x1, y1, x2, y2;
};

void drawBox(int x1, int y1, int x2, int y2, Color colour, bool fill, bool antialias);
void drawLine(int x1, int y1, int x2, int y2, Color colour, int thickness, bool antialias);

int getWindowWidth();
int getWindowHeight();

// Keys are the kit's key codes; buttons 0 left, 1 right, 2 middle. Pushed
// means down in this frame and up in the previous one.
bool isKeyPushed(int key);
bool isKeyDown(int key);
bool checkKey(int key, int mode);       // 0 pushed, 1 held, else false
bool checkMouse(int button, int mode);  // the same for mouse buttons

}  // namespace Zorel
