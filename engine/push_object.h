#pragma once
// Clickable areas: rectangles and diamonds with hover and click tests, drawn
// with a hover effect. Held by value by their owners and moved, never
// deleted through the base.
#include <functional>

#include "engine/color.h"
#include "engine/sprite.h"

namespace Zorel {

class PushObject {
public:
    using DrawCallback = std::function<void(Sprite* image, Sprite* hoverImage, int x, int y, bool hovered)>;

    virtual bool isHover() = 0;
    virtual void drawArea(Color colour) = 0;

    // Never true while disabled; otherwise stores the hover test and is true
    // when the left button went down this frame.
    bool isClicked();
    // The picture centred on (x, y), turned by an angle in degrees.
    void draw(float angleDegrees);

    Sprite* image = nullptr;
    Sprite* hoverImage = nullptr;
    Sprite* disabledImage = nullptr;
    float scale = 1.0f;
    int blendKind = 0;  // 1 additive glow when hovered, 2 half-transparent when not
    bool hovered = false;
    bool disabled = false;
    int shape = 0;  // 0 rectangle, 2 diamond
    DrawCallback drawCallback;
    int x = 0, y = 0;  // centre

protected:
    PushObject() = default;
    PushObject(const PushObject&) = default;
    PushObject& operator=(const PushObject&) = default;
    // Moving hands the draw callback over and leaves the source without one.
    PushObject(PushObject&& other) noexcept;
    PushObject& operator=(PushObject&& other) noexcept;
    ~PushObject() = default;
};

class PushRect final : public PushObject {
public:
    PushRect() = default;
    PushRect(int x, int y, int w, int h);
    // Left and top edges outside, right and bottom edges inside.
    bool isHover() override;
    void drawArea(Color colour) override;
    int w = 0, h = 0;
};

class PushDiamond final : public PushObject {
public:
    PushDiamond() { shape = 2; }
    PushDiamond(int x, int y, int radius);
    // |dx| + |dy| strictly below the radius.
    bool isHover() override;
    // A diamond's area is never drawn: the menus draw their own pictures.
    void drawArea(Color) override {}
    int radius = 0;
    int index = 0;        // the owner's number for the area
    bool hidden = false;  // neither tested nor drawn by its owner
};

}  // namespace Zorel
