#include "game/parts.h"

#include "bindings/effect.h"
#include "bindings/natives.h"
#include "shell/game_env.h"
#include "shell/seams.h"

namespace {

// The effect manager, the native groups and the effect viewer.
class BindingsPart : public Zorel::BindingsSeam {
public:
    Zorel::psl::BindHook scriptNatives() override { return registerScriptNatives; }
    CEffect* createEffect() override {
        auto* effect = new CEffect;
        effect->init();
        return effect;
    }
    void deleteEffect(CEffect* effect) override { delete effect; }
    void update() override {
        if (gameEnv->effect) gameEnv->effect->update();
    }
    void draw() override {
        if (gameEnv->effect) gameEnv->effect->draw();
    }
    void clearDrawPasses() override {
        if (gameEnv->effect) gameEnv->effect->layeredDraw = false;
    }
    void updateViewer(bool reloadPushed) override {
        if (!gameEnv->effect) return;
        if (reloadPushed) {
            gameEnv->effect->init();
            gameEnv->effect->loadViewer();
        }
        gameEnv->effect->updateViewer();
    }
    void drawViewer() override {
        if (gameEnv->effect) gameEnv->effect->drawViewer();
    }
};

BindingsPart bindingsPart;

}  // namespace

// Every part not built yet keeps the shell's stand-in.
void installGameParts() {
    Zorel::GameSeams parts{};
    parts.bindings = &bindingsPart;
    Zorel::installSeams(parts);
}
