// One hit of a fight: damage or healing, the reactions of both units'
// abilities, then the skill's own state entries and effect codes.
#include <algorithm>
#include <cmath>

#include "battle/skill.h"
#include "database/database.h"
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

Zorel::RandomGen& skillRandom() {
    static Zorel::RandomGen generator;
    return generator;
}

namespace {

using UnitCodes::ability;
using UnitCodes::effect;
using UnitCodes::state;

constexpr int kindAttack = 0;
constexpr int kindMagic = 1;
constexpr int kindHeal = 2;
constexpr int kindSupport = 3;

// x % of y, truncated, in double precision.
int percentOf(int x, int y) { return static_cast<int>(std::trunc(x * static_cast<double>(y) / 100.0)); }

bool opposed(const CChara& a, const CChara& b) { return (a.side == 1) != (b.side == 1); }

int abilityOf(const CChara& unit, const char* name) { return unit.abilityValue(ability(name)); }
bool active(const CChara& unit, const char* name) { return unit.stateTurns(state(name)) != 0; }
int stateValueOf(const CChara& unit, const char* name) { return unit.stateValue(state(name)); }
void endState(CChara& unit, const char* name) {
    int id = state(name);
    if (id >= 0 && id < stateSlotCount) unit.states[static_cast<size_t>(id)].turns = 0;
}
void give(CChara& unit, const char* name, int turns, int value, CChara* source = nullptr, bool ignoreGuards = false) {
    unit.addState(state(name), turns, value, source, ignoreGuards, false);
}

void startEffectAt(const CChara& unit, const char* name) {
    int x = unit.battler ? static_cast<int>(unit.battler->x) : 0;
    int y = unit.battler ? static_cast<int>(unit.battler->y) : 0;
    startUnitEffect(name, x, y, x, y);
}

}  // namespace

namespace {

// Gives the ability's state to `receiver` when the ability of `owner` is set.
struct AbilityState {
    const char* ability;
    const char* state;
};

void giveWeaponStates(CChara& a, CChara& t) {
    static constexpr AbilityState weaponStates[] = {
        {"StateVenom", "Venom"}, {"StateBurn", "Burn"},   {"StateSeal", "Seal"},     {"StateTerror", "Terror"},
        {"StateDizzy", "Dizzy"}, {"StateStone", "Stone"}, {"StateFreeze", "Freeze"}, {"StateFatalvenom", "Fatalvenom"},
    };
    for (const AbilityState& pair : weaponStates)
        if (abilityOf(a, pair.ability) != 0) give(t, pair.state, stateDefault, stateDefault, &a);
    if (a.weaponMinRange() == 1) {
        static constexpr AbilityState closeStates[] = {
            {"Only1StateVenom", "Venom"},   {"Only1StateBurn", "Burn"},   {"Only1StateSeal", "Seal"},
            {"Only1StateTerror", "Terror"}, {"Only1StateDizzy", "Dizzy"}, {"Only1StateStone", "Stone"},
            {"Only1StateFreeze", "Freeze"},
        };
        bool ignoreGuards = abilityOf(a, "IgnoreStateGuardRemelon") != 0 && !t.boss;
        for (const AbilityState& pair : closeStates)
            if (abilityOf(a, pair.ability) != 0) give(t, pair.state, stateDefault, stateDefault, &a, ignoreGuards);
    }
}

// The normal attack's reactions, done or not done damage.
void normalAttackReactions(CChara& a, CChara& t, int dmg, bool critical) {
    giveWeaponStates(a, t);
    if (int n = abilityOf(a, "StateDefDown")) give(t, "DefDown", stateDefault, n, &a);
    if (abilityOf(a, "AbsorbAttri") != 0 && t.attribute() != 0) give(a, "Attri", stateDefault, t.attribute());
    WarScene& scene = warScene();
    if (int n = abilityOf(a, "NearGravityAttack")) {
        static constexpr int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (const auto& step : steps) {
            CChara* unit = scene.unitAtCell(t.tileX() + step[0], t.tileY() + step[1]);
            if (!unit || unit->hp <= 0 || !opposed(a, *unit) || abilityOf(*unit, "NoGravity") != 0) continue;
            double factor = active(*unit, "SimbolBoss") ? 0.5 : 1.0;
            unit->takeDamage(static_cast<int>(std::trunc(unit->maxHp() * n / 100.0 * factor)), false, true);
        }
    }
    std::vector<std::pair<int, int>> near = Zorel::diamondCells(t.tileX(), t.tileY(), 2);
    auto nearDamage = [&](int n) {
        for (auto [x, y] : near) {
            CChara* unit = scene.unitAtCell(x, y);
            if (unit && unit != &t && unit->hp > 0 && opposed(a, *unit))
                unit->takeDamage(percentOf(n, dmg), false, true);
        }
    };
    if (int n = abilityOf(a, "CriNearDam"); n != 0 && critical) nearDamage(n);
    if (int n = abilityOf(a, "NearDam")) nearDamage(n);
    if (int n = abilityOf(a, "NearStateAllDown")) {
        for (auto [x, y] : near) {
            CChara* unit = scene.unitAtCell(x, y);
            if (unit && unit->hp > 0 && opposed(a, *unit)) give(*unit, "AllDown", 3, n, &a);
        }
    }
    if (abilityOf(a, "NormalAttackBreak") != 0) a.removeWeapon(false);
}

void retaliate(CChara& a, CChara& t, int kind, int skill, int dmg) {
    auto take = [&](int percent) {
        if (percent != 0) a.takeDamage(percentOf(percent, dmg), true, false);
    };
    if (int n = abilityOf(t, "NoAttackCounter"); n != 0 && !t.canReachTile(a.tileX(), a.tileY(), true, -1)) take(n);
    if (kind == kindAttack) take(abilityOf(t, "PhysicCounter"));
    if (kind == kindMagic) take(abilityOf(t, "MagicCounter"));
    if (active(t, "AllCounter")) take(stateValueOf(t, "AllCounter"));
    take(abilityOf(t, "AllCounter"));
    static constexpr std::pair<const char*, int> attributeCounters[] = {
        {"FireCounter", 1},  {"WaterCounter", 2}, {"WindCounter", 3},   {"GroundCounter", 4},
        {"LightCounter", 6}, {"DarkCounter", 7},  {"PoisonCounter", 5},
    };
    int attribute = getSkillAttribute(skill);
    for (auto [name, value] : attributeCounters)
        if (attribute == value) take(abilityOf(t, name));
}

void playHitSound(const CChara& t, bool critical, bool quick) {
    if (quick) {
        skillSounds().playSe(critical ? 15 : 1);
        return;
    }
    if (t.hp <= 0) return;
    int maxHp = t.maxHp();
    float ratio = maxHp > 0 ? static_cast<float>(t.hp) / static_cast<float>(maxHp) : 1.0f;
    const char* category = ratio < 0.33f ? "damage3" : ratio < 0.66f ? "damage2" : "damage1";
    skillSounds().playVoice(t.voiceId(), category);
}

// Damage of an Attack or Magic hit.
void applyDamage(CChara& a, CChara& t, int skill, int kind, bool critical, bool counter, bool assistHit, bool quick,
                 bool followUp) {
    int dmg = a.calcDamage(skill, t, !counter, critical, followUp);
    if (int n = abilityOf(t, "NoOverDam"); n > 0 && dmg >= n) dmg = 0;
    if (dmg > 0) {
        int guts = abilityOf(t, "Guts");
        if (guts > 0 && t.hp >= guts * static_cast<double>(t.maxHp()) / 100.0 && t.hp >= 2 && dmg >= t.hp) {
            dmg = t.hp - 1;
            if (abilityOf(t, "OnceGuts") != 0) {
                int onceGuts = ability("OnceGuts");
                int slots = std::min(t.awakeSlotCount(3), AwakeSlots::slotsPerGroup);
                for (int i = 0; i < slots; ++i) {
                    const std::vector<ItemEffect>& effects = t.awakeSlots.at(3, i).effects;
                    if (std::any_of(effects.begin(), effects.end(),
                                    [onceGuts](const ItemEffect& e) { return e.code == onceGuts; }))
                        t.slotUsedUp[3][static_cast<size_t>(i)] = true;
                }
            }
        }
        int prev = t.hp;
        t.takeDamage(dmg, true, false);
        playHitSound(t, critical, quick);
        if (skill == -1) {
            if (int n = abilityOf(a, "ReturnDamage")) a.takeDamage(percentOf(n, dmg), false, false);
            if (int n = abilityOf(a, "AbsorbHP")) a.heal(percentOf(n, std::min(prev, dmg)), nullptr, false, false);
            if (active(a, "Absorb"))
                a.heal(percentOf(stateValueOf(a, "Absorb"), std::min(prev, dmg)), nullptr, false, false);
        }
        if (abilityOf(a, "MaxHPDecDamage") != 0 || skillHasEffect(skill, effect("MHPDam")))
            give(t, "MaxHPDec", stateDefault, dmg);
        if (int n = abilityOf(t, "DecRevPhysicMPExt"); n != 0 && kind == kindAttack) t.spendMp(percentOf(n, dmg));
        if (int n = abilityOf(t, "FriendSelfDamMyMPHeal"); n != 0 && t.side == a.side) t.changeMp(n);
        if (int n = abilityOf(a, "KillLeastHP");
            n != 0 && t.hp > 0 && t.hp <= n * static_cast<double>(t.maxHp()) / 100.0)
            t.setHp(0);
        if (t.hp > 0 && !assistHit && !counter && abilityOf(a, "NoCounter") == 0) retaliate(a, t, kind, skill, dmg);
        if (int n = abilityOf(t, "DamNoDamState")) give(t, "RevDamDown", 1, n);
    }
    if (skill == -1) normalAttackReactions(a, t, std::max(dmg, 0), critical);
}

// Abilities of both units after an Attack, Magic or Heal hit.
void afterHit(CChara& a, CChara& t, int skill, bool critical, bool counter, bool quick) {
    if (skillHasEffect(skill, effect("AbsorbAttri")) && t.attribute() != 0)
        give(a, "Attri", stateDefault, t.attribute());
    static constexpr AbilityState debuffs[] = {
        {"StateAllDown", "AllDown"},   {"StateAtkDown", "AtkDown"},   {"StateDefDown", "DefDown"},
        {"StateMatkDown", "MatkDown"}, {"StateMdefDown", "MdefDown"}, {"StateLukDown", "LukDown"},
        {"StateLinkDown", "LinkDown"},
    };
    for (const AbilityState& pair : debuffs)
        if (int n = abilityOf(a, pair.ability)) give(t, pair.state, 3, n, &a);
    if (int n = abilityOf(a, "MyStateAllDownEvery")) {
        int current = stateValueOf(a, "AllDown");
        give(a, "AllDown", stateDefault, current > 0 ? n + current : n);
    }
    if (critical) {
        // The effect plays even when the unit's protection kept the item.
        if (abilityOf(a, "CriBreakWeapon") != 0) {
            t.removeWeapon(false);
            if (!quick) startEffectAt(t, "Crash");
        }
        if (abilityOf(a, "CriBreakArmor") != 0) {
            t.removeArmor();
            if (!quick) startEffectAt(t, "Crash");
        }
    }
    if (int n = abilityOf(a, "StateDamUpEvery")) give(a, "DamUp", stateDefault, stateValueOf(a, "DamUp") + n);
    if (int n = abilityOf(t, "RevStateDamUpEvery")) give(t, "DamUp", stateDefault, stateValueOf(t, "DamUp") + n);
    if (int n = abilityOf(t, "RevStateRevDamUpEvery"))
        give(t, "RevDamUp", stateDefault, stateValueOf(t, "RevDamUp") + n);
    if (t.hp > 0 && abilityOf(a, "NoCurse") == 0) {
        static constexpr AbilityState curses[] = {
            {"RevVenom", "Venom"}, {"RevBurn", "Burn"},     {"RevDizzy", "Dizzy"}, {"RevTerror", "Terror"},
            {"RevStone", "Stone"}, {"RevFreeze", "Freeze"}, {"RevSeal", "Seal"},
        };
        for (const AbilityState& pair : curses)
            if (abilityOf(t, pair.ability) != 0) give(a, pair.state, stateDefault, stateDefault);
        if (int n = abilityOf(t, "RevEP")) t.addEmotion(n);
        if (int n = abilityOf(t, "RevDecHP")) a.takeDamage(n, false, false);
        if (int n = abilityOf(t, "RevDecMP")) a.spendMp(n);
        static constexpr AbilityState revDebuffs[] = {
            {"RevStateAtkDown", "AtkDown"},   {"RevStateDefDown", "DefDown"}, {"RevStateMatkDown", "MatkDown"},
            {"RevStateMdefDown", "MdefDown"}, {"RevStateLukDown", "LukDown"}, {"RevStateLinkDown", "LinkDown"},
            {"RevStateAllDown", "AllDown"},
        };
        for (const AbilityState& pair : revDebuffs)
            if (int n = abilityOf(t, pair.ability)) give(a, pair.state, stateDefault, n);
    }
    if (int n = abilityOf(a, "DecEPAttack")) t.addEmotion(-n);
    if (int n = abilityOf(a, "DecMPAttack")) t.spendMp(n);
    if (abilityOf(a, "NearGravityState") != 0) give(t, "NextTurnNearGravity", stateDefault, 0);
    if (int n = abilityOf(a, "FireAttackStateDefDown")) {
        int attribute = getSkillAttribute(skill);
        if (attribute == 0) attribute = a.attribute();
        if (abilityOf(a, "AttackAttriFire") != 0 || attribute == 1) give(t, "DefDown", stateDefault, n);
    }
    if (t.stateTurns(state("RevDamExtOnceDown")) > 0) {
        endState(t, "RevDamExtOnceDown");
        if (!quick) startEffectAt(t, "Kirie");
    }
    if (t.stateTurns(state("RevDamExtOnce")) > 0) endState(t, "RevDamExtOnce");
    if (abilityOf(a, "Surcide") != 0 && !counter) a.takeDamage(9999, true, false);
}

}  // namespace

void applySkillEffects(CChara& a, CChara& t, int skill, int result, bool quick);

int CSkill::resolveHit(CChara* attacker, CChara* target, int skill, bool critical, bool counter, bool assistHit,
                       bool quick, bool followUp) {
    if (!attacker || !target) return 0;
    CChara& a = *attacker;
    CChara& t = *target;
    int kind = getSkillType(skill);
    int result = 0;
    if (kind == kindHeal) {
        int amount = a.healAmount(skill, t);
        int before = t.hp;
        t.heal(amount, nullptr, false, skillHasEffect(skill, effect("ForceHeal")));
        if (int n = abilityOf(a, "ReturnHeal")) a.heal(percentOf(n, amount), nullptr, false, false);
        afterHit(a, t, skill, critical, counter, quick);
        result = before - t.hp;
    } else if (kind == kindAttack || kind == kindMagic) {
        warScene().setLastFightSkill(skill);
        int before = t.hp;
        ++a.hitCount;
        applyDamage(a, t, skill, kind, critical, counter, assistHit, quick, followUp);
        afterHit(a, t, skill, critical, counter, quick);
        result = before - t.hp;
    }
    if (kind == kindAttack || kind == kindMagic) {
        if (a.stateTurns(state("DamExtOnce")) > 0) endState(a, "DamExtOnce");
    } else if (kind == kindHeal || kind == kindSupport) {
        static constexpr AbilityState supports[] = {
            {"SupportAtk", "AtkUp"},   {"SupportDef", "DefUp"}, {"SupportMatk", "MatkUp"},
            {"SupportMdef", "MdefUp"}, {"SupportLuk", "LukUp"}, {"SupportLink", "LinkUp"},
        };
        for (const AbilityState& pair : supports)
            if (int n = abilityOf(a, pair.ability)) give(a, pair.state, 1, n);
    }
    if (skillHasEffect(skill, effect("Key"))) {
        if (int n = abilityOf(a, "KeySkillStateAllUp")) give(a, "AllUp", 3, n);
        if (int n = abilityOf(a, "KeySkillStateDefDown")) give(t, "DefDown", stateDefault, n);
        if (int n = abilityOf(a, "KeySkillStateMoveUp")) give(t, "MoveUp", stateDefault, n);
    }
    applySkillEffects(a, t, skill, result, quick);
    return result;
}
