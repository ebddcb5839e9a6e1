// One hit of a fight: damage or healing, the reactions of both units'
// abilities, then the skill's own state entries and effect codes.
#include <algorithm>
#include <cmath>

#include "database/sound_effects.h"
#include "battle/skill.h"
#include "database/database.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "engine/angle.h"
#include "engine/random.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/party_stock.h"
#include "units/unit_codes.h"
#include "units/unit_effects.h"
#include "units/war_scene.h"

const std::array<const char*, 9> summonKeys = {"Doro",    "Atama", "Tori",    "Eye", "Hebi",
                                               "Koukaku", "Hito",  "Shooter", "Yoru"};

const std::array<int, 16> randomItemTable = {8001, 8002, 8004, 8006, 8009, 8010, 8011, 8012,
                                             8013, 8014, 8015, 0,    0,    0,    0,    0};

// The generator is built on the first call and then shared, so every caller draws from the same
// sequence and an extra draw anywhere shifts the later ones.
Zorel::RandomGen& skillRandom() {
    static Zorel::RandomGen generator;
    return generator;
}

namespace {

// x % of y, truncated, in double precision.
int percentOf(int x, int y) { return static_cast<int>(std::trunc(x * static_cast<double>(y) / 100.0)); }

// Side 1 stands against all other sides taken together: units of sides 2 and 3 are not opposed to
// each other.
bool opposed(const CChara& a, const CChara& b) { return (a.side == 1) != (b.side == 1); }

int abilityOf(const CChara& unit, Ability ability) { return unit.total(ability); }
bool active(const CChara& unit, State state) { return unit.lasts(state); }
int stateValueOf(const CChara& unit, State state) { return unit.valueOf(state); }
// Only the turns are cleared; the stored value stays in the entry. The state's number is used
// directly as the index into `states`.
void endState(CChara& unit, State state) { unit.states[static_cast<size_t>(numberOf(state))].turns = 0; }
// Callers that pass stateDefault leave that number to the state itself. `source` is set only where
// the attacker is to be recorded as the giver; the target's reactions in afterHit leave it null.
void give(CChara& unit, State state, int turns, int value, CChara* source = nullptr, bool ignoreGuards = false) {
    unit.addState(state, turns, value, {.source = source, .ignoreGuards = ignoreGuards});
}

// A unit without a battler plays its effect at 0, 0 instead of failing. The same point is passed
// for both coordinate pairs.
void startEffectAt(const CChara& unit, const char* name) {
    int x = unit.battler ? static_cast<int>(unit.battler->x) : 0;
    int y = unit.battler ? static_cast<int>(unit.battler->y) : 0;
    startUnitEffect(name, x, y, x, y);
}

}  // namespace

namespace {

// Gives the ability's state to `receiver` when the ability of `owner` is set.
struct AbilityState {
    Ability ability;
    State state;
};

// Any non-zero ability is enough to give its state; the ability's size is not used, as turns and
// value are both stateDefault. Damage is not looked at, so a normal attack that did 0 still gives
// these states.
void giveWeaponStates(CChara& a, CChara& t) {
    static constexpr AbilityState weaponStates[] = {
        {Ability::StateVenom, State::Venom},   {Ability::StateBurn, State::Burn},
        {Ability::StateSeal, State::Seal},     {Ability::StateTerror, State::Terror},
        {Ability::StateDizzy, State::Dizzy},   {Ability::StateStone, State::Stone},
        {Ability::StateFreeze, State::Freeze}, {Ability::StateFatalvenom, State::Fatalvenom},
    };
    for (const AbilityState& pair : weaponStates)
        if (abilityOf(a, pair.ability) != 0) give(t, pair.state, stateDefault, stateDefault, &a);
    // A close weapon is one whose own least range is 1; a state that lets a
    // bow strike next to its user does not make it one.
    if (itemData(a.weapon.itemId).minscope == 1) {
        static constexpr AbilityState closeStates[] = {
            {Ability::Only1StateVenom, State::Venom},   {Ability::Only1StateBurn, State::Burn},
            {Ability::Only1StateSeal, State::Seal},     {Ability::Only1StateTerror, State::Terror},
            {Ability::Only1StateDizzy, State::Dizzy},   {Ability::Only1StateStone, State::Stone},
            {Ability::Only1StateFreeze, State::Freeze},
        };
        // Guards are passed over only for the close states below, and not on a boss. The first
        // loop leaves them in force for every target.
        bool ignoreGuards = abilityOf(a, Ability::IgnoreStateGuardRemelon) != 0 && !t.boss;
        for (const AbilityState& pair : closeStates)
            if (abilityOf(a, pair.ability) != 0) give(t, pair.state, stateDefault, stateDefault, &a, ignoreGuards);
    }
}

// The normal attack's reactions, done or not done damage.
void normalAttackReactions(CChara& a, CChara& t, int dmg, bool critical) {
    giveWeaponStates(a, t);
    // The ability's value serves both as the test and as the strength of the state, a pattern used
    // throughout these functions: 0 means the unit lacks the ability.
    if (int n = abilityOf(a, Ability::StateDefDown)) give(t, State::DefDown, stateDefault, n, &a);
    // The attacker takes on the target's attribute. A target with attribute 0 has none to give, so
    // the attacker's present state is left alone.
    if (abilityOf(a, Ability::AbsorbAttri) != 0 && t.attribute() != 0)
        give(a, State::Attri, stateDefault, t.attribute());
    WarScene& scene = warScene();
    // Hits the four cells that share an edge with the target, not the target itself. The loss is n
    // percent of each unit's own maximum HP and does not depend on dmg.
    if (int n = abilityOf(a, Ability::NearGravityAttack)) {
        static constexpr int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (const auto& step : steps) {
            CChara* unit = scene.unitAtCell(t.tileX() + step[0], t.tileY() + step[1]);
            if (!unit || unit->hp <= 0 || !opposed(a, *unit) || abilityOf(*unit, Ability::NoGravity) != 0) continue;
            // The halving comes before the truncation: with a maximum of 250 HP and n = 25 the
            // loss is 62, or 31 (from 31.25) under SimbolBoss.
            double factor = active(*unit, State::SimbolBoss) ? 0.5 : 1.0;
            unit->takeDamage(static_cast<int>(std::trunc(unit->maxHp() * n / 100.0 * factor)), {.quiet = true});
        }
    }
    // The cells are worked out once for the three area effects below, but units are looked up
    // again each time, so one felled by an earlier effect is passed over by its hp check.
    std::vector<std::pair<int, int>> near = Zorel::diamondCells(t.tileX(), t.tileY(), 2);
    auto nearDamage = [&](int n) {
        for (auto [x, y] : near) {
            CChara* unit = scene.unitAtCell(x, y);
            if (unit && unit != &t && unit->hp > 0 && opposed(a, *unit))
                unit->takeDamage(percentOf(n, dmg), {.quiet = true});
        }
    };
    // A critical hit with both abilities strikes the neighbours twice. With dmg 80, CriNearDam 50
    // and NearDam 25 they take 40 and then 20.
    if (int n = abilityOf(a, Ability::CriNearDam); n != 0 && critical) nearDamage(n);
    if (int n = abilityOf(a, Ability::NearDam)) nearDamage(n);
    // Unlike nearDamage, this loop does not leave out `t`, so a surviving target is weakened too
    // if its own cell is in the list.
    if (int n = abilityOf(a, Ability::NearStateAllDown)) {
        for (auto [x, y] : near) {
            CChara* unit = scene.unitAtCell(x, y);
            if (unit && unit->hp > 0 && opposed(a, *unit)) give(*unit, State::AllDown, 3, n, &a);
        }
    }
    // The weapon is removed last because giveWeaponStates still has to read the least range of
    // a.weapon.
    if (abilityOf(a, Ability::NormalAttackBreak) != 0) a.removeWeapon(false);
}

// Each counter that applies deals its own share of dmg, one after another, so they add up: with
// dmg 150, a PhysicCounter of 20 and an AllCounter ability of 10 cost the attacker 30 and then 15.
// applyDamage calls this only for a living target and never for a counter or assist hit, which
// keeps counters from answering each other.
void retaliate(CChara& a, CChara& t, SkillKind kind, int skill, int dmg) {
    auto take = [&](int percent) {
        if (percent != 0) a.takeDamage(percentOf(percent, dmg), {.lethal = true});
    };
    // This counter pays only when the attacker stands on a tile the target cannot reach with its
    // own attack.
    if (int n = abilityOf(t, Ability::NoAttackCounter); n != 0 && !t.canReachTile(a.tileX(), a.tileY(), true, -1))
        take(n);
    if (kind == SkillKind::Attack) take(abilityOf(t, Ability::PhysicCounter));
    if (kind == SkillKind::Magic) take(abilityOf(t, Ability::MagicCounter));
    // The state and the ability of the same name are separate sources, and a unit that has both
    // answers with both.
    if (active(t, State::AllCounter)) take(stateValueOf(t, State::AllCounter));
    take(abilityOf(t, Ability::AllCounter));
    static constexpr std::pair<Ability, int> attributeCounters[] = {
        {Ability::FireCounter, 1},   {Ability::WaterCounter, 2}, {Ability::WindCounter, 3},
        {Ability::GroundCounter, 4}, {Ability::LightCounter, 6}, {Ability::DarkCounter, 7},
        {Ability::PoisonCounter, 5},
    };
    // Only the skill's attribute counts here. Attribute 0 matches no entry, so a skill without one
    // draws no attribute counter.
    int attribute = getSkillAttribute(skill);
    for (auto [name, value] : attributeCounters)
        if (attribute == value) take(abilityOf(t, name));
}

void playHitSound(const CChara& t, bool critical, bool quick) {
    if (quick) {
        skillSounds().playSe(numberOf(critical ? SoundEffect::Critical : SoundEffect::Hit));
        return;
    }
    // Called after the damage is taken, so a target that has just fallen makes no hurt voice here.
    if (t.hp <= 0) return;
    int maxHp = t.maxHp();
    // The ratio uses the HP left after the hit: 30 of 100 gives damage3, 50 gives damage2 and 70
    // gives damage1. A maximum of 0 counts as full health and avoids the division.
    float ratio = maxHp > 0 ? static_cast<float>(t.hp) / static_cast<float>(maxHp) : 1.0f;
    const char* category = ratio < 0.33f ? "damage3" : ratio < 0.66f ? "damage2" : "damage1";
    skillSounds().playVoice(t.voiceId(), category);
}

// Damage of an Attack or Magic hit.
void applyDamage(CChara& a, CChara& t, int skill, SkillKind kind, bool critical, bool counter, bool assistHit,
                 bool quick, bool followUp) {
    int dmg = a.calcDamage(skill, t, {.initiator = !counter, .critical = critical, .multiAttack = followUp});
    // Damage that reaches the limit is wiped out, not capped: with n = 100 a hit of 99 passes and
    // one of 100 becomes 0. The whole block below is then skipped, counters included, while
    // normalAttackReactions still runs.
    if (int n = abilityOf(t, Ability::NoOverDam); n > 0 && dmg >= n) dmg = 0;
    if (dmg > 0) {
        int guts = abilityOf(t, Ability::Guts);
        // Guts turns a fatal hit into one that leaves 1 HP, provided the target had at least that
        // percentage of its maximum. With Guts 50 and a maximum of 200, a hit of 150 at 100 HP is
        // cut to 99, but at 99 HP it kills. Requiring 2 HP keeps the reduced damage above 0.
        if (guts > 0 && t.hp >= guts * static_cast<double>(t.maxHp()) / 100.0 && t.hp >= 2 && dmg >= t.hp) {
            dmg = t.hp - 1;
            if (abilityOf(t, Ability::OnceGuts) != 0) {
                int onceGuts = numberOf(Ability::OnceGuts);
                // The count is held to slotsPerGroup so that the index stays inside the group's
                // slots. Every slot in group 3 that carries OnceGuts is marked as spent, not just
                // the first.
                int slots = std::min(t.awakeSlotCount(3), AwakeSlots::slotsPerGroup);
                for (int i = 0; i < slots; ++i) {
                    const std::vector<ItemEffect>& effects = t.awakeSlots.at(3, i).effects;
                    if (std::any_of(effects.begin(), effects.end(),
                                    [onceGuts](const ItemEffect& e) { return e.code == onceGuts; }))
                        t.slotUsedUp[3][static_cast<size_t>(i)] = true;
                }
            }
        }
        // The HP is kept from before the damage because the absorbing below may not exceed what
        // the target really had: with 40 HP left, dmg 100 and AbsorbHP 50, the attacker regains
        // 20, not 50.
        int prev = t.hp;
        t.takeDamage(dmg, {.lethal = true});
        playHitSound(t, critical, quick);
        if (skill == -1) {
            // The recoil is a share of the full dmg, even the part beyond the target's remaining
            // HP, unlike the two absorptions that follow.
            if (int n = abilityOf(a, Ability::ReturnDamage)) a.takeDamage(percentOf(n, dmg));
            if (int n = abilityOf(a, Ability::AbsorbHP)) a.heal(percentOf(n, std::min(prev, dmg)));
            if (active(a, State::Absorb)) a.heal(percentOf(stateValueOf(a, State::Absorb), std::min(prev, dmg)));
        }
        if (abilityOf(a, Ability::MaxHPDecDamage) != 0 || skillHasEffect(skill, EffectCode::MHPDam))
            give(t, State::MaxHPDec, stateDefault, dmg);
        if (int n = abilityOf(t, Ability::DecRevPhysicMPExt); n != 0 && kind == SkillKind::Attack)
            t.spendMp(percentOf(n, dmg));
        // Only a hit from the target's own side pays this, and n is a plain amount of MP, not a
        // percentage.
        if (int n = abilityOf(t, Ability::FriendSelfDamMyMPHeal); n != 0 && t.side == a.side) t.changeMp(n);
        // Finishes off a target left at or below n percent of its maximum: with a maximum of 300
        // and n = 10, at 30 HP or fewer. It stands before the counter check so that a target
        // felled this way does not strike back.
        if (int n = abilityOf(a, Ability::KillLeastHP);
            n != 0 && t.hp > 0 && t.hp <= n * static_cast<double>(t.maxHp()) / 100.0)
            t.setHp(0);
        if (t.hp > 0 && !assistHit && !counter && abilityOf(a, Ability::NoCounter) == 0)
            retaliate(a, t, kind, skill, dmg);
        // Given after takeDamage, so it cannot soften the hit that brought it about.
        if (int n = abilityOf(t, Ability::DamNoDamState)) give(t, State::RevDamDown, 1, n);
    }
    // calcDamage may give a negative number; the reactions get 0 instead, so the area damage
    // cannot turn into a negative amount.
    if (skill == -1) normalAttackReactions(a, t, std::max(dmg, 0), critical);
}

// Abilities of both units after an Attack, Magic or Heal hit.
void afterHit(CChara& a, CChara& t, int skill, bool critical, bool counter, bool quick) {
    if (skillHasEffect(skill, EffectCode::AbsorbAttri) && t.attribute() != 0)
        give(a, State::Attri, stateDefault, t.attribute());
    static constexpr AbilityState debuffs[] = {
        {Ability::StateAllDown, State::AllDown},   {Ability::StateAtkDown, State::AtkDown},
        {Ability::StateDefDown, State::DefDown},   {Ability::StateMatkDown, State::MatkDown},
        {Ability::StateMdefDown, State::MdefDown}, {Ability::StateLukDown, State::LukDown},
        {Ability::StateLinkDown, State::LinkDown},
    };
    for (const AbilityState& pair : debuffs)
        if (int n = abilityOf(a, pair.ability)) give(t, pair.state, 3, n, &a);
    // The weakening grows with each hit: a present value of 10 and n = 5 give 15. Without a
    // positive value it starts at n.
    if (int n = abilityOf(a, Ability::MyStateAllDownEvery)) {
        int current = stateValueOf(a, State::AllDown);
        give(a, State::AllDown, stateDefault, current > 0 ? n + current : n);
    }
    if (critical) {
        // The effect plays even when the unit's protection kept the item.
        if (abilityOf(a, Ability::CriBreakWeapon) != 0) {
            t.removeWeapon(false);
            if (!quick) startEffectAt(t, "Crash");
        }
        if (abilityOf(a, Ability::CriBreakArmor) != 0) {
            t.removeArmor();
            if (!quick) startEffectAt(t, "Crash");
        }
    }
    // This state and the two after it are given again with the old value plus n, so they build up
    // hit by hit: 20 with n = 10 becomes 30.
    if (int n = abilityOf(a, Ability::StateDamUpEvery))
        give(a, State::DamUp, stateDefault, stateValueOf(a, State::DamUp) + n);
    if (int n = abilityOf(t, Ability::RevStateDamUpEvery))
        give(t, State::DamUp, stateDefault, stateValueOf(t, State::DamUp) + n);
    if (int n = abilityOf(t, Ability::RevStateRevDamUpEvery))
        give(t, State::RevDamUp, stateDefault, stateValueOf(t, State::RevDamUp) + n);
    // A target that has fallen, or an attacker with NoCurse, rules out everything in this block,
    // including RevEP, which acts on the target itself.
    if (t.hp > 0 && abilityOf(a, Ability::NoCurse) == 0) {
        static constexpr AbilityState curses[] = {
            {Ability::RevVenom, State::Venom},   {Ability::RevBurn, State::Burn},   {Ability::RevDizzy, State::Dizzy},
            {Ability::RevTerror, State::Terror}, {Ability::RevStone, State::Stone}, {Ability::RevFreeze, State::Freeze},
            {Ability::RevSeal, State::Seal},
        };
        for (const AbilityState& pair : curses)
            if (abilityOf(t, pair.ability) != 0) give(a, pair.state, stateDefault, stateDefault);
        if (int n = abilityOf(t, Ability::RevEP)) t.addEmotion(n);
        // RevDecHP and RevDecMP are plain amounts, not shares of the damage as in retaliate.
        if (int n = abilityOf(t, Ability::RevDecHP)) a.takeDamage(n);
        if (int n = abilityOf(t, Ability::RevDecMP)) a.spendMp(n);
        static constexpr AbilityState revDebuffs[] = {
            {Ability::RevStateAtkDown, State::AtkDown},   {Ability::RevStateDefDown, State::DefDown},
            {Ability::RevStateMatkDown, State::MatkDown}, {Ability::RevStateMdefDown, State::MdefDown},
            {Ability::RevStateLukDown, State::LukDown},   {Ability::RevStateLinkDown, State::LinkDown},
            {Ability::RevStateAllDown, State::AllDown},
        };
        for (const AbilityState& pair : revDebuffs)
            if (int n = abilityOf(t, pair.ability)) give(a, pair.state, stateDefault, n);
    }
    // From here on the target need not have survived, as these lines stand outside the block
    // above.
    if (int n = abilityOf(a, Ability::DecEPAttack)) t.addEmotion(-n);
    if (int n = abilityOf(a, Ability::DecMPAttack)) t.spendMp(n);
    if (abilityOf(a, Ability::NearGravityState) != 0) give(t, State::NextTurnNearGravity, stateDefault, 0);
    if (int n = abilityOf(a, Ability::FireAttackStateDefDown)) {
        int attribute = getSkillAttribute(skill);
        // A skill without an attribute borrows the attacker's own. AttackAttriFire counts as fire
        // whatever the result; otherwise only attribute 1 does, the number FireCounter answers to.
        if (attribute == 0) attribute = a.attribute();
        if (abilityOf(a, Ability::AttackAttriFire) != 0 || attribute == 1) give(t, State::DefDown, stateDefault, n);
    }
    // The states that last for one hit end only now, after applyDamage has run, so they are still
    // in place during calcDamage.
    if (t.stateTurns(numberOf(State::RevDamExtOnceDown)) > 0) {
        endState(t, State::RevDamExtOnceDown);
        if (!quick) startEffectAt(t, "Kirie");
    }
    if (t.stateTurns(numberOf(State::RevDamExtOnce)) > 0) endState(t, State::RevDamExtOnce);
    // Comes last so that the attacker's other abilities have already acted. A counter hit does not
    // set it off.
    if (abilityOf(a, Ability::Surcide) != 0 && !counter) a.takeDamage(9999, {.lethal = true});
}

}  // namespace

void applySkillEffects(CChara& a, CChara& t, int skill, int result, bool quick);

// Returns the HP the target lost, counted from before the hit until after afterHit, so a heal is
// negative: from 100 to 150 HP gives -50. A support skill gives 0, and so does a null attacker or
// target, in which case nothing is done.
int CSkill::resolveHit(CChara* attacker, CChara* target, int skill, HitCase hitCase) {
    // The names bind by position, so changing the order of HitCase's fields would silently swap
    // these flags.
    const auto [critical, counter, assistHit, quick, followUp] = hitCase;
    if (!attacker || !target) return 0;
    CChara& a = *attacker;
    CChara& t = *target;
    SkillKind kind = skillKindOf(skill);
    int result = 0;
    if (kind == SkillKind::Heal) {
        int amount = a.healAmount(skill, t);
        int before = t.hp;
        t.heal(amount, {.force = skillHasEffect(skill, EffectCode::ForceHeal)});
        // The share is taken from the computed amount, not from the HP the target really regained.
        if (int n = abilityOf(a, Ability::ReturnHeal)) a.heal(percentOf(n, amount));
        afterHit(a, t, skill, critical, counter, quick);
        result = before - t.hp;
    } else if (kind == SkillKind::Attack || kind == SkillKind::Magic) {
        warScene().setLastFightSkill(skill);
        int before = t.hp;
        ++a.hitCount;
        applyDamage(a, t, skill, kind, critical, counter, assistHit, quick, followUp);
        afterHit(a, t, skill, critical, counter, quick);
        result = before - t.hp;
    }
    if (kind == SkillKind::Attack || kind == SkillKind::Magic) {
        // Spent only after the damage has been worked out, so it holds for this hit and is gone
        // for the next.
        if (a.stateTurns(numberOf(State::DamExtOnce)) > 0) endState(a, State::DamExtOnce);
    } else if (kind == SkillKind::Heal || kind == SkillKind::Support) {
        static constexpr AbilityState supports[] = {
            {Ability::SupportAtk, State::AtkUp},   {Ability::SupportDef, State::DefUp},
            {Ability::SupportMatk, State::MatkUp}, {Ability::SupportMdef, State::MdefUp},
            {Ability::SupportLuk, State::LukUp},   {Ability::SupportLink, State::LinkUp},
        };
        // These go to the user of the skill, not to its target, and are given for 1 turn.
        for (const AbilityState& pair : supports)
            if (int n = abilityOf(a, pair.ability)) give(a, pair.state, 1, n);
    }
    if (skillHasEffect(skill, EffectCode::Key)) {
        if (int n = abilityOf(a, Ability::KeySkillStateAllUp)) give(a, State::AllUp, 3, n);
        if (int n = abilityOf(a, Ability::KeySkillStateDefDown)) give(t, State::DefDown, stateDefault, n);
        // MoveUp goes to the target, while AllUp above goes to the attacker.
        if (int n = abilityOf(a, Ability::KeySkillStateMoveUp)) give(t, State::MoveUp, stateDefault, n);
    }
    // Runs for every skill kind, after the abilities have acted, and is handed the HP change
    // because t.hp no longer shows it.
    applySkillEffects(a, t, skill, result, quick);
    return result;
}
