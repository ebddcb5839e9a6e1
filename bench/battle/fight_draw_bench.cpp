// The fight scene's busiest frame on whatever GL the machine gives
// (headless: Mesa's software rasteriser), as main-thread CPU time: five
// fighters with the striker's afterimage trail and five state icons, a
// three-panel coupling cut-in, the white flash and the screen shake, the
// side view composed off screen and the overlay over it. A second case
// waits for the GPU after each frame, for the whole frame's cost.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/battle.h"
#include "bench/support/headless_scene.h"
#include "engine/sprite.h"
#include "platform/file.h"
#include "platform/image.h"
#include "units/battler.h"
#include "units/chara.h"
#include "tests/support/quiet_fight_war.h"
#include "tests/support/installed_scene.h"
#include "tests/support/local_war_scene.h"

namespace {

struct Scene : benchsupport::HeadlessScene {
    Scene() : HeadlessScene("zorel-battle-draw-bench") {
        using benchsupport::writeSolid;
        writeSolid("data/test/actor.png", 320, 160, 0xC04060);
        writeSolid("data/test/icon.png", 48, 48, 0x40C0C0);
        writeSolid("data/back/1280/base.png", 1280, 720, 0x304870);
        writeSolid("data/back/1280/floor.png", 512, 512, 0x608040);
        writeSolid("data/back/horizon.png", 1280, 720, 0x202020);
        writeSolid("data/system3/skillback.png", 480, 56, 0x282848);
        writeSolid("data/system2/cutinback.png", 2048, 200, 0xC06020);
        writeSolid("data/test/cutin.png", 400, 200, 0xD04860);
        writeSolid("data/transition/black.png", 1280, 720, 0x000000);
        writeSolid("data/transition/sideshadow.png", 2000, 720, 0x000000);
        platform::SetAsyncLoading(0);
        CChara::loadSharedImages();
        Zorel::loadDivSprites("data/test/actor.png", 8, 4, 2, 80, 80, cells.data());
        battle = std::make_unique<CBattle>(&war);
        battle->setBackgroundBase("base.png");
        battle->setBackground("floor.png");
        battle->cutinPictures[0] = Zorel::Sprite("data/test/cutin.png");
        battle->cutinPictures[1] = Zorel::Sprite("data/test/cutin.png");
        Zorel::Sprite icon("data/test/icon.png");
        for (int i = 0; i < fighterSlotCount; ++i) {
            units.push_back(std::make_unique<CChara>(0, 10, 3 + i, 5, i == 1 ? 1 : 0));
            CChara& unit = *units.back();
            unit.setHp(100);
            for (size_t c = 0; c < cells.size(); ++c) unit.battler->frames[c] = cells[c];
            unit.battler->showStateIcon(icon, 40);
            unit.battler->x = 200.0f + 180.0f * static_cast<float>(i);
            unit.battler->y = 480.0f;
            battle->fighters[static_cast<size_t>(i)] = &unit;
        }
        units[0]->battler->trailOn = true;
        battle->attackerIndex = 0;
        battle->sequenceFrames = 80;
        battle->totalFrames = 80;
        battle->cutinType = 4;
        battle->phase = static_cast<int>(ExchangePhase::Approach);
        battle->waitTimer = 120;
        battle->flashCount = 8;
        battle->shake.x = 12;
        battle->shake.y = -8;
        battle->skill = -1;
    }
    ~Scene() {
        battle.reset();
        units.clear();
    }

    void frame() {
        platform::SelectDrawTarget(platform::kBackBuffer);
        battle->draw();
        battle->drawOverlay();
    }

    // The units read the game variables through the war scene.
    LocalWarScene warMap;
    testsupport::ScopedWarScene installedWarMap{warMap};
    testsupport::QuietFightWar war;
    std::array<Zorel::Sprite, 8> cells;
    std::vector<std::unique_ptr<CChara>> units;
    std::unique_ptr<CBattle> battle;
};

void BM_FightBusiestFrameCpu(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.frame();
    scene.finish();
}
BENCHMARK(BM_FightBusiestFrameCpu)->Unit(benchmark::kMillisecond);

void BM_FightBusiestFrameWithGpu(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.frame();
        scene.finish();
    }
}
BENCHMARK(BM_FightBusiestFrameWithGpu)->Unit(benchmark::kMillisecond);

}  // namespace
