#pragma once
// CScroll: the vertical scroll bar of the game's lists. It keeps the index of
// the first visible item and lets the player page with clicks on the track,
// drag the thumb and turn the wheel over the list. The owner updates and
// draws it once per frame and reads `position`.
#include <array>

#include "engine/sprite.h"
#include "shell/game_env.h"

class CScroll : public CObject<GameEnv> {
public:
    // The bar takes the right-most 24 pixels of the rectangle (x, y, width,
    // height); total items of which `visible` show at once.
    CScroll(int x, int y, int width, int height, int total, int visible);
    ~CScroll() override = default;

    void update() override;
    void draw() override;

    // The thumb's length and the pixels per item, in floats; the last first
    // position.
    float thumbLength() const;
    float stepLength() const;
    int maximum() const { return total - visible; }

    std::array<Zorel::Sprite, 3> thumbImages;  // top cap, middle, bottom cap
    std::array<Zorel::Sprite, 3> trackImages;  // top, middle, bottom
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int pieceWidth = 24;
    int pieceHeight = 24;
    int total = 0;
    int visible = 0;
    int position = 0;
    bool dragging = false;
    int dragAnchorY = 0;

private:
    void clampPosition();
};
