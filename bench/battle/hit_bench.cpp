// One hit of a fight as the quick (skipped) fight resolves it: the damage,
// both units' reactions and the skill's effects, over a stage of 60 units.
#include <benchmark/benchmark.h>

#include <memory>

#include "battle/skill.h"
#include "database/items.h"
#include "tests/support/unit_field.h"
#include "units/chara.h"
#include "units/chara_data.h"

namespace {

struct QuietSounds : SkillSounds {
    void playSe(int) override {}
    void playVoice(int, const Zorel::String&) override {}
};

// The shared field in the quick fight's mode, with the skills' sounds silenced.
struct Field : testsupport::UnitField {
    QuietSounds sounds;

    explicit Field(int unitCount) : UnitField(unitCount) {
        scene.skipMode = true;
        setSkillSounds(&sounds);
    }
    ~Field() { setSkillSounds(nullptr); }
};

void BM_ResolveWeaponHit60Units(benchmark::State& state) {
    Field field(60);
    CChara& attacker = *field.units[1];
    CChara& target = *field.units[0];
    for (auto _ : state) {
        target.setHp(target.maxHp());
        benchmark::DoNotOptimize(CSkill::resolveHit(&attacker, &target, -1, {.quick = true}));
    }
}
BENCHMARK(BM_ResolveWeaponHit60Units);

}  // namespace
