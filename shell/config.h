#pragma once
// The options screen: one persistent window over the screen that opens it
// (title, intermission, talk scene, war map). It edits a working copy of the
// 23 settings and writes it back only on OK; Cancel or a right click drops it.
//
// How an owner drives it (the one object is gameEnv->config):
//   gameEnv->config->open(112, 66);             // from the owner's menu
//   if (gameEnv->config->active) {               // each frame:
//       gameEnv->config->update();               //   instead of its own input
//       ... draw the owner, then gameEnv->config->draw() on top
//   }
// It stays active through its 16-frame closing fade, during which input is
// ignored. Owners that reset their screens clear `active` directly. The
// screens that open it drive it through OptionsScreen below.
#include <array>

#include "engine/sprite.h"
#include "shell/game_env.h"

class CConfig : public CObject<GameEnv> {
public:
    CConfig();
    ~CConfig() override = default;

    // Places the window and copies the settings into the working values.
    void open(int left, int top);
    void update() override;
    void draw() override;

    Zorel::Sprite bar, knob, separator, checkOff, checkOn, sampleBox, okButton, cancelButton, oldFontLabel;
    int x = 0;
    int y = 0;

    // The working values, one per setting.
    int bgmVol = 0;
    int seVol = 0;
    int voiceVol = 0;
    int textType = 0;
    int textSpeed = 0;
    int gridAlpha = 0;
    int gridColor = 0;
    int wheelFocus = 0;
    int scrollSlow = 0;
    bool animeOff = false;
    bool cutinOff = false;
    bool menuScroll = false;
    bool clickScroll = false;
    bool rightNorev = false;
    bool buyDialogOff = false;
    bool mouseFixed = false;
    bool doNonActive = false;
    bool drawFPS = false;
    bool clickEffect = false;
    bool onlyAbleEquip = false;
    bool no99Range = false;
    bool useSet = false;
    bool useOldFont = false;

    int counter = 0;
    int closeTimer = 0;
    bool active = false;

private:
    void updateSliders(int mx, int my);
    void updatePress(int mx, int my);
    void accept();
    void cancel();
    bool no99RangeShown() const;

    void drawSliders() const;
    void drawChoices() const;
    void drawCheckBoxes(bool leftColumn) const;
    void drawSample() const;
};

// The sample sentence of the text speed and the number of its characters the
// options screen shows `counter` frames after opening (-1: all of them).
int configSampleLength(int textSpeed, int counter);

// The options screen as the screens that open it see it.
class OptionsScreen {
public:
    virtual ~OptionsScreen() = default;

    // Opens it at (112, 66).
    virtual void open() = 0;
    // Open, its closing fade included.
    virtual bool isOpen() const = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    // Gone at once, without the fade (the return to the title).
    virtual void close() = 0;
};

// The one options screen of the environment (gameEnv->config); without one,
// closed.
class ConfigScreen final : public OptionsScreen {
public:
    void open() override;
    bool isOpen() const override;
    void update() override;
    void draw() override;
    void close() override;
};
