#pragma once
// The game's one modal message dialog: a framed text with one or two buttons
// that any screen opens with openDialog. While it is open the top-level scene
// gives it the frame's input and draws it above the screens; the answer stays
// in dialogState().result, and an optional callback runs when a button is
// pressed.
//
// Also the sub-window frame: the nine 32-pixel cells of "subwindow.png" and
// two back pictures that every window-like screen draws its frame with.
#include <array>
#include <functional>
#include <memory>

#include "engine/push_object.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/scroll.h"

using DialogCallback = std::function<void()>;

// The dialog's state: what it shows, its answer and its buttons.
struct DialogState {
    Zorel::String text;
    bool open = false;
    // -1 while unanswered; 0 the single or first button; 1 the second button
    // or a right click in a two-button dialog.
    int result = -1;
    int buttonKind = 0;  // 0 one button, 2 two buttons
    int style = 0;       // 0 normal, 1 scrolled text (five lines), 2 large frame
    int frame = 0;       // frames since opening
    std::unique_ptr<CScroll> scroll;
    std::array<DialogCallback, 2> callbacks;
    // The single button, the first and the second of two.
    std::array<Zorel::PushRect, 3> buttons;
    std::array<Zorel::Sprite, 8> buttonImages;
};
DialogState& dialogState();

// The sub-window frame's pictures.
struct SubWindowFrame {
    std::array<Zorel::Sprite, 9> cells;
    std::array<Zorel::Sprite, 2> backs;
};
SubWindowFrame& subWindowFrame();

// Loads the button pictures and places the buttons; no dialog is open.
void loadDialog();
// Opens (or replaces) the dialog. Backslash + "n" in the text starts a new
// line; six lines or more are shown scrolled unless the style is 2.
void openDialog(const Zorel::String& text, int buttonKind, int style, DialogCallback first = {},
                DialogCallback second = {});
void updateDialog();
void drawDialog();

void loadSubWindow();
// The frame around the rectangle (x, y, w, h).
void drawSubWindow(int x, int y, int w, int h);
