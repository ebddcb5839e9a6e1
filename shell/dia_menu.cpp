/*
 * Runs a menu of diamond-shaped items that pop in one after another, report hovering and clicks,
 * and fade out. Owners call reset() to start it, then update() and draw() each frame, and close()
 * to end it. frame drives the opening and the swaying shadows, while closeFrames counts down the
 * closing and hides the menu at 0. Results are an item's index, -1 for nothing, -2 for the right
 * button and -3 while no input is taken.
 */
#include "shell/dia_menu.h"

#include <algorithm>
#include <cmath>

#include "engine/game_services.h"
#include "platform/draw.h"

namespace {

constexpr int cellSize = 300;
constexpr int fadeFrames = 16;

bool pushed(int button) {
    const Zorel::InputRecords& in = Zorel::gameServices().input();
    return in.mouseButtons[button] && !in.prevMouseButtons[button];
}

}  // namespace

void drawQuadrangle(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, Zorel::Color colour,
                    bool antialias) {
    if (antialias) {
        platform::DrawQuadShapeAA(x1, y1, x2, y2, x3, y3, x4, y4, colour.colour, 1, 1.0f);
        return;
    }
    // The plain shape takes whole pixels, so fractions are cut off here.
    auto i = [](float v) { return static_cast<int>(v); };
    platform::DrawQuadShape(i(x1), i(y1), i(x2), i(y2), i(x3), i(y3), i(x4), i(y4), colour.colour, 1);
}

CDiaMenu::CDiaMenu(const Zorel::String& path, const std::vector<DiaMenuEntry>& entries)
    : itemCount(static_cast<int>(entries.size())) {
    // Sized before the loop because the items keep pointers into cells; resizing it later would
    // leave them dangling.
    cells.resize(2 * entries.size());
    items.resize(entries.size());
    // The sheet has normal pictures in its first row and hover pictures in its second: with 4
    // entries, item 1 uses cells 1 and 5.
    Zorel::loadDivSpritesInto(path, 2 * itemCount, itemCount, 2, cellSize, cellSize, cells);
    for (int i = 0; i < itemCount; ++i) {
        Zorel::PushDiamond& item = items[i];
        item.image = &cells[i];
        item.hoverImage = &cells[itemCount + i];
        item.disabledImage = nullptr;
        item.scale = 1.0f;
        item.blendKind = 0;
        item.hovered = false;
        item.disabled = false;
        // The callback captures this, so a copied or moved menu would still draw through the old
        // object.
        item.drawCallback = [this, i](Zorel::Sprite* image, Zorel::Sprite* hoverImage, int x, int y, bool hovered) {
            drawItem(i, image, hoverImage, x, y, hovered);
        };
        item.x = entries[i][0];
        item.y = entries[i][1];
        item.radius = entries[i][2];
        item.index = i;
        item.hidden = false;
    }
}

void CDiaMenu::reset() {
    frame = 0;
    closeFrames = 0;
    closeItem = -1;
    hoverIndex = -3;
    clickResult = -3;
    active = true;
    visible = true;
}

// A chosen item closes the whole menu in 16 frames. A negative one lets the items leave in turn,
// which takes 8 more frames per item.
void CDiaMenu::close(int item) {
    closeItem = item;
    closeFrames = item >= 0 ? fadeFrames : 8 * itemCount + fadeFrames;
}

void CDiaMenu::finishClose() {
    if (closeFrames <= 0) return;
    closeFrames = 0;
    visible = false;
}

// Falls from 16 to 0, earliest for item 0. With 4 items the count starts at 48: item 0 fades from
// 48 to 32, item 3 from 24 to 8.
int CDiaMenu::closeLevel(int i) const {
    const int start = 8 * (itemCount - i);
    if (closeFrames >= start + fadeFrames) return fadeFrames;
    if (closeFrames >= start) return closeFrames - start;
    return 0;
}

void CDiaMenu::update() {
    if (!active || !visible) {
        clickResult = hoverIndex = -3;
        return;
    }
    clickResult = hoverIndex = -1;
    const bool leftPushed = pushed(0);
    // Where diamonds overlap, the later item wins both results.
    for (Zorel::PushDiamond& item : items) {
        if (item.hidden) continue;
        const bool over = item.isHover();
        // A disabled item cannot be clicked but still sets hoverIndex.
        if (!item.disabled) {
            item.hovered = over;
            if (over && leftPushed) clickResult = item.index;
        }
        if (over) hoverIndex = item.index;
    }
    if (clickResult == -1 && pushed(1)) clickResult = -2;
    ++frame;
    // Comes after the hit tests so that it overwrites their results, also in the frame that hides
    // the menu.
    if (closeFrames > 0) {
        if (--closeFrames == 0) visible = false;
        clickResult = hoverIndex = -3;
    }
}

void CDiaMenu::draw() {
    if (!visible) return;
    const float angle = static_cast<float>(frame * 0.33);
    const float radians = static_cast<float>(angle / 180.0 * 3.1415927410125732);
    const float bob = std::sin(radians);
    const bool fadingInTurn = closeFrames > 0 && closeItem < 0;

    for (const Zorel::PushDiamond& item : items) {
        if (item.hidden) continue;
        const int i = item.index;
        const int level = closeItem >= 0 ? closeFrames : closeLevel(i);
        float cx, cy;
        // At level 16 this equals the resting offset below, so the shadow starts sliding under its
        // item without a jump.
        if (fadingInTurn) {
            cx = static_cast<float>(item.x + level);
            cy = static_cast<float>(item.y) + (4.0f * bob + 8.0f) * static_cast<float>(level) / 16.0f;
        } else {
            cx = static_cast<float>(item.x + 16);
            cy = static_cast<float>(item.y) + 8.0f + 4.0f * bob;
        }
        // Each item lags 4 frames behind the one before. For item 2 at frame 48, f is 40 and the
        // shadow's opacity 48; it stops at 128.
        const int f = frame - 4 * i;
        int opacity = f < 16 ? 0 : f < 80 ? 2 * f - 32 : 128;
        if (closeFrames > 0) opacity = std::min(opacity, 8 * level);
        const float r = static_cast<float>(item.radius);
        Zorel::setDrawBlend(17, opacity);
        drawQuadrangle(cx, cy - r, cx + r, cy, cx, cy + r, cx - r, cy, Zorel::Black, true);
    }
    Zorel::setDrawBlend(17, 255);
    // Pictures follow in a second pass so that no shadow covers a neighbour's picture.
    for (Zorel::PushDiamond& item : items)
        if (!item.hidden) item.draw(0);
}

void CDiaMenu::drawItem(int i, Zorel::Sprite* image, Zorel::Sprite* hoverImage, int x, int y, bool hovered) {
    const int f = frame - 4 * i;
    // The scale grows from 0.5 to 1 over 16 frames and overshoots on the way: f = 8 gives u = -0.5
    // and 1.0625.
    const float u = static_cast<float>(std::min(f, 16)) * 0.0625f - 1.0f;
    float scale = (u * u * (3.0f * u + 2.0f) + 1.0f) * 0.5f + 0.5f;
    const bool closing = closeFrames > 0;
    if (closing) {
        if (i == closeItem) {
            // The chosen item swells towards 1.5 as it fades; with 8 frames left it is at 1.0625.
            const float v = static_cast<float>(16 - closeFrames) * 0.0625f;
            scale = 1.0f + 0.5f * v * v * v;
        }
        const int level = closeItem >= 0 ? closeFrames : closeLevel(i);
        Zorel::setDrawBlend(17, std::min(16 * level, 255));
    }
    const Zorel::Sprite* picture = hovered && !closing ? hoverImage : image;
    if (f > 0 && picture)
        platform::DrawGraphRotated(x, y, static_cast<double>(scale), 0.0, picture->getHandle(), 1, 0, 0);
    Zorel::setDrawBlend(17, 255);
}
