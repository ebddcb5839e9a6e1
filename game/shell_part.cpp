// The screens of the shell and of game/: the title, the options screen, the
// modal dialog, the sub-window frame and the toasts; and the engine's music.
#include "game/title.h"
#include "game/wiring.h"
#include "shell/banners.h"
#include "shell/config.h"
#include "shell/dialog.h"
#include "shell/game_env.h"
#include "shell/toast.h"

namespace {

class Title final : public TitlePart {
public:
    void create() override { gameEnv->title = new CTitle(*neighbours); }
    void destroy() override {
        delete gameEnv->title;
        gameEnv->title = nullptr;
    }
    void update() override {
        if (gameEnv->title) gameEnv->title->update();
    }
    void draw() override {
        if (gameEnv->title) gameEnv->title->draw();
    }
    void reset() override {
        if (gameEnv->title) gameEnv->title->reset();
    }
    void fetchBanners() override { fetchTitleBanners(); }

    const GameParts* neighbours = nullptr;
};

class Options final : public OptionsPart {
public:
    void create() override { gameEnv->config = new CConfig; }
    void destroy() override {
        delete gameEnv->config;
        gameEnv->config = nullptr;
    }
    void open() override { screen.open(); }
    bool isOpen() const override { return screen.isOpen(); }
    void update() override { screen.update(); }
    void draw() override { screen.draw(); }
    void close() override { screen.close(); }

private:
    ConfigScreen screen;
};

class Widgets final : public WidgetsPart {
public:
    void loadDialog() override { ::loadDialog(); }
    void loadSubWindow() override { ::loadSubWindow(); }
    bool dialogOpen() const override { return dialogState().open; }
    void updateDialog() override { ::updateDialog(); }
    void drawDialog() override { ::drawDialog(); }
    // Neither callback runs, and neither survives.
    void closeDialog() override {
        dialogState().open = false;
        dialogState().callbacks = {};
    }
    void createToast() override { gameEnv->toast = new CToast; }
    void destroyToast() override {
        delete gameEnv->toast;
        gameEnv->toast = nullptr;
    }
    void updateToast() override {
        if (gameEnv->toast) gameEnv->toast->update();
    }
    void drawToast() override {
        if (gameEnv->toast) gameEnv->toast->draw();
    }
};

Title title;
Options options;
Widgets widgets;
EngineMusic music;

}  // namespace

void wireShell(GameParts& parts) {
    title.neighbours = &parts;
    parts.title = &title;
    parts.options = &options;
    parts.widgets = &widgets;
    parts.music = &music;
}
