// Script bindings and effects: the native groups, the effect manager and the
// effect viewer.
#include "bindings/effect.h"
#include "bindings/natives.h"
#include "game/wiring.h"
#include "game/scene_slot.h"

namespace {

class Effects final : public EffectsPart {
public:
    Zorel::psl::BindHook scriptNatives() override { return registerScriptNatives; }
    void create() override {
        auto* effect = new CEffect;
        effect->init();
        scene.fill(effect);
        // The natives and the scenes reach the manager through the slot.
        Zorel::setEffectSlot(&gameEnv->effect);
    }
    void destroy() override {
        Zorel::setEffectSlot(nullptr);
        scene.destroy();
    }
    void update() override { scene.update(); }
    void draw() override { scene.draw(); }
    void clearDrawPasses() override {
        if (CEffect* effect = scene.get()) effect->layeredDraw = false;
    }
    void updateViewer(bool reloadPushed) override {
        CEffect* effect = scene.get();
        if (!effect) return;
        if (reloadPushed) {
            effect->init();
            effect->loadViewer();
        }
        effect->updateViewer();
    }
    void drawViewer() override {
        if (CEffect* effect = scene.get()) effect->drawViewer();
    }

private:
    SceneSlot<CEffect> scene{&GameEnv::effect};
};

}  // namespace

std::unique_ptr<EffectsPart> makeEffectsPart() { return std::make_unique<Effects>(); }
