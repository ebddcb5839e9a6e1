/*
 * Turns clicks, wheel turns and thumb drags into a clamped first-item index, and draws a track and
 * thumb that show it. Both passes derive the thumb's pixel geometry from `total`, `visible` and
 * `height`, so hit tests and picture agree on its top edge. A drag lives in `dragging` and
 * `dragAnchorY`: update turns the mouse's distance from the anchor into whole items, and draw adds
 * whatever distance is left.
 */
#include "shell/scroll.h"

#include <algorithm>
#include <cstdlib>

#include "engine/constants.h"
#include "engine/game_services.h"
#include "platform/draw.h"

namespace {

// Stretches a picture over the rectangle (x1, y1)-(x2, y2).
void drawStretched(const Zorel::Sprite& picture, int x1, int y1, int x2, int y2) {
    platform::DrawGraphStretchedF(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                                  static_cast<float>(y2), picture.getHandle(), 1);
}

}  // namespace

CScroll::CScroll(int x, int y, int width, int height, int total, int visible)
    : x(x), y(y), width(width), height(height), total(total), visible(visible) {
    Zorel::loadDivSprites(systemPath + "handle.png", 3, 1, 3, 24, 24, thumbImages.data());
    Zorel::loadDivSprites(systemPath + "bar.png", 3, 1, 3, 24, 24, trackImages.data());
}

// The visible share of the list, scaled to the bar: 10 of 40 items on a height of 200 give 50
// pixels. The casts come before the division, which in integers would give 0.
float CScroll::thumbLength() const {
    return static_cast<float>(visible) / static_cast<float>(total) * static_cast<float>(height);
}

// Comes out as height / total: 50 pixels for 10 visible items make 5 per item. At the last
// position, 30, the thumb's top is at 150 and its end meets the bar's end at 200.
float CScroll::stepLength() const { return thumbLength() / static_cast<float>(visible); }

void CScroll::clampPosition() {
    if (position <= 0)
        position = 0;
    else if (position > maximum())
        position = maximum();
}

void CScroll::update() {
    // Past this test maximum() is at least 1, so there is somewhere to scroll.
    if (visible >= total) return;
    const Zorel::InputRecords& in = Zorel::gameServices().input();
    const float mx = static_cast<float>(in.mouseX), my = static_cast<float>(in.mouseY);
    const float left = static_cast<float>(x), top = static_cast<float>(y);
    const float right = static_cast<float>(x + width), bottom = static_cast<float>(y + height);
    const bool pressed = in.mouseButtons[0] && !in.prevMouseButtons[0];
    const float thumb = thumbLength(), step = stepLength();

    if (pressed && static_cast<float>(x + width - pieceWidth) <= mx && mx < right && top <= my && my < bottom) {
        const float thumbTop = top + static_cast<float>(position) * step;
        if (my < thumbTop) {
            // A page is one item short of the view, so one item stays on screen: with 10 visible,
            // going up from 20 gives 11, and item 20 becomes the last one shown.
            position -= visible - 1;
        } else if (my >= thumbTop + thumb) {
            position += visible - 1;
        } else {
            // The branch below runs in this same frame with a movement of 0, so grabbing the thumb
            // doesn't scroll by itself.
            dragging = true;
            dragAnchorY = in.mouseY;
        }
        clampPosition();
    }

    if (!dragging) {
        // However far the wheel turned, one item per frame.
        if (left <= mx && mx < right && top <= my && my < bottom) {
            if (in.mouseWheel > 0)
                position -= 1;
            else if (in.mouseWheel < 0)
                position += 1;
            clampPosition();
        }
    } else if (in.mouseButtons[0]) {
        const int moved = in.mouseY - dragAnchorY;
        // At least 1, because a long list can have less than a pixel per item and the value is a
        // divisor below.
        const int itemPixels = step >= 1.0f ? static_cast<int>(step) : 1;
        // The anchor stays put until a whole item is covered, so slow movement adds up over
        // frames. At 5 pixels per item, a movement of 13 gives 2 items and -13 gives -2.
        if (std::abs(moved) >= itemPixels) {
            position += moved / itemPixels;
            clampPosition();
            dragAnchorY = in.mouseY;
        }
    } else {
        dragging = false;
    }
}

void CScroll::draw() {
    if (visible >= total) return;
    const float thumb = thumbLength();
    // Pixels not yet turned into items, which let the thumb follow the mouse smoothly between two
    // positions.
    const int offset = dragging ? Zorel::gameServices().input().mouseY - dragAnchorY : 0;
    const float travel = stepLength() * static_cast<float>(position) + static_cast<float>(offset);
    const float thumbTop = travel <= 0 ? 0.0f : std::min(static_cast<float>(height) - thumb, travel);
    const int top = static_cast<int>(thumbTop);

    const int cx = x + width - pieceWidth;
    trackImages[0].draw(cx, y, 1.0f, 0.0f, false);
    drawStretched(trackImages[1], cx, y + pieceHeight, cx + pieceWidth, y + height - pieceHeight);
    trackImages[2].draw(cx, y + height - pieceHeight, 1.0f, 0.0f, false);

    // A short thumb is drawn 34 pixels long but moves by its real length.
    const int length = static_cast<int>(std::max(thumb, 34.0f));
    thumbImages[0].draw(cx, y + top, 1.0f, 0.0f, false);
    drawStretched(thumbImages[1], cx, y + top + pieceHeight, cx + pieceWidth, y + top + length - pieceHeight);
    thumbImages[2].draw(cx, y + top + length - pieceHeight, 1.0f, 0.0f, false);
}
