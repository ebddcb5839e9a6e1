// Moving the view over the map by the window edges, the arrow keys and the
// mouse wheel, and the developer's key that wins the map at once.
#include "platform/input.h"
#include "tactical/war.h"
#include "tactical/war_input.h"

using namespace WarInput;

namespace {
constexpr int edgeWidth = 32;
constexpr int cellPixels = 64;
constexpr int victoryFrames = 120;
}  // namespace

bool CWar::scrollCamera(bool wheelTaken) {
    // The setting is subtracted, so a higher scrollSlow moves the view less: 0 gives 32 pixels a
    // call, 24 gives 8.
    int step = 32 - setting("scrollSlow");
    // Value 0 scrolls as soon as the mouse is at an edge, 1 needs the left button held there, and
    // other values turn edge scrolling off. The arrow keys work regardless.
    bool edge = setting("clickScroll") == 0 || (setting("clickScroll") == 1 && leftHeld());
    int mx = mouseX();
    int my = mouseY();
    bool moved = false;
    auto shift = [&](float& channel, int by) {
        channel += static_cast<float>(by);
        moved = true;
    };

    // The two axes are tested separately, so a corner scrolls diagonally; left wins over right and
    // up over down. No limit is applied here: CWar::draw clamps the camera before using it.
    if ((mx < edgeWidth && edge) || Zorel::isKeyPushed(keyLeft))
        shift(camera.x, -step);
    else if ((mx >= screenWidth - edgeWidth && edge) || Zorel::isKeyPushed(keyRight))
        shift(camera.x, step);
    if ((my < edgeWidth && edge) || Zorel::isKeyPushed(keyUp))
        shift(camera.y, -step);
    else if ((my >= screenHeight - edgeWidth && edge) || Zorel::isKeyPushed(keyDown))
        shift(camera.y, step);

    if (setting("wheelFocus") == 0 && !wheelTaken) {
        int across = platform::ReadMouseHorizontalWheel(1);
        int notches = wheel();
        // With Ctrl held the notches move the view sideways and the horizontal wheel has no
        // effect.
        if (Zorel::isKeyDown(keyLeftCtrl)) {
            if (notches > 0) shift(camera.x, -step);
            if (notches < 0) shift(camera.x, step);
        } else {
            if (notches > 0) shift(camera.y, -step);
            if (notches < 0) shift(camera.y, step);
            if (across > 0) shift(camera.x, -cellPixels);
            if (across < 0) shift(camera.x, cellPixels);
        }
    }

    if (gameEnv && gameEnv->dev && Zorel::isKeyPushed(keyEsc)) {
        phaseTimer = victoryFrames;
        setPhase(WarPhase::Victory);
    }
    return moved;
}
