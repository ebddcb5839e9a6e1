// The screens of the shell and of game/: the title, the options screen, the
// modal dialog, the sub-window frame and the toasts.
#include "game/scene_slot.h"
#include "game/title.h"
#include "game/wiring.h"
#include "shell/banners.h"
#include "shell/config.h"
#include "shell/dialog.h"
#include "shell/game_env.h"
#include "shell/toast.h"

namespace {

// The slot owns the title scene, so create() needs gameEnv to exist, and a second create() needs
// destroy() first, because fill() only overwrites the pointer. With the slot empty, the other
// scene calls do nothing.
class Title final : public TitlePart {
public:
    explicit Title(const GameParts& parts) : neighbours(parts) {}
    void create() override { scene.fill(new CTitle(neighbours)); }
    void destroy() override { scene.destroy(); }
    void update() override { scene.update(); }
    void draw() override { scene.draw(); }
    void reset() override {
        if (CTitle* title = scene.get()) title->reset();
    }
    void fetchBanners() override { fetchTitleBanners(); }

private:
    // Held by reference: the GameParts must outlive this part and the title built from it.
    const GameParts& neighbours;
    SceneSlot<CTitle> scene{&GameEnv::title};
};

// Works on two objects: create() and destroy() handle the CConfig in the environment's slot, while
// opening, updating and drawing go to the screen member, whether or not the slot is filled.
class Options final : public OptionsPart {
public:
    void create() override { scene.fill(new CConfig); }
    void destroy() override { scene.destroy(); }
    void open() override { screen.open(); }
    bool isOpen() const override { return screen.isOpen(); }
    void update() override { screen.update(); }
    void draw() override { screen.draw(); }
    void close() override { screen.close(); }

private:
    ConfigScreen screen;
    SceneSlot<CConfig> scene{&GameEnv::config};
};

// The dialog's state lives behind dialogState(), outside this class; only the toast is owned here,
// through its slot. The leading :: reaches the free functions, since without it these methods
// would call themselves.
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
        // Assigning an empty value drops whatever the callbacks held.
        dialogState().callbacks = {};
    }
    void createToast() override { toasts.fill(new CToast); }
    void destroyToast() override { toasts.destroy(); }
    void updateToast() override { toasts.update(); }
    void drawToast() override { toasts.draw(); }

private:
    SceneSlot<CToast> toasts{&GameEnv::toast};
};

}  // namespace

std::unique_ptr<TitlePart> makeTitlePart(const GameParts& neighbours) { return std::make_unique<Title>(neighbours); }
std::unique_ptr<OptionsPart> makeOptionsPart() { return std::make_unique<Options>(); }
std::unique_ptr<WidgetsPart> makeWidgetsPart() { return std::make_unique<Widgets>(); }
