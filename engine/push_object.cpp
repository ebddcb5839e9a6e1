/*
 * Tests areas against the frame's mouse record and draws their pictures. isClicked stores the
 * result of the shape's own isHover in hovered, and draw only reads that flag, so the click test
 * has to run first for the picture to follow the mouse. The image pointers are borrowed.
 */
#include "engine/push_object.h"

#include <cmath>
#include <numbers>

#include "engine/game_services.h"
#include "platform/draw.h"

namespace Zorel {

PushObject::PushObject(PushObject&& other) noexcept { *this = std::move(other); }

PushObject& PushObject::operator=(PushObject&& other) noexcept {
    image = other.image;
    hoverImage = other.hoverImage;
    disabledImage = other.disabledImage;
    scale = other.scale;
    blendKind = other.blendKind;
    hovered = other.hovered;
    disabled = other.disabled;
    shape = other.shape;
    drawCallback = std::move(other.drawCallback);
    // A moved-from std::function has an unspecified value, so the source is emptied explicitly.
    other.drawCallback = nullptr;
    x = other.x;
    y = other.y;
    return *this;
}

bool PushObject::isClicked() {
    if (disabled) return false;
    hovered = isHover();
    const InputRecords& in = gameServices().input();
    return hovered && in.mouseButtons[0] && !in.prevMouseButtons[0];
}

void PushObject::draw(float angleDegrees) {
    int mode = 0, param = 0;
    platform::GetBlendMode(&mode, &param);
    if (drawCallback) {
        drawCallback(image, hoverImage, x, y, hovered);
        return;
    }
    // π as a float, widened: the turn is computed as the game computes it.
    const float angle = static_cast<float>(angleDegrees / 180.0 * double(std::numbers::pi_v<float>));
    auto put = [&](const Sprite* picture, float pictureScale) {
        if (picture) platform::DrawGraphRotated(x, y, pictureScale, angle, picture->getHandle(), 1, 0, 0);
    };
    auto restore = [&] {
        if (mode != 0)
            platform::SetBlendMode(mode, param);
        else
            setDrawBlend(17, 255);
    };
    // Scales the current blend parameter by 128/255: 255 gives 128, and 200 gives 100.39, cut to
    // 100.
    const int half = static_cast<int>(static_cast<float>(param) * 128.0f / 255.0f);
    if (disabled) {
        put(disabledImage, 1.0f);
    } else if (hovered) {
        // A hover image replaces the glow: blendKind 1 acts only without one.
        if (hoverImage) {
            put(hoverImage, scale);
            return;
        }
        put(image, scale);
        if (blendKind == 1) {
            platform::SetBlendMode(18, half);
            put(image, scale);
            restore();
        }
    } else if (blendKind == 2) {
        platform::SetBlendMode(17, half);
        put(image, scale);
        restore();
    } else {
        // scale is not used here, so a plain picture grows or shrinks only while hovered.
        put(image, 1.0f);
    }
}

PushRect::PushRect(int cx, int cy, int width, int height) : w(width), h(height) {
    x = cx;
    y = cy;
}

bool PushRect::isHover() {
    const InputRecords& in = gameServices().input();
    const int halfW = w / 2, halfH = h / 2;
    // The extra pixel makes odd sizes exact. With x = 10 and w = 5, left is 8 and right is 13,
    // accepting 9 to 13, five pixels; w = 4 accepts 9 to 12.
    const int left = x - halfW, right = x + halfW + (w % 2 != 0 ? 1 : 0);
    const int top = y - halfH, bottom = y + halfH + (h % 2 != 0 ? 1 : 0);
    return left < in.mouseX && in.mouseX <= right && top < in.mouseY && in.mouseY <= bottom;
}

void PushRect::drawArea(Color colour) {
    platform::DrawRect(x - w / 2, y - h / 2, x + w / 2, y + h / 2, colour.colour, 1);
}

PushDiamond::PushDiamond(int cx, int cy, int r) : radius(r) {
    shape = 2;
    x = cx;
    y = cy;
}

bool PushDiamond::isHover() {
    const InputRecords& in = gameServices().input();
    const float dx = static_cast<float>(in.mouseX - x), dy = static_cast<float>(in.mouseY - y);
    // With radius 10, an offset of (6, 3) sums to 9 and is inside; (6, 4) sums to 10 and is
    // outside.
    return std::fabs(dx) + std::fabs(dy) < static_cast<float>(radius);
}

}  // namespace Zorel
