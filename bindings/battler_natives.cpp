/*
 * Passes script calls on to the running fight and turns the values into the types each side
 * expects: whole positions become floats, an easing name becomes a function, and a float position
 * comes back as an int. The fight is looked up again on every call and never kept, so a fight that
 * ends between two calls is not reached through an old pointer. Calls that name an actor go
 * through fightWithActor first; the strike queries and Flash need only a fight.
 * registerBattlerGroup binds the functions to their script names.
 */
#include "bindings/battler_natives.h"

#include "bindings/native_binding.h"
#include "script/values/variable_array.h"

namespace {

// Null until setBattlerFightLookup is called; battlerFight then returns null and the natives do
// nothing or return 0.
BattlerFightLookup fightLookup = nullptr;
const Zorel::EasingTable easingTable;

// The fight when the slot holds an actor, else null.
BattlerNativeFight* fightWithActor(int slot) {
    BattlerNativeFight* fight = battlerFight();
    // The order matters: hasActor takes only slots 0 to 4, so the range is tested before it is
    // asked.
    if (!fight || slot < 0 || slot > 4 || !fight->hasActor(slot)) return nullptr;
    return fight;
}

// Towards zero, held inside the int range (NaN reads 0).
int towardZero(float value) {
    // NaN is the one value that does not equal itself.
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31, where floats lie 128 apart. Converting anything
    // from 2^31 up to int would be undefined.
    if (value >= 2147483520.0f) return 2147483520;
    // Written as a difference because 2147483648 does not fit an int, so its negative cannot be
    // written as an int literal.
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return int(value);
}

}  // namespace

void setBattlerFightLookup(BattlerFightLookup lookup) { fightLookup = lookup; }

BattlerNativeFight* battlerFight() { return fightLookup ? fightLookup() : nullptr; }

namespace Zorel::natives {

// Does nothing, but stays registered so that scripts can call it by name; the same goes for
// RegisterMotion.
void LoadGraphic(Zorel::String) {}

void RegisterMotion(int, int, int, int, int) {}

void SetPos(int slot, int x, int y) {
    if (BattlerNativeFight* fight = fightWithActor(slot)) fight->setActorPosition(slot, float(x), float(y));
}

void AddMove(int slot, Zorel::String moves, int frames, Zorel::String easing) {
    if (BattlerNativeFight* fight = fightWithActor(slot)) fight->addActorMove(slot, moves, frames, easingTable[easing]);
}

int GetX(int slot) {
    BattlerNativeFight* fight = fightWithActor(slot);
    return fight ? towardZero(fight->actorX(slot)) : 0;
}

void SetMotion(int slot, int image) {
    if (BattlerNativeFight* fight = fightWithActor(slot)) fight->setActorMotion(slot, image);
}

void SetReverse(int slot, int flag) {
    if (BattlerNativeFight* fight = fightWithActor(slot)) fight->setActorMirrored(slot, flag != 0);
}

void PlayBattlerAttackVoice(int slot, int kind) {
    // Only kind 1 picks "critical"; any other number, 0 included, plays "attack".
    if (BattlerNativeFight* fight = fightWithActor(slot))
        fight->playActorVoice(slot, kind == 1 ? "critical" : "attack");
}

// The argument is ignored: the answer is about the strike of the running fight, not about one
// slot.
int IsUseSkill(int) {
    BattlerNativeFight* fight = battlerFight();
    return fight && fight->isSkillStrike() ? 1 : 0;
}

int IsLongWeapon(int) {
    BattlerNativeFight* fight = battlerFight();
    return fight && fight->isLongWeaponStrike() ? 1 : 0;
}

int IsCouplingPlayer() {
    BattlerNativeFight* fight = battlerFight();
    return fight && fight->isCouplingPlayer() ? 1 : 0;
}

void Flash() {
    if (BattlerNativeFight* fight = battlerFight()) fight->flash();
}

}  // namespace Zorel::natives

namespace {

using PSL::makeTuple;
using PSL::variable;
namespace n = Zorel::natives;

// The native's result and parameter types are deduced from the function pointer, so a row names
// only the function.
template <class R, class... Params>
void define(const variable& global, const char* name, R (*native)(Params...), const variable& defaults) {
    PSL::defineNative(global, variable::string(name), native, defaults);
}

}  // namespace

void registerBattlerGroup(const PSL::variable& g) {
    define(g, "LoadGraphic", n::LoadGraphic, variable(""));
    define(g, "RegisterMotion", n::RegisterMotion, makeTuple(0, 0, 0, 0, 0));
    define(g, "SetPos", n::SetPos, makeTuple(0, 0, 0));
    // The tuple follows AddMove's parameters: slot 0, no moves, 0 frames, an empty easing name.
    define(g, "AddMove", n::AddMove, makeTuple(0, "", 0, ""));
    define(g, "GetX", n::GetX, variable(0));
    define(g, "SetMotion", n::SetMotion, makeTuple(0, 0, 0));
    define(g, "SetReverse", n::SetReverse, makeTuple(0, false, 0));
    define(g, "PlayBattlerAttackVoice", n::PlayBattlerAttackVoice, makeTuple(0, 0, 0));
    define(g, "IsUseSkill", n::IsUseSkill, variable(0));
    define(g, "IsLongWeapon", n::IsLongWeapon, variable(0));
    define(g, "IsCouplingPlayer", n::IsCouplingPlayer, variable());
    define(g, "Flash", n::Flash, variable());
}
