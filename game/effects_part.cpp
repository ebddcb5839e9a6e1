// Script bindings and effects: the native groups, the effect manager and the
// effect viewer.
#include "bindings/effect.h"
#include "bindings/natives.h"
#include "game/wiring.h"
#include "shell/game_env.h"

namespace {

class Effects final : public EffectsPart {
public:
    Zorel::psl::BindHook scriptNatives() override { return registerScriptNatives; }
    void create() override {
        auto* effect = new CEffect;
        effect->init();
        gameEnv->effect = effect;
        // The natives and the scenes reach the manager through the slot.
        Zorel::setEffectSlot(&gameEnv->effect);
    }
    void destroy() override {
        Zorel::setEffectSlot(nullptr);
        delete gameEnv->effect;
        gameEnv->effect = nullptr;
    }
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

Effects effects;

}  // namespace

void wireEffects(GameParts& parts) { parts.effects = &effects; }
