// The damage formula: early outcomes, attack and defence, the flat bonus,
// the multiplier and the final value. It reads the two units, the map and
// the war scene and changes nothing. Int products, divisions in double,
// the multiplier kept in single precision between factors. Stats may reach
// far (a stage gives a unit any level): products and sums of stats are taken
// in 64 bits and a value that leaves the int range is held at its end.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "database/database.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "database/skills.h"
#include "units/chara.h"
#include "units/unit_codes.h"

namespace {

// The skill id that multiplyBySkillAndTiles compares with; that skill alone takes the
// CouplingAttackDamExt and NoCa factors.
constexpr int linkAttack = 1000;
// The attribute number of Fire as attributeRelation orders them. AttackAttriFire forces it on an
// attack, and NoFireRevDamExt leaves attacks of this attribute out.
constexpr int fire = 1;

enum class StatKind { Atk, Matk, Def, Mdef };

// The first entry of the skill's effect list with that code.
const SkillEffect* findEffect(int skill, EffectCode name) {
    // Skill -1 is the normal attack and has no effect list. The null result lets every stage ask
    // for an effect without first checking which kind of attack it has.
    if (skill == -1) return nullptr;
    const int code = numberOf(name);
    for (const SkillEffect& entry : getSkillEffectList(skill)) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

// An absent effect counts as 0, so the result can go straight into a sum of percentages.
int p1(const SkillEffect* effect) { return effect ? effect->params[0] : 0; }

// Truncated toward zero and held within the int range.
int heldInt(double value) {
    // The clamp has to come before the cast, because converting a double outside the int range is
    // undefined. 12.9 gives 12, -12.9 gives -12 and 3e9 gives 2147483647.
    return static_cast<int>(std::clamp(std::trunc(value), double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

// Stat plus bonus. The attack side reads this form; the defence side goes through
// DamageContext::defenceStat, which falls back to baseOf under IgnoreStateUp.
int totalOf(const CChara& unit, StatKind kind) {
    switch (kind) {
    case StatKind::Atk:
        return unit.atk() + unit.atkBonus();
    case StatKind::Matk:
        return unit.matk() + unit.matkBonus();
    case StatKind::Def:
        return unit.def() + unit.defBonus();
    case StatKind::Mdef:
        return unit.mdef() + unit.mdefBonus();
    }
    return 0;
}

int baseOf(const CChara& unit, StatKind kind) {
    switch (kind) {
    case StatKind::Atk:
        return unit.atk();
    case StatKind::Matk:
        return unit.matk();
    case StatKind::Def:
        return unit.def();
    case StatKind::Mdef:
        return unit.mdef();
    }
    return 0;
}

int linkTotal(const CChara& unit) { return unit.link() + unit.linkBonus(); }

// Side 1 stands alone and all other sides form one group: 0 and 2 belong together, 0 and 1 do not.
// This is wider than the plain side comparison used for neighbours.
bool sameSideGroup(const CChara& a, const CChara& b) { return (a.side == 1) == (b.side == 1); }

// Looks through the whole war unit list, whatever the side or distance, and stops at the first
// match. Null entries are skipped and an empty list gives false. The cell is read from the
// database for each unit on the way, so earlyOutcome asks only after the cheaper ability check.
bool anyUnitWithDuskwyn(int value) {
    WarScene& scene = warScene();
    for (int i = 0; i < scene.unitCount(); ++i) {
        const CChara* unit = scene.unitAt(i);
        if (unit && gameDatabase().chara.get(unit->charaId, "duskwyn").toInt() == value) return true;
    }
    return false;
}

// A cell that gives terrain bonuses: an active Sanctuary, healing or defence.
bool isBonusCell(const MapQueries& map, int x, int y) { return map.healAt(x, y) > 0 || map.defenceAt(x, y) > 0; }

// Relation of an attacking attribute to the target's: -1 weak, +1 strong.
int attributeRelation(int attacking, int defending) {
    // Fire, Water, Wind, Ground, Poison, Light, Dark = 1..7.
    static constexpr std::array<std::array<int, 2>, 8> table = {{{0, 0},
                                                                 {2, 4},    // Fire: weak to Water, strong on Ground
                                                                 {3, 1},    // Water
                                                                 {4, 2},    // Wind
                                                                 {1, 3},    // Ground
                                                                 {7, 6},    // Poison
                                                                 {5, 7},    // Light
                                                                 {6, 5}}};  // Dark
    // The range check keeps the table index valid and makes attribute 0 neutral against
    // everything. Attacking with 1 gives -1 against 2, +1 against 4 and 0 against the rest.
    if (attacking < 1 || attacking > 7 || defending < 1 || defending > 7) return 0;
    if (table[static_cast<size_t>(attacking)][0] == defending) return -1;
    if (table[static_cast<size_t>(attacking)][1] == defending) return 1;
    return 0;
}

// One multiplication of the running multiplier: double product, stored in
// single precision.
struct Multiplier {
    float value = 1.0f;
    // Rounding to float after each factor means that the order of the factors can change the last
    // digits, and through truncation the final damage. Keep the order of the calls when moving
    // code between the stage 4 functions.
    void times(double factor) { value = static_cast<float>(double(value) * factor); }
    // × (1 + k / 100), applied only for a non-zero k.
    void percent(int k) {
        // A k of 30 multiplies by 1.3, -30 by 0.7 and -100 by 0.
        if (k != 0) times(1.0 + k / 100.0);
    }
};

}  // namespace

// Scales the Gravity effect in earlyOutcome. NoGravity is tested first and so wins over the
// halving for SimbolBoss: a target with 800 HP and a Gravity parameter of 50 takes 400, 200 with
// SimbolBoss and 0 with NoGravity.
float CChara::gravityFactor() const {
    if (has(Ability::NoGravity)) return 0.0f;
    return lasts(State::SimbolBoss) ? 0.5f : 1.0f;
}

// Settles the attacking attribute first, then its relation to the target, then the factor for that
// relation. The steps override one another in order, so moving one changes which ability wins.
float CChara::attributeAffinity(int skill, const CChara& target) const {
    int attr = getSkillAttribute(skill);
    // A normal attack, or a skill without an attribute of its own, strikes with the unit's
    // attribute.
    if (skill == -1 || attr == 0) attr = attribute();
    if (has(Ability::AttackAttriNone)) attr = 0;
    // Tested after AttackAttriNone, so Fire wins when a unit has both abilities.
    if (has(Ability::AttackAttriFire)) attr = fire;
    int relation = attributeRelation(attr, target.attribute());
    // The flip comes after the attribute is settled and before any factor is chosen, so a weak hit
    // is treated as a strong one from here on and the other way round. A neutral relation stays 0.
    if (has(Ability::AttriReverse)) relation = -relation;
    // Covers the weak and the neutral relation alike and returns before the attacker's NoBadAttri
    // and AttriExt are looked at. A total of -50 gives 0.5 for both.
    if (target.has(Ability::NoUnweakAttriDamExt) && relation != 1)
        return static_cast<float>(1 + target.total(Ability::NoUnweakAttriDamExt) / 100.0);
    if (relation == -1) {
        // Either exemption lifts a weak relation to neutral, not to strong.
        if (has(Ability::NoBadAttri) || findEffect(skill, EffectCode::IgnoreAttri)) return 1.0f;
        // AttriExt widens the gap on both sides: with a total of 10 the weak factor falls from 0.5
        // to 0.4, while the strong one below rises from 1.5 to 1.6 before the target's
        // WeakAttriDamExt is applied.
        return static_cast<float>(0.5 - total(Ability::AttriExt) / 100.0);
    }
    if (relation == 1)
        return static_cast<float>((1 + target.total(Ability::WeakAttriDamExt) / 100.0) *
                                  (1.5 + total(Ability::AttriExt) / 100.0));
    return 1.0f;
}

namespace {

// What one damage computation reads and builds, stage by stage: the question
// (who hits whom with which skill), then the running values each stage
// leaves for the next.
struct DamageContext {
    // Both units are held by reference and have to outlive the context. They are const, so the
    // stages can write only to the context's own fields.
    const CChara& attacker;
    const CChara& target;
    int skill;
    bool initiator;  // the attacker started the exchange (not a counter)
    bool critical;
    bool multiAttack;  // the fight scene's multi-attack flag for this hit
    WarScene& scene;
    const MapQueries& map;
    int attackerX, attackerY, targetX, targetY;

    // Attack and defence.
    const CChara* statSource = nullptr;    // whose stats strike
    // Both pointers are set in chooseAttackAndDefence before anything reads them. Under
    // StatusChange the attacker can be the defender here, so the defence helpers must use this
    // field and not target.
    const CChara* statDefender = nullptr;  // whose stats defend
    bool ignoreStateUp = false;            // defence reads base stats alone
    float affinity = 1.0f;
    int attack = 0;
    int defence = 0;
    int defencePercent = 0;
    // Subtracted in finalValue, unless Spiral has turned it into a factor and set it to 0.
    int defenceTerm = 0;
    bool magic = false;

    // The flat bonus and the multiplier.
    int flat = 0;
    Multiplier mult;
    // Stays 1 unless FriendHit strikes a unit of the same side group. It is kept apart from mult
    // and applied once in finalValue.
    float base = 1.0f;
    bool attackerAtFullHp = false;
    bool targetAtFullHp = false;
    int attackerAtk = 0;     // ATK total of the attacker
    int targetAtkShown = 0;  // ATK of the target as defence reads it
    int skillAttribute = 0;  // 0 for the normal attack
    int attackerAttribute = 0;
    // Set in multiplyBySkillAndTiles and read again in finalValue for the least damage.
    bool keySkill = false;

    // Members are initialised in the order of their declaration, so scene has to stay declared
    // before map, which is taken from it. The tile positions are read once here and serve all
    // stages.
    DamageContext(const CChara& attacker, const CChara& target, int skill, bool initiator, bool critical,
                  bool multiAttack)
        : attacker(attacker),
          target(target),
          skill(skill),
          initiator(initiator),
          critical(critical),
          multiAttack(multiAttack),
          scene(warScene()),
          map(scene.map()),
          attackerX(attacker.tileX()),
          attackerY(attacker.tileY()),
          targetX(target.tileX()),
          targetY(target.tileY()) {}

    const SkillEffect* effect(EffectCode name) const { return findEffect(skill, name); }
    // A stat total with its bonus.
    static int stat(const CChara* unit, StatKind kind) { return totalOf(*unit, kind); }
    // A stat as defence reads it: the base alone under IgnoreStateUp.
    int defenceStat(const CChara* unit, StatKind kind) const {
        // Used for the defending stats and also for the target's ATK where a stage compares it or
        // borrows it, so IgnoreStateUp acts the same way in all those places.
        return ignoreStateUp ? baseOf(*unit, kind) : totalOf(*unit, kind);
    }
};

// Stage 1: outcomes that end the computation at once.
std::optional<int> earlyOutcome(const DamageContext& c) {
    const CChara& attacker = c.attacker;
    const CChara& target = c.target;
    const int skill = c.skill;
    // The order of these checks decides which rule wins. FixRevDam comes first and so answers even
    // where a later line would give 0. A value returned from this stage skips the multiplier,
    // criticals, NoKill, LimitDam and the Least floor.
    if (target.has(Ability::FixRevDam)) return target.total(Ability::FixRevDam);
    if (skill != -1 && (target.lasts(State::EnemyFire) || target.lasts(State::NoSkillDam))) return 0;
    if (target.has(Ability::ExistDuskwynNoDam) && anyUnitWithDuskwyn(1)) return 0;
    if (target.has(Ability::ExistStarNoDam1) && anyUnitWithDuskwyn(2)) return 0;
    if (skill == -1 && attacker.has(Ability::FixDam)) return attacker.total(Ability::FixDam);
    // The fixed value is returned after the immunities above, so these still reduce it to 0, but
    // before NoLastSkillDam, which therefore does not stop it.
    if (const SkillEffect* fix = c.effect(EffectCode::Fix)) return fix->params[0];
    if (const SkillEffect* gravity = c.effect(EffectCode::Gravity))
        return heldInt(double(int64_t{target.hp} * gravity->params[0]) / 100 * target.gravityFactor());
    // The comparison is strict: with equal HP the skill goes on to the normal computation.
    // Returning the current HP removes exactly what the target has left.
    if (c.effect(EffectCode::LeastMyHPKill) && target.hp < attacker.hp) return target.hp;
    if (c.effect(EffectCode::TerrorKill) && target.lasts(State::Terror)) return target.hp;
    if (c.effect(EffectCode::DizzyKill) && target.lasts(State::Dizzy)) return target.hp;
    // Reached only when none of the fixed, gravity or kill outcomes above applied, so a repeated
    // skill with one of those still takes effect.
    if (target.lasts(State::NoLastSkillDam) && skill == c.scene.lastSkill()) return 0;
    if (skill == -1 && attacker.has(Ability::BabelDamage)) {
        int max = target.maxHp();
        // With 1000 max HP, a target at 500 or more takes 200. At 499 the attacker's BabelDamage
        // total is used instead.
        return target.hp >= max * 0.5 ? static_cast<int>(max * 0.2) : attacker.total(Ability::BabelDamage);
    }
    return std::nullopt;
}

// The sum of the four fighting stats, read one way or the other.
template <class Read>
int allStatsOf(Read read, const CChara* unit) {
    // The first operand is widened, and since the sum is built from left to right the other three
    // are added in 64 bits too. The reader is a parameter so that the attack can pass the plain
    // totals and the defence its IgnoreStateUp reading.
    return heldInt(double(int64_t{read(unit, StatKind::Atk)} + read(unit, StatKind::Def) + read(unit, StatKind::Matk) +
                          read(unit, StatKind::Mdef)));
}

// The attack of a magic hit (or a magic normal attack): Sakasama turns it to
// the physical pair, Sasakama on the source swaps each pair.
int magicAttackOf(const DamageContext& c) {
    // Sakasama is an ability of the attacker, Sasakama a state of the unit whose stats are used,
    // and the two can be different units. With neither the result is MATK, with Sasakama MDEF,
    // with Sakasama ATK and with both DEF.
    const bool swapped = c.statSource->lasts(State::Sasakama);
    if (c.attacker.has(Ability::Sakasama))
        return swapped ? c.stat(c.statSource, StatKind::Def) : c.stat(c.statSource, StatKind::Atk);
    return swapped ? c.stat(c.statSource, StatKind::Mdef) : c.stat(c.statSource, StatKind::Matk);
}

// Magic defence of the defender (MATK while Sasakama lasts on it).
int magicDefenceOf(const DamageContext& c) {
    return c.statDefender->lasts(State::Sasakama) ? c.defenceStat(c.statDefender, StatKind::Matk)
                                                  : c.defenceStat(c.statDefender, StatKind::Mdef);
}

// Physical defence of the defender (ATK while Sasakama lasts on it).
int physicalDefenceOf(const DamageContext& c) {
    return c.statDefender->lasts(State::Sasakama) ? c.defenceStat(c.statDefender, StatKind::Atk)
                                                  : c.defenceStat(c.statDefender, StatKind::Def);
}

// Reads DEF and MDEF directly, so Sasakama on the defender makes no difference here, unlike in the
// two functions above. IgnoreStateUp still counts.
int leastDefenceOf(const DamageContext& c) {
    int def = c.defenceStat(c.statDefender, StatKind::Def);
    int mdef = c.defenceStat(c.statDefender, StatKind::Mdef);
    return def < mdef ? def : mdef;
}

// Stage 2, a Magic skill: attack, defence percentage and defence.
void magicAttackAndDefence(DamageContext& c) {
    const CChara& attacker = c.attacker;
    const bool allStatus = c.effect(EffectCode::AllStatusDamUp) != nullptr;
    c.attack = allStatus ? allStatsOf(DamageContext::stat, c.statSource) : magicAttackOf(c);
    // NoDefper on the target pins the share at 100 and discards raises as well as cuts. Otherwise
    // the terms add up: a DefExt of -30 and a critical bonus of -20 leave 50.
    c.defencePercent = c.target.has(Ability::NoDefper)
                           ? 100
                           : 100 + p1(c.effect(EffectCode::DefExt)) +
                                 (attacker.lasts(State::DamMdefPer) ? attacker.valueOf(State::DamMdefPer) : 0) +
                                 (c.critical ? attacker.total(Ability::CriDamDefPer) : 0) +
                                 (c.skill == -1 ? attacker.total(Ability::NormalDamDefPer) : 0);
    // From here each line that applies replaces the defence chosen before it: UseDef over the
    // default, the lesser of the two over UseDef, and the sum of all four stats over everything.
    c.defence = magicDefenceOf(c);
    if (c.effect(EffectCode::UseDef)) c.defence = physicalDefenceOf(c);
    if (attacker.has(Ability::UseLeastDefMdef)) c.defence = leastDefenceOf(c);
    if (allStatus)
        c.defence = allStatsOf([&c](const CChara* u, StatKind k) { return c.defenceStat(u, k); }, c.statDefender);
    // Later stages read this flag to choose between the magic and the physical terms, so it has to
    // be set before stage 3.
    c.magic = true;
    c.affinity = static_cast<float>(double(c.affinity) * (1 + attacker.total(Ability::MagicAttack) / 100.0));
}

// Stage 2, the normal attack and every kind but Magic.
void physicalAttackAndDefence(DamageContext& c) {
    const CChara& attacker = c.attacker;
    const CChara* source = c.statSource;
    // The physical share has more terms than the magic one. The affinity must be known by now,
    // because a value above 1 takes 20 points off: a DefExt of -20 with affinity 1.5 and no other
    // term leaves 60.
    c.defencePercent = c.target.has(Ability::NoDefper)
                           ? 100
                           : 100 + p1(c.effect(EffectCode::DefExt)) + attacker.total(Ability::DamDefPer) +
                                 (c.critical ? attacker.total(Ability::CriDamDefPer) : 0) +
                                 (c.skill == -1 ? attacker.total(Ability::NormalDamDefPer) : 0) +
                                 (attacker.lasts(State::DamDefPer) ? attacker.valueOf(State::DamDefPer) : 0) -
                                 (c.affinity > 1.0f ? 20 : 0) +
                                 (attacker.weapon.isEmpty() ? attacker.total(Ability::NoWeaponDamDefPer) : 0);
    // A normal attack with MagicAttack strikes with the magic stat plus the value of the stat
    // source's weapon, against magic defence. The magic flag stays false, so the later stages
    // still apply their physical terms to it.
    if (c.skill == -1 && attacker.has(Ability::MagicAttack)) {
        c.attack = heldInt(double(int64_t{magicAttackOf(c)} + itemData(source->weapon.itemId).value));
        c.defence = magicDefenceOf(c);
    } else {
        // Without Sasakama the source gives ATK, with it DEF. UseDefAttack turns this to DEF and
        // ATK, Sakasama to MATK and MDEF. UseDefAttack is tested first, so Sakasama has no say
        // when both apply.
        const bool swapped = source->lasts(State::Sasakama);
        if (c.effect(EffectCode::UseDefAttack) || attacker.has(Ability::UseDefAttack)) {
            c.attack = swapped ? c.stat(source, StatKind::Atk) : c.stat(source, StatKind::Def);
        } else if (attacker.has(Ability::Sakasama)) {
            c.attack = swapped ? c.stat(source, StatKind::Mdef) : c.stat(source, StatKind::Matk);
        } else {
            c.attack = swapped ? c.stat(source, StatKind::Def) : c.stat(source, StatKind::Atk);
        }
        c.defence = physicalDefenceOf(c);
    }
    const bool allStatus = c.effect(EffectCode::AllStatusDamUp) != nullptr;
    // Replaces whichever attack was chosen above, including the one with the weapon value added.
    if (allStatus) c.attack = allStatsOf(DamageContext::stat, source);
    // As in the magic case the last line that applies wins: UseMdef, then the lesser of DEF and
    // MDEF, then the sum of the four stats.
    if (c.effect(EffectCode::UseMdef)) c.defence = magicDefenceOf(c);
    if (attacker.has(Ability::UseLeastDefMdef)) c.defence = leastDefenceOf(c);
    if (allStatus)
        c.defence = allStatsOf([&c](const CChara* u, StatKind k) { return c.defenceStat(u, k); }, c.statDefender);
}

// Stage 2: the first flat terms, the affinity, whose stats strike and
// defend, the attack and the defence term.
void chooseAttackAndDefence(DamageContext& c) {
    const CChara& attacker = c.attacker;
    const CChara& target = c.target;
    // An assignment, not an addition: it starts the running bonus, so this stage has to come
    // before those that add to it.
    c.flat = target.total(Ability::RevDamUp) + attacker.total(Ability::DamUp) + target.valueOf(State::RevDamUp) +
             attacker.valueOf(State::DamUp) - target.valueOf(State::RevDamDown) - attacker.valueOf(State::DamDown);
    // Has to be known before the attack functions run, since the physical one reads it for the
    // defence share.
    c.affinity = attacker.attributeAffinity(c.skill, target);
    const bool useEnemyAtk = c.effect(EffectCode::UseEnemyAtk) != nullptr;
    c.statSource = &attacker;
    c.statDefender = &target;
    // StatusChange exchanges both roles: the target's stats strike and the attacker's defend.
    // UseEnemyAtk borrows only the striking stats, and the target keeps its own defence even when
    // both apply.
    if (attacker.lasts(State::StatusChange) || useEnemyAtk) {
        c.statSource = &target;
        if (!useEnemyAtk) c.statDefender = &attacker;
    }
    // Must be set before any call of defenceStat, which reads it; the attack functions below and
    // the EnemyAtk states both depend on it.
    c.ignoreStateUp = c.effect(EffectCode::IgnoreStateUp) != nullptr;
    if (skillKindOf(c.skill) == SkillKind::Magic && c.skill != -1)
        magicAttackAndDefence(c);
    else
        physicalAttackAndDefence(c);
    // Without this floor, cuts that add up to more than 100 would make the defence term negative,
    // and subtracting it would raise the damage. A share of 60 on a defence of 255 gives a term of
    // 153.
    c.defencePercent = std::max(c.defencePercent, 0);
    c.defenceTerm = heldInt(double(int64_t{c.defencePercent} * c.defence) / 100.0);
    // The four checks from here on run in order and each works on the result of the last.
    // EnemyAtkAttack replaces the attack and EnemyAtkPlusAttack adds to it, so with both the
    // target's ATK counts twice. HPDam and then UseLink discard whatever was there.
    if (attacker.lasts(State::EnemyAtkAttack)) c.attack = c.defenceStat(&target, StatKind::Atk);
    if (attacker.lasts(State::EnemyAtkPlusAttack))
        c.attack = heldInt(double(int64_t{c.attack} + c.defenceStat(&target, StatKind::Atk)));
    if (c.effect(EffectCode::HPDam)) c.attack = target.hp;
    if (c.effect(EffectCode::UseLink)) c.attack = linkTotal(attacker);
}

// Any turn count other than 0 counts as running, a negative one included. StateNumDamUp and
// StateNumRevDamUp are multiplied by this number.
int runningStateCount(const CChara& unit) {
    return static_cast<int>(
        std::count_if(unit.states.begin(), unit.states.end(), [](const StateSlot& s) { return s.turns != 0; }));
}

// Stage 3, the terms of the two units' health, level, stats and ground.
void addUnitTerms(DamageContext& c) {
    const CChara& attacker = c.attacker;
    const CChara& target = c.target;
    int& flat = c.flat;
    // Both flags are kept in the context because the health factors of stage 4 ask for them again.
    c.attackerAtFullHp = attacker.atFullHp();
    c.targetAtFullHp = target.atFullHp();
    flat += c.attackerAtFullHp ? attacker.total(Ability::HPMaxDamUp) : attacker.total(Ability::HPDecDamUp);
    flat += c.initiator ? attacker.total(Ability::DoDamUp) : attacker.total(Ability::DoneDamUp);
    // Equal levels give neither bonus, and the same holds for equal ATK in the comparison below.
    if (attacker.level < target.level) flat += attacker.total(Ability::WeakDamUp);
    if (attacker.level > target.level) flat += attacker.total(Ability::StrongDamUp);
    // The attacker's side always includes the bonus, while the target's follows IgnoreStateUp.
    // Both values are kept for the effects in addSituationTerms that add half of them.
    c.attackerAtk = totalOf(attacker, StatKind::Atk);
    c.targetAtkShown = c.defenceStat(&target, StatKind::Atk);
    if (c.attackerAtk > c.targetAtkShown) flat += attacker.total(Ability::HigherAtkDamUp);
    if (c.attackerAtk < c.targetAtkShown) flat += attacker.total(Ability::LowerAtkDamUp);
    // The half is an integer division, so with a maximum of 25 MP, 12 are enough. The same rule
    // holds for the target's HPMPMaxRevDamUp.
    if (c.attackerAtFullHp && attacker.mp >= attacker.maxMp() / 2) flat += attacker.total(Ability::HPMPMaxDamUp);
    flat += attacker.total(Ability::DeadFriendDamUpEvery) * c.scene.losses(attacker.side);
    if (c.skill != -1) flat += attacker.total(Ability::SkillDamUp);
    // Adds the HP the attacker has lost: 300 left of 1000 give 700.
    if (c.effect(EffectCode::DecrementHPDamUp)) flat += attacker.maxHp() - attacker.hp;
    flat += c.targetAtFullHp ? target.total(Ability::HPMaxRevDamUp) : target.total(Ability::HPDecRevDamUp);
    int doneRev = 0;
    if (!c.initiator)
        flat += target.total(Ability::DoRevDamUp);
    else
        doneRev = target.total(Ability::DoneRevDamUp);
    // Terrain under the target is taken off the flat bonus, scaled by TerrainExt: a defence of 20
    // with a total of 50 removes 30. The DoneRevDamUp part is added in the same 64-bit sum, and
    // the result is truncated once.
    const int terrainDefence = c.map.defenceAt(c.targetX, c.targetY);
    flat = heldInt(double(int64_t{flat} + doneRev) -
                   double(int64_t{terrainDefence} * (100 + int64_t{target.total(Ability::TerrainExt)})) / 100);
    if (attacker.rematch) flat += attacker.total(Ability::RematchDamUp) + target.total(Ability::RematchRevDamUp);
    if (c.targetAtFullHp && target.mp >= target.maxMp() / 2) flat += target.total(Ability::HPMPMaxRevDamUp);
    // True while the target stands on the tile where it began the turn, which includes having left
    // it and come back.
    if (c.targetX == target.turnStartX && c.targetY == target.turnStartY) flat += target.total(Ability::NoMoveRevDamUp);
    flat += c.scene.getTurn() * attacker.total(Ability::TurnDamUp);
    if (c.magic) flat += attacker.total(Ability::MagicDamUp);
    // Two points for each count, capped at 20, so counts above 10 add nothing more.
    if (attacker.has(Ability::KillDamUpEvery)) flat += std::min(2 * attacker.valueOf(State::KillCount), 20);
    flat += isBonusCell(c.map, c.attackerX, c.attackerY) ? attacker.total(Ability::TerrainDamUp)
                                                         : attacker.total(Ability::NoTerrainDamUp);
    flat += isBonusCell(c.map, c.targetX, c.targetY) ? target.total(Ability::TerrainRevDamUp)
                                                     : target.total(Ability::NoTerrainRevDamUp);
    // Asks whether the target could reach the attacker's cell, and the attacker gets one of the
    // two bonuses accordingly.
    flat += target.canReachTile(c.attackerX, c.attackerY, true, -1) ? attacker.total(Ability::AbleRevDamUp)
                                                                    : attacker.total(Ability::NoRevDamUp);
    if (attacker.has(Ability::StateNumDamUp))
        flat += attacker.total(Ability::StateNumDamUp) * runningStateCount(target);
    if (target.has(Ability::StateNumRevDamUp))
        flat += target.total(Ability::StateNumRevDamUp) * runningStateCount(attacker);
}

// Units of a side within two cells of a unit (the unit itself included) and
// units of the other sides.
struct Neighbours {
    int friends = 0;
    int foes = 0;
};

// Stage 3, one pass over the war unit list: fallen friends, the friends'
// auras, then the counts of friends and foes near both units and their terms.
void addNeighbourhoodTerms(DamageContext& c) {
    const CChara& attacker = c.attacker;
    const CChara& target = c.target;
    int& flat = c.flat;
    Neighbours nearAttacker, nearTarget;
    // Read once before the loop, since it does not change from unit to unit.
    const int fatalFriend = attacker.total(Ability::FatalFriendCountDamUp);
    for (int i = 0; i < c.scene.unitCount(); ++i) {
        const CChara* unit = c.scene.unitAt(i);
        if (!unit) continue;
        // Tested before the distances, so friends anywhere on the map count. The bonus is added
        // once for each friend at or below a quarter of its HP.
        if (fatalFriend != 0 && unit != &attacker && unit->side == attacker.side && unit->atOrBelowPercent(25))
            flat += fatalFriend;
        // The attacker is at distance 0 from itself and so counts as one of its own friends when
        // it is in the unit list. Auras leave it out. Each aura is truncated as it is added: a
        // flat bonus of 10 with an aura of 15 and a link of 30 becomes 10 + 4.5, kept as 14.
        if (unit->distanceTo(attacker) <= 2) {
            if (unit != &attacker && unit->side == attacker.side && unit->has(Ability::NearFriendDamUp))
                flat = static_cast<int>(double(flat) +
                                        double(unit->total(Ability::NearFriendDamUp) * linkTotal(*unit)) / 100);
            (unit->side == attacker.side ? nearAttacker.friends : nearAttacker.foes)++;
        }
        // The same pass for the target, whose friends' auras lower the bonus: 10 with an aura of
        // 15 and a link of 30 becomes 5.5, kept as 5. Because of the truncation at each step, the
        // order of the unit list can affect the result.
        if (unit->distanceTo(target) <= 2) {
            if (unit != &target && unit->side == target.side && unit->has(Ability::NearFriendRevDamUp))
                flat = static_cast<int>(static_cast<float>(flat) -
                                        static_cast<float>(unit->total(Ability::NearFriendRevDamUp)) *
                                            static_cast<float>(linkTotal(*unit) / 100.0));
            (unit->side == target.side ? nearTarget.friends : nearTarget.foes)++;
        }
    }
    // A count of 1 stands for a unit alone with itself, so ForceNoFriend sets 1 and not 0. It has
    // to come before the counts are used below.
    if (attacker.has(Ability::ForceNoFriend)) nearAttacker.friends = 1;
    if (target.has(Ability::ForceNoFriend)) nearTarget.friends = 1;
    // The unit itself is in the count: alone it gives a factor of 1.1, with two friends beside it
    // 1.3.
    if (c.effect(EffectCode::NearFriendDamUp)) c.mult.times(1 + 0.1 * nearAttacker.friends);
    // The attacker's bonus depends on being alone, having exactly one friend near, or having three
    // or more near. Exactly two friends near, a count of 3, give nothing.
    if (nearAttacker.friends <= 1)
        flat += attacker.total(Ability::NearNoFriendDamUp);
    else if (nearAttacker.friends >= 4)
        flat += attacker.total(Ability::NearManyFriendDamUp);
    else if (nearAttacker.friends == 2)
        flat += attacker.total(Ability::Near2FriendDamUp);
    // One foe near, or three and more, gives a bonus; none and two give nothing. For the target,
    // below, having no foe near counts the same as having one.
    if (nearAttacker.foes == 1)
        flat += attacker.total(Ability::NearNoEnemyDamUp);
    else if (nearAttacker.foes >= 3)
        flat += attacker.total(Ability::NearManyEnemyDamUp);
    if (nearTarget.friends >= 4)
        flat += target.total(Ability::NearManyFriendRevDamUp);
    else if (nearTarget.friends == 1)
        flat += target.total(Ability::NearNoFriendRevDamUp);
    if (nearTarget.foes <= 1)
        flat += target.total(Ability::NearNoEnemyRevDamUp);
    else if (nearTarget.foes >= 3)
        flat += target.total(Ability::NearManyEnemyRevDamUp);
}

// Stage 3, the terms of the cells, the attacker's states and the skill's
// effects.
void addSituationTerms(DamageContext& c) {
    const CChara& attacker = c.attacker;
    const CChara& target = c.target;
    int& flat = c.flat;
    // Looked up at the first call and kept from then on, so the name table has to be filled before
    // the first damage computation.
    static const int waterOverlay = fieldAttributeIds["Water"];
    // Five points are lost against a target standing on Water, unless the attacker flies or has
    // NoTerrain.
    if (!attacker.lasts(State::SimbolFly) && !attacker.has(Ability::NoTerrain) &&
        c.map.overlayKind(c.targetX, c.targetY) == waterOverlay)
        flat -= 5;
    // An overlay kind of -1 means a bare cell; any other kind under the attacker brings the
    // factor.
    if (c.effect(EffectCode::AreaCrash) && c.map.overlayKind(c.attackerX, c.attackerY) != -1) c.mult.times(1.5);
    if (attacker.has(Ability::CrossFriendDamUp)) {
        // All four direct neighbour cells must hold a unit of side 0. An empty cell is enough to
        // lose the bonus, and diagonal cells are not looked at.
        bool surrounded = true;
        for (auto [dx, dy] : std::array<std::pair<int, int>, 4>{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}}) {
            const CChara* unit = c.scene.unitAtCell(c.attackerX + dx, c.attackerY + dy);
            if (!unit || unit->side != 0) surrounded = false;
        }
        if (surrounded) flat += attacker.total(Ability::CrossFriendDamUp);
    }
    static constexpr std::array<State, 7> ailments = {State::Venom, State::Burn,   State::Dizzy, State::Terror,
                                                      State::Stone, State::Freeze, State::Seal};
    // The bonus is added once, however many of the seven states last on the attacker.
    if (attacker.has(Ability::IsStateDamUp) &&
        std::any_of(ailments.begin(), ailments.end(), [&](State ailment) { return attacker.lasts(ailment); }))
        flat += attacker.total(Ability::IsStateDamUp);
    // Both attributes are kept for stage 4, which chooses its attacking attribute from them.
    c.skillAttribute = c.skill == -1 ? 0 : getSkillAttribute(c.skill);
    c.attackerAttribute = attacker.attribute();
    // Only skills can match here. Two attributes of 0 are equal as well and also bring the bonus.
    if (c.skill != -1 && c.skillAttribute == c.attackerAttribute) flat += attacker.total(Ability::MyAttriSkillDamUp);
    const int distance = attacker.distanceTo(target);
    if (distance == 1) flat += target.total(Ability::NearRevDamUp);
    if (distance >= 2) flat += target.total(Ability::FarRevDamUp);
    if (attacker.lasts(State::Burn)) flat += attacker.total(Ability::IsBurnDamUp);
    // Two points for each level of difference, and the result can be a loss: level 30 against 25
    // adds 10, level 20 against 25 takes 10 away.
    if (c.effect(EffectCode::HigherLvDamUp))
        flat = heldInt(double(flat) + 2.0 * (int64_t{attacker.level} - target.level));
    // Integer halves: an ATK of 75 adds 37. The effects below are independent of one another, so a
    // skill with several gets each of them.
    if (c.effect(EffectCode::AtkDamUp)) flat += c.attackerAtk / 2;
    if (c.effect(EffectCode::MatkDamUp)) flat += totalOf(attacker, StatKind::Matk) / 2;
    if (c.effect(EffectCode::EnemyAtkDamUp)) flat += c.targetAtkShown / 2;
    if (c.effect(EffectCode::EnemyMatkDamUp)) flat += c.defenceStat(&target, StatKind::Matk) / 2;
    if (c.effect(EffectCode::UseLeastDefMdef))
        flat += c.defenceStat(&target, StatKind::Def) < c.defenceStat(&target, StatKind::Mdef)
                    ? totalOf(attacker, StatKind::Matk) / 2
                    : c.attackerAtk / 2;
    if (c.effect(EffectCode::AllMPDam)) flat += attacker.mp;
}

// Stage 4, the attribute factors.
void multiplyByAttributes(DamageContext& c, int attackAttribute) {
    const CChara& attacker = c.attacker;
    const CChara& target = c.target;
    static constexpr std::array<Ability, 8> toAttribute = {
        Ability::None,           Ability::ToFireDamExt,   Ability::ToWaterDamExt, Ability::ToWindDamExt,
        Ability::ToGroundDamExt, Ability::ToPoisonDamExt, Ability::ToLightDamExt, Ability::ToDarkDamExt};
    static constexpr std::array<Ability, 8> revAttribute = {
        Ability::RevNoneDamExt,   Ability::RevFireDamExt,   Ability::RevWaterDamExt, Ability::RevWindDamExt,
        Ability::RevGroundDamExt, Ability::RevPoisonDamExt, Ability::RevLightDamExt, Ability::RevDarkDamExt};
    static constexpr std::array<Ability, 8> ownAttribute = {
        Ability::None,         Ability::FireDamExt,   Ability::WaterDamExt, Ability::WindDamExt,
        Ability::GroundDamExt, Ability::PoisonDamExt, Ability::LightDamExt, Ability::DarkDamExt};
    const int targetAttribute = target.attribute();
    // Slot 0 of this table is only a filler, so a target without an attribute brings no factor. In
    // the table for the target's own resistances slot 0 is a real entry, which is why the
    // attacking attribute is checked from 0 below.
    if (targetAttribute >= 1 && targetAttribute <= 7)
        c.mult.percent(attacker.total(toAttribute[static_cast<size_t>(targetAttribute)]));
    if (attackAttribute >= 0 && attackAttribute <= 7) {
        c.mult.percent(target.total(revAttribute[static_cast<size_t>(attackAttribute)]));
        if (attackAttribute >= 1) c.mult.percent(attacker.total(ownAttribute[static_cast<size_t>(attackAttribute)]));
    }
    // The state's value is an attribute number: an attack of that attribute gets 1.3, every other
    // attack is halved.
    if (attacker.lasts(State::AttriPower))
        c.mult.times(attackAttribute == attacker.valueOf(State::AttriPower) ? 1.3 : 0.5);
    if (attackAttribute != fire) c.mult.percent(target.total(Ability::NoFireRevDamExt));
}

// Stage 4, flying targets, repeats, cells, multiple attacks and states.
void multiplyBySituation(DamageContext& c, int attackAttribute) {
    const CChara& attacker = c.attacker;
    const CChara& target = c.target;
    Multiplier& mult = c.mult;
    // Flying counts only while the target has not got LostSimbolFly. The factors inside multiply
    // one another, so a normal attack takes both ability factors.
    if (target.lasts(State::SimbolFly) && !target.has(Ability::LostSimbolFly)) {
        mult.percent(attacker.total(Ability::ToFlyDamExt));
        if (c.skill == -1) mult.percent(attacker.total(Ability::ToFlyNormalDamExt));
        if (const SkillEffect* toFly = c.effect(EffectCode::ToFlyExt)) mult.percent(toFly->params[0]);
    }
    if (c.effect(EffectCode::AttriDamUp) && c.attackerAttribute != 0) mult.times(1.5);
    // RepeatDamAllMax gives the full doubling at once. Without it the state's value is the step
    // reached: 1 gives 1.3, 2 gives 2 and other values change nothing.
    if (c.effect(EffectCode::RepeatDam)) {
        if (attacker.has(Ability::RepeatDamAllMax)) {
            mult.times(2);
        } else if (attacker.lasts(State::RepeatDam)) {
            if (attacker.valueOf(State::RepeatDam) == 1) mult.times(1.3);
            if (attacker.valueOf(State::RepeatDam) == 2) mult.times(2);
        }
    }
    if (target.lasts(State::SimbolBoss)) mult.percent(attacker.total(Ability::ToBossDamExt));
    // The overlay under the attacker must still have turns left and be of kind attribute + 1, so
    // an attack of attribute 1 needs kind 2.
    const bool boostedCell = c.map.overlayTurns(c.attackerX, c.attackerY) > 0 &&
                             c.map.overlayKind(c.attackerX, c.attackerY) == attackAttribute + 1;
    mult.times(boostedCell ? 1.5 : 1.0);
    // AttackNum brings its own percentage in the second parameter, 40 giving 0.4, and takes the
    // place of the general halving for multiple attacks.
    if (const SkillEffect* attackNum = c.effect(EffectCode::AttackNum)) {
        mult.times(attackNum->params[1] / 100.0);
    } else if (c.multiAttack && !attacker.has(Ability::SplitDamage) && !attacker.has(Ability::NoMultiAttackDecExt)) {
        mult.times(0.5);
    }
    if (attacker.lasts(State::Venom)) mult.times(0.7);
    if (target.lasts(State::Burn)) mult.times(1.3);
    if (attacker.lasts(State::DamExtOnce)) mult.percent(attacker.valueOf(State::DamExtOnce));
    if (target.lasts(State::RevDamExtOnceDown)) mult.percent(target.valueOf(State::RevDamExtOnceDown));
    if (target.lasts(State::RevDamExtOnce)) mult.percent(target.valueOf(State::RevDamExtOnce));
    if (c.magic && target.lasts(State::MagicExt)) mult.percent(target.valueOf(State::MagicExt));
    if (!c.magic && target.lasts(State::PhysicExt)) mult.percent(target.valueOf(State::PhysicExt));
    // Counter hits only: the attacker is the unit striking back, so RevDamExt is its own and
    // MyRevDamExt belongs to the unit that started the exchange.
    if (!c.initiator) {
        mult.percent(attacker.total(Ability::RevDamExt));
        mult.percent(target.total(Ability::MyRevDamExt));
    }
    mult.percent(c.magic ? target.total(Ability::MagicDamExt) : target.total(Ability::PhysicDamExt));
}

// Stage 4, coloured floors, the target's health, water nearby (which adds
// to the flat bonus too) and equipment.
void multiplyByFloorsAndHealth(DamageContext& c) {
    const CChara& attacker = c.attacker;
    const CChara& target = c.target;
    Multiplier& mult = c.mult;
    // On Yukared, magic hits are zeroed on odd turns and physical ones on even turns; Yukablue is
    // the reverse. The attacker's tile decides, not the target's.
    const bool evenTurn = c.scene.getTurn() % 2 == 0;
    const int attackerTile = c.map.tileAt(c.attackerX, c.attackerY);
    if (attackerTile == numberOf(Terrain::Yukared) && (c.magic ? !evenTurn : evenTurn)) mult.times(0);
    if (attackerTile == numberOf(Terrain::Yukablue) && (c.magic ? evenTurn : !evenTurn)) mult.times(0);
    if (c.magic) mult.percent(attacker.total(Ability::MagicToDamExt));
    mult.percent(attacker.total(Ability::ToDamExt));
    if (target.atOrBelowPercent(50))
        mult.percent(c.magic ? target.total(Ability::HalfMagicDamExt) : target.total(Ability::HalfPhysicDamExt));
    // The two effects exclude each other on a single hit: one needs a target at full HP, the other
    // a target below it. MaxHPDamExtUp is added to the percentage itself and does not become a
    // factor of its own.
    if (const SkillEffect* maxHpExt = c.effect(EffectCode::MaxHPDamExt); maxHpExt && c.targetAtFullHp)
        mult.percent(maxHpExt->params[0] + attacker.total(Ability::MaxHPDamExtUp));
    if (const SkillEffect* decHpExt = c.effect(EffectCode::DecHPDamExt); decHpExt && !c.targetAtFullHp)
        mult.percent(decHpExt->params[0]);
    // The target's remaining MP serve directly as the percentage: 40 MP give a factor of 1.4.
    if (!c.magic && target.has(Ability::PhysicDamExtMP)) mult.percent(target.mp);
    if (c.attackerAttribute != 0 && c.attackerAttribute == c.skillAttribute)
        mult.percent(attacker.total(Ability::MyAttriSkillDamExt));
    const bool nearWaterEffect = c.effect(EffectCode::NearWaterDamUp) != nullptr;
    if (attacker.has(Ability::NearWaterDamUp) || nearWaterEffect) {
        // The count serves two terms: the ability's flat bonus is added once if there is water at
        // all, while the effect's factor grows with each cell, three cells giving 1.6. As the flat
        // bonus still changes here, finalValue must not read it earlier.
        int waterNearAttacker = countWaterCellsNear(c.map, c.attackerX, c.attackerY);
        if (waterNearAttacker > 0) c.flat += attacker.total(Ability::NearWaterDamUp);
        if (nearWaterEffect) mult.times(1 + 0.2 * waterNearAttacker);
    }
    if (target.has(Ability::NearWaterRevDamUp) && countWaterCellsNear(c.map, c.targetX, c.targetY) > 0)
        c.flat += target.total(Ability::NearWaterRevDamUp);
    // An emotion of 50 gives a factor of 1.25.
    if (c.effect(EffectCode::EmotionDamExt)) mult.times(1 + attacker.emotion / 200.0);
    if (const SkillEffect* revDamExt = c.effect(EffectCode::RevDamExt); revDamExt && !c.initiator)
        mult.percent(revDamExt->params[0]);
    if (c.effect(EffectCode::NoEquipDamUp) && attacker.weapon.isEmpty() && attacker.armor.isEmpty()) mult.times(1.5);
}

// Stage 4, the skill's last factors, Spiral and the damage tiles.
void multiplyBySkillAndTiles(DamageContext& c) {
    const CChara& attacker = c.attacker;
    const CChara& target = c.target;
    Multiplier& mult = c.mult;
    if (c.effect(EffectCode::DizzyUp) && attacker.lasts(State::Dizzy)) mult.times(2);
    if (c.effect(EffectCode::StateUp)) {
        // Each state that lasts multiplies once more, so two give 1.21. Dizzy is not in this list;
        // DizzyUp handles it above.
        for (State ailment : {State::Venom, State::Burn, State::Stone, State::Freeze, State::Terror, State::Seal}) {
            if (attacker.lasts(ailment)) mult.times(1.1);
        }
    }
    // One target leaves the damage unchanged, and three raise it to 1.4.
    if (c.effect(EffectCode::InRangeManyEnemyDamExt)) mult.times(0.8 + 0.2 * c.scene.fightTargetCount());
    if (const SkillEffect* burnExt = c.effect(EffectCode::BurnDamExt)) mult.percent(burnExt->params[0]);
    c.keySkill = c.effect(EffectCode::Key) != nullptr;
    if (attacker.has(Ability::KeySkillDamExt) && c.keySkill) mult.percent(attacker.total(Ability::KeySkillDamExt));
    if (c.skill == linkAttack) {
        mult.times(1 + attacker.total(Ability::CouplingAttackDamExt) / 100.0);
        mult.times(1 + target.total(Ability::NoCa) / 100.0);
    }
    // Applies only within the same side group and with a positive parameter; a parameter of 50
    // halves the hit.
    if (const SkillEffect* friendHit = c.effect(EffectCode::FriendHit);
        friendHit && friendHit->params[0] > 0 && sameSideGroup(attacker, target))
        c.base = static_cast<float>(friendHit->params[0] / 100.0);
    mult.percent(target.total(Ability::AllRevDamExt));
    // A SplitDamage total of 4 leaves a quarter. multiplyBySituation skips the general halving for
    // this ability, so the split does not come on top of that.
    if (attacker.has(Ability::SplitDamage)) mult.times(1.0 / attacker.total(Ability::SplitDamage));
    if ((c.skill == -1 && attacker.has(Ability::Spiral)) || c.effect(EffectCode::Spiral)) {
        // Spiral turns the defence into a factor: a term of 150 triples the damage, 50 leaves it
        // as it is and 0 removes it. The term is cleared only after it has been used, so that
        // finalValue does not subtract it as well.
        mult.times(c.defenceTerm / 50.0);
        c.defenceTerm = 0;
    }
    if (c.skill != -1) mult.percent(target.total(Ability::SkillRevDamExt));
    // Indexed by the distance from Damext1: the first tile cancels the damage, the second halves
    // it and the other three raise it. The indexing needs the five tile codes to follow one
    // another without gaps.
    static constexpr std::array<double, 5> damextTiles = {0.0, 0.5, 1.5, 2.0, 3.0};
    const int targetTile = c.map.tileAt(c.targetX, c.targetY);
    constexpr int firstDamextTile = numberOf(Terrain::Damext1);
    if (targetTile >= firstDamextTile && targetTile <= numberOf(Terrain::Damext5))
        mult.times(damextTiles[static_cast<size_t>(targetTile - firstDamextTile)]);
}

// Stage 4: the multiplier. VenomKill on a poisoned target ends the
// computation with the target's max HP.
std::optional<int> applyMultiplier(DamageContext& c) {
    // A skill without an attribute, and the normal attack, fall back to the attacker's own
    // attribute.
    const int attackAttribute = c.skillAttribute != 0 ? c.skillAttribute : c.attackerAttribute;
    multiplyByAttributes(c, attackAttribute);
    multiplyBySituation(c, attackAttribute);
    multiplyByFloorsAndHealth(c);
    // Placed between the stage 4 functions, but nothing computed so far matters to it: the return
    // drops the multiplier and also skips the caps in finalValue.
    if (c.effect(EffectCode::VenomKill) && c.target.lasts(State::Venom)) return c.target.maxHp();
    multiplyBySkillAndTiles(c);
    return std::nullopt;
}

// Stage 5: the final value with criticals, caps and the floor.
int finalValue(const DamageContext& c) {
    const CChara& attacker = c.attacker;
    const CChara& target = c.target;
    // With attack 300, power 100, flat 20 and a defence term of 150 the raw value is 270. A
    // multiplier of 1.5 makes it 405, and a plain critical then gives 607, because the product is
    // truncated before the critical and again after it.
    const int64_t raw = int64_t{c.attack} + getSkillPower(c.skill) + c.flat - c.defenceTerm;
    int damage = heldInt(static_cast<float>(raw) * c.mult.value * c.base);
    if (c.critical) {
        // The three critical terms multiply one another. A CriDamExt ability of 20 raises 1.5 to
        // 1.8, and a state value of 50 on top of that makes 2.7.
        float factor = 1.5f;
        if (attacker.has(Ability::CriDamExt))
            factor = static_cast<float>((1 + attacker.total(Ability::CriDamExt) / 100.0) * 1.5);
        if (attacker.lasts(State::CriDamExt))
            factor = static_cast<float>(factor * (1 + attacker.valueOf(State::CriDamExt) / 100.0));
        if (target.has(Ability::RevCriDamExt))
            factor = static_cast<float>(factor * (1 + target.total(Ability::RevCriDamExt) / 100.0));
        damage = heldInt(static_cast<float>(damage) * factor);
    }
    // Leaves the target with 1 HP. It has to follow the critical, which could otherwise push the
    // damage past the target's HP again.
    if (attacker.has(Ability::NoKill) && damage >= target.hp) damage = target.hp - 1;
    if (target.has(Ability::LimitDam)) damage = std::min(damage, target.total(Ability::LimitDam));
    int least = 0;
    // The floor comes after NoKill and LimitDam and so overrides both. Without a Least effect it
    // is 0, which turns a negative result into no damage.
    if (const SkillEffect* floor = c.effect(EffectCode::Least)) {
        least = floor->params[0];
        // For a Key skill the attacker's total replaces the effect's parameter; it is not added to
        // it, so it can also lower the floor.
        if (c.keySkill && attacker.has(Ability::KeySkillLeastUp)) least = attacker.total(Ability::KeySkillLeastUp);
    }
    return std::max(damage, least);
}

}  // namespace

// Runs the stages in a fixed order on one local context, so a call leaves both units as they were.
// Each stage relies on fields set by those before it: stage 3 needs the magic flag and
// IgnoreStateUp, stage 4 the health flags and attributes, and the final value needs everything. An
// outcome from stage 1 or from the multiplier stage is returned as it is.
int CChara::calcDamage(int skill, const CChara& target, DamageCase hitCase) const {
    // Bound by position, so the names here depend on the order of the members in DamageCase.
    const auto [initiator, critical, multiAttack] = hitCase;
    DamageContext context(*this, target, skill, initiator, critical, multiAttack);
    if (std::optional<int> outcome = earlyOutcome(context)) return *outcome;
    chooseAttackAndDefence(context);
    addUnitTerms(context);
    addNeighbourhoodTerms(context);
    addSituationTerms(context);
    if (std::optional<int> outcome = applyMultiplier(context)) return *outcome;
    return finalValue(context);
}
