/*
 * Holds the one message dialog, from opening through fade-in to the answer, and the frame pictures
 * it shares with other windows. Both live in function-local statics reached through accessors.
 * openDialog fills the state, updateDialog turns clicks into an answer that closes the dialog and
 * runs a callback, and drawDialog paints the same state, fading it in by its frame counter.
 * loadDialog and loadSubWindow must run before the first drawing, since they supply the pictures.
 */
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

DialogState& dialogState() {
    static DialogState state;
    return state;
}

SubWindowFrame& subWindowFrame() {
    static SubWindowFrame frame;
    return frame;
}

namespace {

constexpr int scrolledLines = 5;

// The single button, then the first and the second of two: x offset from the
// centre, normal and hover picture cells.
struct ButtonPlace {
    int dx;
    int image;
    int hoverImage;
};
// The two-button offsets lie 128 pixels apart, exactly one button width. A hover cell is the
// normal cell plus 4, the number of columns in the sheet that loadDialog cuts.
constexpr ButtonPlace buttonPlaces[3] = {{0, 0, 4}, {-64, 2, 6}, {64, 3, 7}};

int centreX() { return Zorel::getWindowWidth() / 2; }
int centreY() { return Zorel::getWindowHeight() / 2; }

std::vector<Zorel::String> dialogLines() { return dialogState().text.split("\n"); }

// True only in the frame the button goes down, so a button already held when the dialog opens does
// not answer it.
bool pushed(int button) {
    const Zorel::InputRecords& in = Zorel::gameServices().input();
    return in.mouseButtons[button] && !in.prevMouseButtons[button];
}

// Closes the dialog with an answer, then runs its callback. The callback is
// taken out of its slot first: it may open another dialog, which replaces
// the slots while it runs.
void answer(int result) {
    Zorel::playSe(numberOf(SoundEffect::Cur));
    // Recording and closing come before the callback; done after it, they would close a dialog
    // that the callback has just opened. The answer is also the callback's slot, so it must be 0
    // or 1.
    dialogState().result = result;
    dialogState().open = false;
    DialogCallback callback = std::move(dialogState().callbacks[result]);
    dialogState().callbacks[result] = nullptr;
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
    Zorel::loadDivSprites(system2Path + "dialogbutton.png", 8, 4, 2, 128, 32, dialogState().buttonImages.data());
    for (int i = 0; i < 3; ++i) {
        Zorel::PushRect button(centreX() + buttonPlaces[i].dx, centreY() + 64, 128, 32);
        // The buttons keep pointers into buttonImages, an array inside the static state, so moving
        // a button into its slot leaves them valid.
        button.image = &dialogState().buttonImages[buttonPlaces[i].image];
        button.hoverImage = &dialogState().buttonImages[buttonPlaces[i].hoverImage];
        dialogState().buttons[i] = std::move(button);
    }
    dialogState().open = false;
    dialogState().scroll.reset();
}

void openDialog(const Zorel::String& text, int buttonKind, int style, DialogCallback first, DialogCallback second) {
    dialogState().text = text;
    dialogState().text.replaceAll("\\n", "\n");
    dialogState().buttonKind = buttonKind;
    // Replacing a dialog that is still open drops its callbacks without running them.
    dialogState().callbacks = {std::move(first), std::move(second)};
    dialogState().style = style;
    const int lines = static_cast<int>(dialogLines().size());
    if (lines >= 6 && dialogState().style != 2) dialogState().style = 1;
    dialogState().frame = 0;
    dialogState().open = true;
    dialogState().result = -1;
    // A scroll object from an earlier dialog stays in its slot under the other styles, which is
    // why updating and drawing test the style first.
    if (dialogState().style == 1)
        dialogState().scroll =
            std::make_unique<CScroll>(centreX() - 144, centreY() - 72, 288, 120, lines, scrolledLines);
    // Either way the button row lies 30 pixels above the frame's lower edge: 324 - 294 for the
    // large frame, 94 - 64 for the normal one.
    const int buttonY = centreY() + (dialogState().style == 2 ? 294 : 64);
    for (Zorel::PushRect& button : dialogState().buttons) button.y = buttonY;
}

void updateDialog() {
    if (dialogState().style == 1 && dialogState().scroll) dialogState().scroll->update();
    if (dialogState().buttonKind == 0) {
        if (dialogState().buttons[0].isClicked()) answer(0);
    } else if (dialogState().buttonKind == 2) {
        if (dialogState().buttons[1].isClicked())
            answer(0);
        else if (dialogState().buttons[2].isClicked())
            answer(1);
        else if (pushed(1))
            answer(1);
    }
    ++dialogState().frame;
}

void drawDialog() {
    const int w = Zorel::getWindowWidth(), h = Zorel::getWindowHeight();
    const int cx = w / 2, cy = h / 2;
    // Both fades end together at frame 16, where 4 * 16 = 64 and 16 * 16 = 256 is cut to 255; at
    // frame 8 they stand at 32 and 128.
    Zorel::setDrawBlend(17, std::min(4 * dialogState().frame, 64));
    Zorel::drawBox(0, 0, w, h, Zorel::White, true, false);
    Zorel::setDrawBlend(17, std::min(16 * dialogState().frame, 255));

    if (dialogState().style == 2) {
        Zorel::drawNineSlice(subWindowFrame().cells.data(), cx - 324, cy - 324, 648, 648);
        subWindowFrame().backs[1].draw(cx - 64, cy + 64, 1.0f, 0.0f, false);
    } else {
        Zorel::drawNineSlice(subWindowFrame().cells.data(), cx - 164, cy - 94, 328, 188);
        subWindowFrame().backs[0].draw(cx - 32, cy - 38, 1.0f, 0.0f, false);
    }

    const std::vector<Zorel::String> lines = dialogLines();
    const int n = static_cast<int>(lines.size());
    const float x = static_cast<float>(cx);
    switch (dialogState().style) {
    case 0:
        drawText(dialogState().text, "dialog", x, static_cast<float>(cy - 12 * n), 1, 0, -1, false, 288, false);
        break;
    case 1: {
        if (dialogState().scroll) dialogState().scroll->draw();
        const Zorel::String shown = scrolledText(lines, dialogState().scroll ? dialogState().scroll->position : 0);
        // The returned width centres the second call: 200 starts the text at cx - 100, while 400
        // is capped to 256 and starts it at cx - 128.
        const int width = drawText(shown, "dialog", 0, 0, 0, 0, -1, true, -1, false);
        drawText(shown, "dialog", static_cast<float>(cx - std::min(width, 256) / 2), static_cast<float>(cy - 60), 0, 0,
                 -1, false, 256, false);
        break;
    }
    case 2:
        drawText(dialogState().text, "dialog", x, static_cast<float>(cy - 36 * n), 1, 0, -1, false, -1, false);
        break;
    default:
        break;
    }

    if (dialogState().buttonKind == 0) {
        dialogState().buttons[0].draw(0);
    } else if (dialogState().buttonKind == 2) {
        dialogState().buttons[1].draw(0);
        dialogState().buttons[2].draw(0);
    }
    // Restores full strength, or whatever is drawn after the dialog would inherit its fade.
    Zorel::setDrawBlend(17, 255);
}

void loadSubWindow() {
    Zorel::loadDivSprites(systemPath + "subwindow.png", 9, 3, 3, 32, 32, subWindowFrame().cells.data());
    subWindowFrame().backs[0] = Zorel::Sprite(systemPath + "subwindowback.png");
    subWindowFrame().backs[1] = Zorel::Sprite(system2Path + "subwindowback2.png");
}

void drawSubWindow(int x, int y, int w, int h) {
    Zorel::drawNineSlice(subWindowFrame().cells.data(), x - 4, y - 4, w + 8, h + 8);
    subWindowFrame().backs[0].draw(x + w - 192, y + h - 128, 1.0f, 0.0f, false);
}
