#pragma once
// CDiaMenu: a menu of diamond-shaped picture buttons. Each item is a square
// 300 x 300 picture centred on a point and clickable inside a diamond (a
// Manhattan radius) around it. Items pop in one after another, cast slowly
// bobbing diamond shadows, show their hover picture under the mouse, and
// closing plays a short animation: the chosen item grows while all fade, or
// the items fade one after another. Each frame the menu reports the clicked
// item, a cancel by the right button, or that nothing happened.
#include <array>
#include <vector>

#include "engine/color.h"
#include "engine/push_object.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/game_env.h"

// An item's centre x, y and diamond radius in screen pixels.
using DiaMenuEntry = std::array<int, 3>;

class CDiaMenu : public CObject<GameEnv> {
public:
    // The picture holds N columns of 300 x 300 cells: normal pictures in the
    // top row, hover pictures below. The menu starts running and visible.
    CDiaMenu(const Zorel::String& path, const std::vector<DiaMenuEntry>& entries);
    CDiaMenu(const CDiaMenu&) = delete;
    CDiaMenu& operator=(const CDiaMenu&) = delete;
    ~CDiaMenu() override = default;

    void update() override;
    void draw() override;

    // Shows the menu again from the start of its appear animation.
    void reset();
    // Starts the close animation: with an item, it grows and all fade over
    // 16 frames; with a negative number the items fade one by one.
    void close(int item);
    // Ends a close that is still under way, as its last frame would: the
    // menu is hidden. A menu that is not closing stays as it is. For an
    // owner that is about to stop updating the menu (a dialog takes the
    // frames), so that it is not left half-faded and frozen on the screen.
    void finishClose();
    // This frame's result: an item index, -1 nothing, -2 right-button cancel,
    // -3 not running (hidden, inactive or closing).
    int getSelected() const { return clickResult; }

    // The opacity step (0..16) of item i in a close without a choice.
    int closeLevel(int i) const;

    std::vector<Zorel::Sprite> cells;
    std::vector<Zorel::PushDiamond> items;
    int itemCount = 0;
    int hoverIndex = -3;
    int clickResult = -3;
    bool active = true;
    bool visible = true;
    int frame = 0;
    int closeFrames = 0;
    int closeItem = -1;

private:
    void drawItem(int i, Zorel::Sprite* image, Zorel::Sprite* hoverImage, int x, int y, bool hovered);
};

// A filled four-cornered shape; anti-aliased with float corners, else with
// the corners cut to whole pixels.
void drawQuadrangle(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, Zorel::Color colour,
                    bool antialias);
