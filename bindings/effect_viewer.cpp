// The effect viewer: a developer's screen for trying the effects without a
// battle. It lists the effect names of the effect script, shows an attacker
// image at the mouse and a target image at the origin, and plays the
// selected effect from the origin to a clicked point.
#include <array>

#include "bindings/effect.h"
#include "engine/file.h"
#include "engine/game_services.h"
#include "platform/draw.h"
#include "platform/window.h"

namespace {

struct Rgb {
    int r, g, b;
};
constexpr std::array<Rgb, 4> viewerBackgrounds = {{
    {64, 192, 64},
    {0, 128, 192},
    {96, 64, 64},
    {224, 224, 224},
}};

constexpr int keyLeft = 203;
constexpr int keyRight = 205;
constexpr int keyUp = 200;
constexpr int keyDown = 208;
constexpr int keyLeftCtrl = 29;

// Down now, up in the previous frame.
bool pressed(const std::array<bool, 256>& now, const std::array<bool, 256>& before, int code) {
    return now[size_t(code)] && !before[size_t(code)];
}
bool clicked(const Zorel::InputRecords& in, int button) {
    return in.mouseButtons[size_t(button)] && !in.prevMouseButtons[size_t(button)];
}

// Towards zero to a multiple of 32.
int snap(int v) { return v / 32 * 32; }

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// An effect is a line of a tab and a lower-case name, or any line whose second
// byte is an upper-case letter (so "}Boom(" counts: the scan is as simple as
// the scripts are regular). The name is the part before "(" without its
// first byte.
bool namesEffect(const Zorel::String& line) {
    char second = line.size() > 1 ? line[1] : '\0';
    return (line[0] == '\t' && isLower(second)) || isUpper(second);
}

}  // namespace

void CEffect::loadViewer() {
    backgroundIndex = 0;
    if (selectedIndex < 0 || selectedIndex > 1023) selectedIndex = 0;
    if (originX < 0 || originX > 1023) {
        originX = 0;
        originY = 0;
    }
    Zorel::Sprite cells[18];
    Zorel::loadDivSprites("data/battler/yurika_summer.png", 18, 6, 3, 80, 80, cells);
    attackerImage = cells[0];
    targetImage = Zorel::Sprite("data/battler/duskwyn1.png");

    effectNames.clear();
    effectNames.reserve(256);
    Zorel::Bytes bytes = Zorel::readFile(scriptPath);
    Zorel::String text(std::string(bytes.begin(), bytes.end()));
    for (const Zorel::String& line : text.split("\n")) {
        if (line.empty()) continue;
        if (line == "}\r") break;  // the end of the Effect object (CR LF line ends)
        if (!namesEffect(line)) continue;
        Zorel::String head = line.substr(0, line.find('('));
        effectNames.push_back(head.substr(1));
    }
}

void CEffect::updateViewer() {
    const Zorel::InputRecords& in = Zorel::gameServices().input();
    const int count = int(effectNames.size());
    if (clicked(in, 0) && selectedIndex >= 0 && selectedIndex < count) {
        start(effectNames[size_t(selectedIndex)], originX, originY, snap(in.mouseX) + 16, snap(in.mouseY) + 8, 0,
              false);
    }
    if (clicked(in, 1)) {
        originX = snap(in.mouseX) + 16;
        originY = snap(in.mouseY) + 8;
    }
    const int step = in.keyState[keyLeftCtrl] ? 10 : 1;
    if (pressed(in.keyState, in.prevKeyState, keyLeft)) selectedIndex -= step;
    if (pressed(in.keyState, in.prevKeyState, keyRight)) selectedIndex += step;
    if (pressed(in.keyState, in.prevKeyState, keyUp)) backgroundIndex -= 1;
    if (pressed(in.keyState, in.prevKeyState, keyDown)) backgroundIndex += 1;

    if (selectedIndex < 0) selectedIndex = count - 1;
    if (selectedIndex >= count || selectedIndex < 0) selectedIndex = 0;
    if (backgroundIndex < 0) backgroundIndex = 3;
    if (backgroundIndex > 3) backgroundIndex = 0;
}

void CEffect::drawViewer() {
    int w = 0, h = 0;
    platform::GetClientAreaSize(&w, &h);
    const Rgb& back = viewerBackgrounds[size_t(backgroundIndex & 3)];
    platform::DrawRect(0, 0, w, h, platform::GetColor(back.r, back.g, back.b), 1);

    const Zorel::InputRecords& in = Zorel::gameServices().input();
    attackerImage.drawRota(in.mouseX, in.mouseY, 2.0f, 0.0f, false);
    targetImage.drawRota(originX, originY, 2.0f, 0.0f, false);

    // The name goes to the kit's debug text, drawn over the screen with its
    // own font: it needs none of the fonts or styles the font script makes.
    platform::DebugPrintClear();
    if (selectedIndex >= 0 && selectedIndex < int(effectNames.size()))
        platform::DebugPrintf("%s", effectNames[size_t(selectedIndex)].c_str());
}
