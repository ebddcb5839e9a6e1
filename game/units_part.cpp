// Units: the chara data table, the pictures every unit shares, new units, and
// the effects the unit rules start through the effect manager.
#include "bindings/effect.h"
#include "game/wiring.h"
#include "shell/game_env.h"
#include "units/chara.h"
#include "units/unit_effects.h"

namespace {

class Units final : public UnitsPart {
public:
    void buildCharaTable() override {
        CChara::buildCharaTable();
        setUnitEffectStarter([](const Zorel::String& name, int x, int y, int targetX, int targetY) {
            if (gameEnv->effect) gameEnv->effect->start(name, x, y, targetX, targetY, 0, false);
        });
    }
    void loadSharedImages() override { CChara::loadSharedImages(); }
    CChara* createChara(int charaId) override { return new CChara(charaId, 1, 0, 0, 0); }
};

}  // namespace

std::unique_ptr<UnitsPart> makeUnitsPart() { return std::make_unique<Units>(); }
