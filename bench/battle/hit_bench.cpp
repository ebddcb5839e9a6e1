// One hit of a fight as the quick (skipped) fight resolves it: the damage,
// both units' reactions and the skill's effects, over a stage of 60 units.
#include <benchmark/benchmark.h>

#include <memory>

#include "battle/skill.h"
#include "database/items.h"
#include "tests/support/local_war_scene.h"
#include "units/chara.h"
#include "units/chara_data.h"

namespace {

constexpr int benchChara = 4300;
constexpr int benchWeapon = 7300;

struct QuietSounds : SkillSounds {
    void playSe(int) override {}
    void playVoice(int, const Zorel::String&) override {}
};

struct Field {
    LocalWarScene scene;
    QuietSounds sounds;
    std::vector<std::unique_ptr<CChara>> units;

    explicit Field(int unitCount) {
        CharaData& data = getCharaData(benchChara);
        data = CharaData();
        data.hp = {100, 0, 0};
        data.move = 8;
        for (StatGrowth* g : {&data.mp, &data.atk, &data.def, &data.matk, &data.mdef, &data.luk, &data.link})
            *g = {20, 0, 0};
        ItemData& weapon = itemData(benchWeapon);
        weapon.minscope = 1;
        weapon.maxscope = 3;
        weapon.value = 10;
        for (int x = 0; x < WarGrid::size; ++x)
            for (int y = 0; y < WarGrid::size; ++y) scene.grid.setTile(x, y, 1);
        scene.skipMode = true;
        setWarScene(&scene);
        setSkillSounds(&sounds);
        for (int i = 0; i < unitCount; ++i) {
            int side = i % 3 == 0 ? 1 : 0;
            units.push_back(std::make_unique<CChara>(benchChara, 10, 4 + (i * 7) % 40, 4 + (i * 13) % 40, side));
            units.back()->weapon = ItemObject(benchWeapon, 0, 0, 0, 0, false);
            scene.units.push_back(units.back().get());
        }
    }
    ~Field() {
        setSkillSounds(nullptr);
        setWarScene(nullptr);
    }
};

void BM_ResolveWeaponHit60Units(benchmark::State& state) {
    Field field(60);
    CChara& attacker = *field.units[1];
    CChara& target = *field.units[0];
    for (auto _ : state) {
        target.setHp(target.maxHp());
        benchmark::DoNotOptimize(CSkill::resolveHit(&attacker, &target, -1, false, false, false, true, false));
    }
}
BENCHMARK(BM_ResolveWeaponHit60Units);

}  // namespace
