#include "shell/dialog.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "database/sound_effects.h"
#include "engine/color.h"
#include "engine/constants.h"
#include "engine/game_services.h"
#include "engine/sound_playback.h"
#include "engine/text.h"

Zorel::String dialogText;
bool dialogOpen = false;
int dialogResult = -1;
int dialogButtonKind = 0;
int dialogStyle = 0;
int dialogFrame = 0;
std::unique_ptr<CScroll> dialogScroll;
std::array<DialogCallback, 2> dialogCallbacks;
std::array<Zorel::PushRect, 3> dialogButtons;
std::array<Zorel::Sprite, 8> dialogButtonImages;

std::array<Zorel::Sprite, 9> subWindowCells;
std::array<Zorel::Sprite, 2> subWindowBacks;

namespace {

constexpr int scrolledLines = 5;

// The single button, then the first and the second of two: x offset from the
// centre, normal and hover picture cells.
struct ButtonPlace {
    int dx;
    int image;
    int hoverImage;
};
constexpr ButtonPlace buttonPlaces[3] = {{0, 0, 4}, {-64, 2, 6}, {64, 3, 7}};

int centreX() { return Zorel::getWindowWidth() / 2; }
int centreY() { return Zorel::getWindowHeight() / 2; }

std::vector<Zorel::String> dialogLines() { return dialogText.split("\n"); }

bool pushed(int button) {
    const Zorel::InputRecords& in = Zorel::gameServices().input();
    return in.mouseButtons[button] && !in.prevMouseButtons[button];
}

// Closes the dialog with an answer, then runs its callback. The callback is
// taken out of its slot first: it may open another dialog, which replaces
// the slots while it runs.
void answer(int result) {
    Zorel::playSe(numberOf(SoundEffect::Cur));
    dialogResult = result;
    dialogOpen = false;
    DialogCallback callback = std::move(dialogCallbacks[result]);
    dialogCallbacks[result] = nullptr;
    if (callback) callback();
}

// The visible lines of a scrolled text, each ended by a line break.
Zorel::String scrolledText(const std::vector<Zorel::String>& lines, int first) {
    Zorel::String text;
    const int count = std::min(static_cast<int>(lines.size()), scrolledLines);
    for (int i = first; i < first + count && i < static_cast<int>(lines.size()); ++i) {
        text += lines[i];
        text += "\n";
    }
    return text;
}

}  // namespace

void loadDialog() {
    Zorel::loadDivSprites(system2Path + "dialogbutton.png", 8, 4, 2, 128, 32, dialogButtonImages.data());
    for (int i = 0; i < 3; ++i) {
        Zorel::PushRect button(centreX() + buttonPlaces[i].dx, centreY() + 64, 128, 32);
        button.image = &dialogButtonImages[buttonPlaces[i].image];
        button.hoverImage = &dialogButtonImages[buttonPlaces[i].hoverImage];
        dialogButtons[i] = std::move(button);
    }
    dialogOpen = false;
    dialogScroll.reset();
}

void openDialog(const Zorel::String& text, int buttonKind, int style, DialogCallback first, DialogCallback second) {
    dialogText = text;
    dialogText.replaceAll("\\n", "\n");
    dialogButtonKind = buttonKind;
    dialogCallbacks = {std::move(first), std::move(second)};
    dialogStyle = style;
    const int lines = static_cast<int>(dialogLines().size());
    if (lines >= 6 && dialogStyle != 2) dialogStyle = 1;
    dialogFrame = 0;
    dialogOpen = true;
    dialogResult = -1;
    if (dialogStyle == 1)
        dialogScroll = std::make_unique<CScroll>(centreX() - 144, centreY() - 72, 288, 120, lines, scrolledLines);
    const int buttonY = centreY() + (dialogStyle == 2 ? 294 : 64);
    for (Zorel::PushRect& button : dialogButtons) button.y = buttonY;
}

void updateDialog() {
    if (dialogStyle == 1 && dialogScroll) dialogScroll->update();
    if (dialogButtonKind == 0) {
        if (dialogButtons[0].isClicked()) answer(0);
    } else if (dialogButtonKind == 2) {
        if (dialogButtons[1].isClicked())
            answer(0);
        else if (dialogButtons[2].isClicked())
            answer(1);
        else if (pushed(1))
            answer(1);
    }
    ++dialogFrame;
}

void drawDialog() {
    const int w = Zorel::getWindowWidth(), h = Zorel::getWindowHeight();
    const int cx = w / 2, cy = h / 2;
    Zorel::setDrawBlend(17, std::min(4 * dialogFrame, 64));
    Zorel::drawBox(0, 0, w, h, Zorel::White, true, false);
    Zorel::setDrawBlend(17, std::min(16 * dialogFrame, 255));

    if (dialogStyle == 2) {
        Zorel::drawNineSlice(subWindowCells.data(), cx - 324, cy - 324, 648, 648);
        subWindowBacks[1].draw(cx - 64, cy + 64, 1.0f, 0.0f, false);
    } else {
        Zorel::drawNineSlice(subWindowCells.data(), cx - 164, cy - 94, 328, 188);
        subWindowBacks[0].draw(cx - 32, cy - 38, 1.0f, 0.0f, false);
    }

    const std::vector<Zorel::String> lines = dialogLines();
    const int n = static_cast<int>(lines.size());
    const float x = static_cast<float>(cx);
    switch (dialogStyle) {
    case 0:
        drawText(dialogText, "dialog", x, static_cast<float>(cy - 12 * n), 1, 0, -1, false, 288, false);
        break;
    case 1: {
        if (dialogScroll) dialogScroll->draw();
        const Zorel::String shown = scrolledText(lines, dialogScroll ? dialogScroll->position : 0);
        const int width = drawText(shown, "dialog", 0, 0, 0, 0, -1, true, -1, false);
        drawText(shown, "dialog", static_cast<float>(cx - std::min(width, 256) / 2), static_cast<float>(cy - 60), 0, 0,
                 -1, false, 256, false);
        break;
    }
    case 2:
        drawText(dialogText, "dialog", x, static_cast<float>(cy - 36 * n), 1, 0, -1, false, -1, false);
        break;
    default:
        break;
    }

    if (dialogButtonKind == 0) {
        dialogButtons[0].draw(0);
    } else if (dialogButtonKind == 2) {
        dialogButtons[1].draw(0);
        dialogButtons[2].draw(0);
    }
    Zorel::setDrawBlend(17, 255);
}

void loadSubWindow() {
    Zorel::loadDivSprites(systemPath + "subwindow.png", 9, 3, 3, 32, 32, subWindowCells.data());
    subWindowBacks[0] = Zorel::Sprite(systemPath + "subwindowback.png");
    subWindowBacks[1] = Zorel::Sprite(system2Path + "subwindowback2.png");
}

void drawSubWindow(int x, int y, int w, int h) {
    Zorel::drawNineSlice(subWindowCells.data(), x - 4, y - 4, w + 8, h + 8);
    subWindowBacks[0].draw(x + w - 192, y + h - 128, 1.0f, 0.0f, false);
}
