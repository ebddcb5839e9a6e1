#pragma once
// The game's one modal message dialog, kept in global state: a framed text
// with one or two buttons that any screen opens with openDialog. While it is
// open the top-level scene gives it the frame's input and draws it above the
// screens; the answer stays in dialogResult, and an optional callback runs
// when a button is pressed.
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

extern Zorel::String dialogText;
extern bool dialogOpen;
// -1 while unanswered; 0 the single or first button; 1 the second button or a
// right click in a two-button dialog.
extern int dialogResult;
extern int dialogButtonKind;  // 0 one button, 2 two buttons
extern int dialogStyle;       // 0 normal, 1 scrolled text (five lines), 2 large frame
extern int dialogFrame;       // frames since opening
extern std::unique_ptr<CScroll> dialogScroll;
extern std::array<DialogCallback, 2> dialogCallbacks;
// The single button, the first and the second of two.
extern std::array<Zorel::PushRect, 3> dialogButtons;
extern std::array<Zorel::Sprite, 8> dialogButtonImages;

extern std::array<Zorel::Sprite, 9> subWindowCells;
extern std::array<Zorel::Sprite, 2> subWindowBacks;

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
