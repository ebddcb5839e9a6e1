/*
 * Shows a window of sliders, choices and check boxes that edit a working copy of the settings,
 * loaded by open() and stored by accept(). The tables below tie each control to a member through a
 * member pointer, and both hit testing and drawing walk the same rows. Their positions are
 * relative to the window's x and y. A frame of update() serves a running close first and otherwise
 * takes sliders, then new left presses, then the right button. ConfigScreen forwards its calls to
 * the environment's object and does nothing when there is none.
 */
#include "shell/config.h"

#include <vector>

#include "database/sound_effects.h"
#include "engine/constants.h"
#include "engine/game_services.h"
#include "engine/sound_playback.h"
#include "engine/text.h"
#include "platform/draw.h"
#include "platform/window.h"
#include "shell/dialog.h"

namespace {

// draw() turns frames into opacity with a literal 16, so this length and that factor have to
// change together.
constexpr int fadeFrames = 16;
constexpr int sliderLength = 250;
// The sample starts over after this many steps. The sentence has 20 characters, so the later steps
// leave it complete for a while before it restarts.
constexpr int sampleSteps = 50;
// The game variable that offers the no99Range option.
constexpr int no99RangeVar = 18;

const char* const sampleText = "ここにテキストのサンプルが表示されます。";
const char* const useSetWarning =
    "この機能は試験実装中の機能です。\n機能の説明をよく読み理解した上で利用し、\nできるだけセーブデータを分け、\nこまめ"
    "なセーブ"
    "を推奨します。";

struct Label {
    const char* text;
    int x, y;
    int width;  // 0: no limit
};

// A slider over [hitLeft, hitLeft + 250): the value grows to the right, or to
// the left when reversed (the right end then gives 0).
struct SliderRow {
    int CConfig::*value;
    Label label;
    int trackX, trackY;
    int knobY;
    int hitLeft, hitTop;
    int range;
    bool reversed;
};

const SliderRow sliders[] = {
    {&CConfig::bgmVol, {"ＢＧＭ音量", 40, 80, 0}, 200, 84, 80, 212, 78, 100, false},
    {&CConfig::seVol, {"ＳＥ音量", 40, 118, 0}, 200, 122, 118, 212, 116, 100, false},
    {&CConfig::voiceVol, {"ボイス音量", 40, 156, 0}, 200, 160, 156, 212, 154, 100, false},
    {&CConfig::gridAlpha, {"グリッド透明度", 40, 360, 0}, 200, 364, 360, 212, 362, 255, false},
    {&CConfig::scrollSlow, {"マップスクロール速度", 552, 194, 150}, 712, 198, 194, 724, 192, 25, true},
};
constexpr int sliderHeight = 24;

struct ChoiceOption {
    const char* text;
    int x;
    int width;  // 0: no limit
    // Neighbouring options share an edge and the right bound is excluded, so a press at 285 in the
    // textType row picks the second option, not the first.
    int hitLeft, hitRight;
};

// The value is the index of the chosen option, so reordering the options changes what stored
// settings mean. In the textSpeed row the first option stores 0 and the fifth stores 4.
struct ChoiceRow {
    int CConfig::*value;
    Label label;
    int y;
    int hitTop, hitBottom;
    std::vector<ChoiceOption> options;
};

const std::vector<ChoiceRow> choices = {
    {&CConfig::textType,
     {"テキストタイプ", 40, 225, 0},
     225,
     221,
     253,
     {{"タイプＡ", 200, 0, 195, 285}, {"タイプＢ", 300, 0, 285, 385}, {"タイプＣ", 400, 0, 385, 485}}},
    {&CConfig::textSpeed,
     {"テキストスピード", 40, 263, 0},
     263,
     258,
     290,
     {{"１", 200, 0, 195, 225},
      {"２", 230, 0, 225, 255},
      {"３", 260, 0, 255, 285},
      {"４", 290, 0, 285, 315},
      {"５", 320, 0, 315, 345}}},
    {&CConfig::gridColor,
     {"グリッドカラー", 40, 398, 0},
     398,
     397,
     429,
     {{"白", 200, 0, 195, 225}, {"黒", 230, 0, 225, 255}}},
    {&CConfig::wheelFocus,
     {"ホイール動作", 552, 80, 160},
     80,
     76,
     108,
     {{"縦スクロール", 712, 130, 707, 797}, {"未行動フォーカス", 862, 130, 797, 947}}},
};

// A check box; its hit area is 320 wide from 5 left of the box and 30 high
// from 4 above it. The old-font row is labelled by a picture.
struct CheckRow {
    bool CConfig::*value;
    Label label;
    int boxX, boxY;
};

const CheckRow checks[] = {
    {&CConfig::animeOff, {"戦闘アニメーションをスキップ", 78, 436, 0}, 39, 439},
    {&CConfig::cutinOff, {"カットイン表示をスキップ", 78, 474, 0}, 39, 477},
    {&CConfig::useOldFont, {nullptr, 72, 506, 0}, 39, 515},
    {&CConfig::menuScroll, {"メニュー表示中もスクロール", 590, 118, 0}, 551, 121},
    {&CConfig::clickScroll, {"画面端クリック時のみスクロール", 590, 156, 0}, 551, 159},
    {&CConfig::rightNorev, {"反撃行動選択時、右クリックで反撃しないを自動選択", 590, 232, 0}, 551, 235},
    {&CConfig::buyDialogOff, {"アイテム購入時、確認ダイアログを出さない", 590, 270, 0}, 551, 273},
    {&CConfig::mouseFixed, {"カーソルをウィンドウ内に固定", 590, 308, 0}, 551, 311},
    {&CConfig::doNonActive, {"非アクティブ時にも動作", 590, 346, 0}, 551, 349},
    {&CConfig::drawFPS, {"FPSを表示", 590, 384, 0}, 551, 387},
    {&CConfig::onlyAbleEquip, {"装備変更時に装備可能な物のみ表示", 590, 422, 0}, 551, 425},
    {&CConfig::useSet, {"アイテムセット機能を使用（beta）", 590, 460, 0}, 551, 463},
    {&CConfig::no99Range, {"射程・範囲が∞のスキルを敵の範囲表示に含めない", 590, 498, 0}, 551, 501},
};
constexpr int leftChecks = 3;  // animeOff, cutinOff, useOldFont

struct Button {
    int x, y;
};
constexpr Button okAt{761, 541};
constexpr Button cancelAt{903, 541};
constexpr int buttonWidth = 115;
constexpr int buttonHeight = 30;

// The working values and the settings they mirror, in the settings' order.
struct IntSetting {
    const char* key;
    int CConfig::*value;
};
struct BoolSetting {
    const char* key;
    bool CConfig::*value;
};
// open() and accept() walk this table and the next one. A new setting needs a member and an entry
// here to be loaded and stored; a control row alone would change just the working value.
const IntSetting intSettings[] = {
    {"bgmVol", &CConfig::bgmVol},       {"seVol", &CConfig::seVol},           {"voiceVol", &CConfig::voiceVol},
    {"textType", &CConfig::textType},   {"textSpeed", &CConfig::textSpeed},   {"gridAlpha", &CConfig::gridAlpha},
    {"gridColor", &CConfig::gridColor}, {"wheelFocus", &CConfig::wheelFocus}, {"scrollSlow", &CConfig::scrollSlow},
};
// clickEffect has no row among the check boxes, so this screen loads it and writes it back as it
// was.
const BoolSetting boolSettings[] = {
    {"animeOff", &CConfig::animeOff},
    {"cutinOff", &CConfig::cutinOff},
    {"menuScroll", &CConfig::menuScroll},
    {"clickScroll", &CConfig::clickScroll},
    {"rightNorev", &CConfig::rightNorev},
    {"buyDialogOff", &CConfig::buyDialogOff},
    {"mouseFixed", &CConfig::mouseFixed},
    {"doNonActive", &CConfig::doNonActive},
    {"drawFPS", &CConfig::drawFPS},
    {"clickEffect", &CConfig::clickEffect},
    {"onlyAbleEquip", &CConfig::onlyAbleEquip},
    {"no99Range", &CConfig::no99Range},
    {"useSet", &CConfig::useSet},
    {"useOldFont", &CConfig::useOldFont},
};

// The right and bottom edges are outside, so two areas that merely touch cannot both match one
// point.
bool inside(int px, int py, int left, int top, int right, int bottom) {
    return px >= left && px < right && py >= top && py < bottom;
}

void drawLabel(const Label& label, int originX, int originY, const char* style = "config") {
    // The -1 asks for the whole text; drawSample() passes a growing count in the same place.
    drawText(label.text, style, static_cast<float>(originX + label.x), static_cast<float>(originY + label.y), 0, 0, -1,
             false, static_cast<float>(label.width), false);
}

}  // namespace

// Speed 0 shows the sentence at once. Otherwise one step lasts textSpeed + 1 frames: at speed 4,
// frame 100 gives 100 / 5 = 20, and frame 250 gives 50 % 50 = 0, where the sentence starts again.
int configSampleLength(int textSpeed, int counter) {
    if (textSpeed == 0) return -1;
    return counter / (textSpeed + 1) % sampleSteps;
}

CConfig::CConfig()
    : bar(system2Path + "configbar.png"),
      knob(system2Path + "configcur.png"),
      separator(system2Path + "configsep.png"),
      checkOff(system2Path + "configcheck.png"),
      checkOn(system2Path + "configcheck2.png"),
      sampleBox(system2Path + "configbox.png"),
      okButton(system2Path + "configok.png"),
      cancelButton(system2Path + "configcancel.png"),
      oldFontLabel(system3Path + "oldfont.png") {}

// Loading every value afresh is what discards the edits of an earlier cancelled visit. Clearing
// closeTimer also ends a closing fade that is still running, and counter restarts both the opening
// fade and the sample text.
void CConfig::open(int left, int top) {
    x = left;
    y = top;
    for (const IntSetting& s : intSettings) this->*s.value = gameEnv->settings[s.key];
    // Any nonzero setting counts as on; accept() later stores it as exactly 1.
    for (const BoolSetting& s : boolSettings) this->*s.value = gameEnv->settings[s.key] != 0;
    active = true;
    counter = 0;
    closeTimer = 0;
}

// The option is offered only at exactly 1. Drawing and pressing both ask here, so a hidden row
// cannot be toggled, while its value is still loaded and stored.
bool CConfig::no99RangeShown() const { return gameEnv->vars[no99RangeVar] == 1; }

// This does not test active itself, so the owner has to do so before calling; otherwise a closed
// screen would still react to the mouse.
void CConfig::update() {
    // The early return keeps input from changing values during the fade. It also stops counter, so
    // the sample text stands still.
    if (closeTimer > 0) {
        if (--closeTimer == 0) active = false;
        return;
    }
    const Zorel::InputRecords& in = Zorel::gameServices().input();
    const int mx = in.mouseX, my = in.mouseY;
    if (in.mouseButtons[0]) updateSliders(mx, my);
    // Sliders follow a held button, but toggles and buttons need the frame in which it goes down;
    // without the comparison a held button would flip a check box every frame.
    if (in.mouseButtons[0] && !in.prevMouseButtons[0]) updatePress(mx, my);
    // Cancel by the right button, unless OK or Cancel already closes the screen.
    if (in.mouseButtons[1] && !in.prevMouseButtons[1] && closeTimer == 0) cancel();
    ++counter;
}

// While the button is held, wherever the press began.
void CConfig::updateSliders(int mx, int my) {
    for (const SliderRow& row : sliders) {
        if (!inside(mx - x, my - y, row.hitLeft, row.hitTop, row.hitLeft + sliderLength, row.hitTop + sliderHeight))
            continue;
        // A cursor 125 into a volume slider gives 125 / 250 * 100 = 50. The reversed scrollSlow
        // row measures from the right end, so 50 in gives 200 / 250 * 25 = 20. The cast drops any
        // fraction.
        const double along = row.reversed ? static_cast<double>(x + row.hitLeft + sliderLength - mx)
                                          : static_cast<double>(mx - x - row.hitLeft);
        this->*row.value = static_cast<int>(along / sliderLength * row.range);
    }
}

void CConfig::updatePress(int mx, int my) {
    const int px = mx - x, py = my - y;
    for (const ChoiceRow& row : choices) {
        if (py < row.hitTop || py >= row.hitBottom) continue;
        for (size_t i = 0; i < row.options.size(); ++i) {
            if (px < row.options[i].hitLeft || px >= row.options[i].hitRight) continue;
            this->*row.value = static_cast<int>(i);
            Zorel::playSe(numberOf(SoundEffect::Cur));
        }
    }
    for (const CheckRow& row : checks) {
        if (row.value == &CConfig::no99Range && !no99RangeShown()) continue;
        if (!inside(px, py, row.boxX - 5, row.boxY - 4, row.boxX + 315, row.boxY + 26)) continue;
        bool& value = this->*row.value;
        value = !value;
        Zorel::playSe(numberOf(SoundEffect::Cur));
        // The warning appears only when the option is switched on, because value already holds the
        // new state here.
        if (row.value == &CConfig::useSet && value) openDialog(useSetWarning, 0, 0);
    }
    if (inside(px, py, okAt.x, okAt.y, okAt.x + buttonWidth, okAt.y + buttonHeight)) accept();
    if (inside(px, py, cancelAt.x, cancelAt.y, cancelAt.x + buttonWidth, cancelAt.y + buttonHeight)) cancel();
}

// The volumes, the cursor limit and background running take effect here, not while the controls
// are being changed. The other settings are just stored for their readers. The window stays active
// until update() has counted the fade down.
void CConfig::accept() {
    for (const IntSetting& s : intSettings) gameEnv->settings[s.key] = this->*s.value;
    for (const BoolSetting& s : boolSettings) gameEnv->settings[s.key] = this->*s.value ? 1 : 0;
    Zorel::applyVolumes(bgmVol, seVol, voiceVol);
    // The flag says whether the cursor may leave, so mouseFixed goes in inverted.
    platform::SetCursorLeaveWindowFlag(mouseFixed ? 0 : 1);
    platform::SetRunInBackground(doNonActive ? 1 : 0);
    closeTimer = fadeFrames;
    Zorel::playSe(numberOf(SoundEffect::Ok));
}

// The settings are left alone; the edited working values remain in the members until the next
// open() overwrites them.
void CConfig::cancel() {
    closeTimer = fadeFrames;
    Zorel::playSe(numberOf(SoundEffect::Cancel));
}

void CConfig::draw() {
    int opacity = 255;
    // Frame 8 after opening gives 128, and from frame 16 on it stays at 255. A running close
    // overrides this, so closing early fades out from closeTimer instead.
    if (counter < fadeFrames) opacity = counter * 16;
    if (closeTimer > 0) opacity = closeTimer * 16;
    platform::SetBlendMode(17, opacity);

    // The frame and its background use fixed screen positions and do not follow x and y, so other
    // arguments to open() would move the controls without them.
    Zorel::drawNineSlice(subWindowFrame().cells.data(), 110, 118, 1062, 544);
    subWindowFrame().backs[1].draw(784, 402, 1.0f, 0.0f, false);

    drawSliders();
    drawChoices();
    drawSample();
    drawCheckBoxes(true);
    drawCheckBoxes(false);

    separator.draw(x + 17, y + 199, 1.0f, 0.0f, false);
    separator.draw(x + 17, y + 336, 1.0f, 0.0f, false);
    okButton.draw(x + okAt.x, y + okAt.y, 1.0f, 0.0f, false);
    cancelButton.draw(x + cancelAt.x, y + cancelAt.y, 1.0f, 0.0f, false);

    // Restores full opacity, or whatever is drawn next would inherit the fade.
    platform::SetBlendMode(17, 255);
}

void CConfig::drawSliders() const {
    for (const SliderRow& row : sliders) {
        drawLabel(row.label, x, y);
        bar.draw(x + row.trackX, y + row.trackY, 1.0f, 0.0f, false);
        const int value = this->*row.value;
        // Reverses the calculation of updateSliders(): volume 50 puts the knob at 212 - 6 + 125 =
        // 331, and scrollSlow 20 has a share of 5 / 25, giving 724 - 6 + 50 = 768. The range is a
        // divisor and must not be 0.
        const double share = static_cast<double>(row.reversed ? row.range - value : value) / row.range;
        const int knobX = row.hitLeft - 6 + static_cast<int>(share * sliderLength);
        knob.draw(x + knobX, y + row.knobY, 1.0f, 0.0f, false);
    }
}

void CConfig::drawChoices() const {
    for (const ChoiceRow& row : choices) {
        drawLabel(row.label, x, y);
        for (size_t i = 0; i < row.options.size(); ++i) {
            const ChoiceOption& option = row.options[i];
            const bool chosen = this->*row.value == static_cast<int>(i);
            drawLabel({option.text, option.x, row.y, option.width}, x, y, chosen ? "configSelect" : "config");
        }
    }
}

void CConfig::drawSample() const {
    sampleBox.draw(x + 37, y + 296, 1.0f, 0.0f, false);
    // Style and length come from the working values, so the sample previews a choice before OK
    // stores it.
    drawText(sampleText, Zorel::String("choice%d", textType), static_cast<float>(x + 41), static_cast<float>(y + 301),
             0, 0, configSampleLength(textSpeed, counter), false, 0, false);
}

void CConfig::drawCheckBoxes(bool leftColumn) const {
    const int first = leftColumn ? 0 : leftChecks;
    const int last = leftColumn ? leftChecks : static_cast<int>(std::size(checks));
    for (int i = first; i < last; ++i) {
        const CheckRow& row = checks[i];
        if (row.value == &CConfig::no99Range && !no99RangeShown()) continue;
        // The row without text must not reach drawLabel(), which hands the pointer on unchecked;
        // its picture is drawn instead.
        if (row.label.text) {
            drawLabel(row.label, x, y);
        } else {
            oldFontLabel.draw(x + row.label.x, y + row.label.y, 1.0f, 0.0f, false);
        }
        (this->*row.value ? checkOn : checkOff).draw(x + row.boxX, y + row.boxY, 1.0f, 0.0f, false);
    }
}

void ConfigScreen::open() {
    if (gameEnv && gameEnv->config) gameEnv->config->open(112, 66);
}

bool ConfigScreen::isOpen() const { return gameEnv && gameEnv->config && gameEnv->config->active; }

void ConfigScreen::update() {
    if (gameEnv && gameEnv->config) gameEnv->config->update();
}

void ConfigScreen::draw() {
    if (gameEnv && gameEnv->config) gameEnv->config->draw();
}

// Skips closeTimer altogether; a value left over from a running fade is cleared by the next
// open().
void ConfigScreen::close() {
    if (gameEnv && gameEnv->config) gameEnv->config->active = false;
}
