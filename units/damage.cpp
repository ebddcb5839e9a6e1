// The damage formula: early outcomes, attack and defence, the flat bonus,
// the multiplier and the final value. It reads the two units, the map and
// the war scene and changes nothing. Int products, divisions in double,
// the multiplier kept in single precision between factors.
#include <algorithm>
#include <array>
#include <cmath>

#include "database/database.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "database/skills.h"
#include "units/chara.h"
#include "units/unit_codes.h"

namespace {

constexpr int skillKindMagic = 1;
constexpr int linkAttack = 1000;
constexpr int fire = 1;

enum class StatKind { Atk, Matk, Def, Mdef };

// The first entry of the skill's effect list with that code.
const SkillEffect* findEffect(int skill, const char* name) {
    if (skill == -1) return nullptr;
    int code = UnitCodes::effect(name);
    for (const SkillEffect& entry : getSkillEffectList(skill)) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

int p1(const SkillEffect* effect) { return effect ? effect->params[0] : 0; }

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

bool sameSideGroup(const CChara& a, const CChara& b) { return (a.side == 1) == (b.side == 1); }

bool anyUnitWithDuskwyn(int value) {
    WarScene& scene = warScene();
    for (int i = 0; i < scene.unitCount(); ++i) {
        const CChara* unit = scene.unitAt(i);
        if (unit && gameDatabase.chara.get(unit->charaId, "duskwyn").toInt() == value) return true;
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
    if (attacking < 1 || attacking > 7 || defending < 1 || defending > 7) return 0;
    if (table[static_cast<size_t>(attacking)][0] == defending) return -1;
    if (table[static_cast<size_t>(attacking)][1] == defending) return 1;
    return 0;
}

// One multiplication of the running multiplier: double product, stored in
// single precision.
struct Multiplier {
    float value = 1.0f;
    void times(double factor) { value = static_cast<float>(double(value) * factor); }
    // × (1 + k / 100), applied only for a non-zero k.
    void percent(int k) {
        if (k != 0) times(1.0 + k / 100.0);
    }
};

}  // namespace

float CChara::gravityFactor() const {
    if (has("NoGravity")) return 0.0f;
    return lasts("SimbolBoss") ? 0.5f : 1.0f;
}

float CChara::attributeAffinity(int skill, const CChara& target) const {
    int attr = getSkillAttribute(skill);
    if (skill == -1 || attr == 0) attr = attribute();
    if (has("AttackAttriNone")) attr = 0;
    if (has("AttackAttriFire")) attr = fire;
    int relation = attributeRelation(attr, target.attribute());
    if (has("AttriReverse")) relation = -relation;
    if (target.has("NoUnweakAttriDamExt") && relation != 1)
        return static_cast<float>(1 + target.total("NoUnweakAttriDamExt") / 100.0);
    if (relation == -1) {
        if (has("NoBadAttri") || findEffect(skill, "IgnoreAttri")) return 1.0f;
        return static_cast<float>(0.5 - total("AttriExt") / 100.0);
    }
    if (relation == 1)
        return static_cast<float>((1 + target.total("WeakAttriDamExt") / 100.0) * (1.5 + total("AttriExt") / 100.0));
    return 1.0f;
}

int CChara::calcDamage(int skill, const CChara& target, bool initiator, bool critical, bool multiAttack) const {
    const CChara& A = *this;
    const CChara& T = target;
    WarScene& scene = warScene();
    const MapQueries& map = scene.map();
    auto effect = [skill](const char* name) { return findEffect(skill, name); };

    // Stage 1: early outcomes.
    if (T.has("FixRevDam")) return T.total("FixRevDam");
    if (skill != -1 && (T.lasts("EnemyFire") || T.lasts("NoSkillDam"))) return 0;
    if (T.has("ExistDuskwynNoDam") && anyUnitWithDuskwyn(1)) return 0;
    if (T.has("ExistStarNoDam1") && anyUnitWithDuskwyn(2)) return 0;
    if (skill == -1 && A.has("FixDam")) return A.total("FixDam");
    if (const SkillEffect* fix = effect("Fix")) return fix->params[0];
    if (const SkillEffect* gravity = effect("Gravity"))
        return static_cast<int>(double(T.hp * gravity->params[0]) / 100 * T.gravityFactor());
    if (effect("LeastMyHPKill") && T.hp < A.hp) return T.hp;
    if (effect("TerrorKill") && T.lasts("Terror")) return T.hp;
    if (effect("DizzyKill") && T.lasts("Dizzy")) return T.hp;
    if (T.lasts("NoLastSkillDam") && skill == scene.lastSkill()) return 0;
    if (skill == -1 && A.has("BabelDamage")) {
        int max = T.maxHp();
        return T.hp >= max * 0.5 ? static_cast<int>(max * 0.2) : A.total("BabelDamage");
    }

    // Stage 2: attack and defence.
    int flat = T.total("RevDamUp") + A.total("DamUp") + T.valueOf("RevDamUp") + A.valueOf("DamUp") -
               T.valueOf("RevDamDown") - A.valueOf("DamDown");
    float aff = attributeAffinity(skill, T);
    const bool useEnemyAtk = effect("UseEnemyAtk") != nullptr;
    const CChara* S = &A;
    const CChara* D = &T;
    if (A.lasts("StatusChange") || useEnemyAtk) {
        S = &T;
        if (!useEnemyAtk) D = &A;
    }
    const bool ignoreStateUp = effect("IgnoreStateUp") != nullptr;
    auto stat = [](const CChara* u, StatKind k) { return totalOf(*u, k); };
    auto star = [ignoreStateUp](const CChara* u, StatKind k) { return ignoreStateUp ? baseOf(*u, k) : totalOf(*u, k); };
    const bool sSwapped = S->lasts("Sasakama");
    const bool dSwapped = D->lasts("Sasakama");
    const bool sakasama = A.has("Sakasama");
    const bool allStatus = effect("AllStatusDamUp") != nullptr;
    auto allOf = [](auto read, const CChara* u) {
        return read(u, StatKind::Atk) + read(u, StatKind::Def) + read(u, StatKind::Matk) + read(u, StatKind::Mdef);
    };
    auto magicAttackOf = [&]() {
        if (sakasama) return sSwapped ? stat(S, StatKind::Def) : stat(S, StatKind::Atk);
        return sSwapped ? stat(S, StatKind::Mdef) : stat(S, StatKind::Matk);
    };
    auto leastDefence = [&]() {
        int def = star(D, StatKind::Def), mdef = star(D, StatKind::Mdef);
        return def < mdef ? def : mdef;
    };

    int attack = 0;
    int defence = 0;
    int defPct = 0;
    bool magic = false;
    if (getSkillType(skill) == skillKindMagic && skill != -1) {
        attack = allStatus ? allOf(stat, S) : magicAttackOf();
        defPct = T.has("NoDefper")
                     ? 100
                     : 100 + p1(effect("DefExt")) + (A.lasts("DamMdefPer") ? A.valueOf("DamMdefPer") : 0) +
                           (critical ? A.total("CriDamDefPer") : 0) + (skill == -1 ? A.total("NormalDamDefPer") : 0);
        defence = dSwapped ? star(D, StatKind::Matk) : star(D, StatKind::Mdef);
        if (effect("UseDef")) defence = dSwapped ? star(D, StatKind::Atk) : star(D, StatKind::Def);
        if (A.has("UseLeastDefMdef")) defence = leastDefence();
        if (allStatus) defence = allOf(star, D);
        magic = true;
        aff = static_cast<float>(double(aff) * (1 + A.total("MagicAttack") / 100.0));
    } else {
        defPct = T.has("NoDefper")
                     ? 100
                     : 100 + p1(effect("DefExt")) + A.total("DamDefPer") + (critical ? A.total("CriDamDefPer") : 0) +
                           (skill == -1 ? A.total("NormalDamDefPer") : 0) +
                           (A.lasts("DamDefPer") ? A.valueOf("DamDefPer") : 0) - (aff > 1.0f ? 20 : 0) +
                           (A.weapon.isEmpty() ? A.total("NoWeaponDamDefPer") : 0);
        if (skill == -1 && A.has("MagicAttack")) {
            attack = magicAttackOf() + itemData(S->weapon.itemId).value;
            defence = dSwapped ? star(D, StatKind::Matk) : star(D, StatKind::Mdef);
        } else {
            if (effect("UseDefAttack") || A.has("UseDefAttack")) {
                attack = sSwapped ? stat(S, StatKind::Atk) : stat(S, StatKind::Def);
            } else if (sakasama) {
                attack = sSwapped ? stat(S, StatKind::Mdef) : stat(S, StatKind::Matk);
            } else {
                attack = sSwapped ? stat(S, StatKind::Def) : stat(S, StatKind::Atk);
            }
            defence = dSwapped ? star(D, StatKind::Atk) : star(D, StatKind::Def);
        }
        if (allStatus) attack = allOf(stat, S);
        if (effect("UseMdef")) defence = dSwapped ? star(D, StatKind::Matk) : star(D, StatKind::Mdef);
        if (A.has("UseLeastDefMdef")) defence = leastDefence();
        if (allStatus) defence = allOf(star, D);
    }
    defPct = std::max(defPct, 0);
    int defTerm = static_cast<int>(defPct * defence / 100.0);
    if (A.lasts("EnemyAtkAttack")) attack = star(&T, StatKind::Atk);
    if (A.lasts("EnemyAtkPlusAttack")) attack += star(&T, StatKind::Atk);
    if (effect("HPDam")) attack = T.hp;
    if (effect("UseLink")) attack = linkTotal(A);

    // Stage 3: the flat bonus.
    Multiplier mult;
    const bool aFull = A.atFullHp();
    const bool tFull = T.atFullHp();
    const int ax = A.tileX(), ay = A.tileY(), tx = T.tileX(), ty = T.tileY();
    flat += aFull ? A.total("HPMaxDamUp") : A.total("HPDecDamUp");
    flat += initiator ? A.total("DoDamUp") : A.total("DoneDamUp");
    if (A.level < T.level) flat += A.total("WeakDamUp");
    if (A.level > T.level) flat += A.total("StrongDamUp");
    int atkA = totalOf(A, StatKind::Atk);
    int atkStarT = star(&T, StatKind::Atk);
    if (atkA > atkStarT) flat += A.total("HigherAtkDamUp");
    if (atkA < atkStarT) flat += A.total("LowerAtkDamUp");
    if (aFull && A.mp >= A.maxMp() / 2) flat += A.total("HPMPMaxDamUp");
    flat += A.total("DeadFriendDamUpEvery") * scene.losses(A.side);
    if (skill != -1) flat += A.total("SkillDamUp");
    if (effect("DecrementHPDamUp")) flat += A.maxHp() - A.hp;
    flat += tFull ? T.total("HPMaxRevDamUp") : T.total("HPDecRevDamUp");
    int k = 0;
    if (!initiator)
        flat += T.total("DoRevDamUp");
    else
        k = T.total("DoneRevDamUp");
    flat = static_cast<int>(double(flat + k) - double(map.defenceAt(tx, ty) * (100 + T.total("TerrainExt"))) / 100);
    if (A.rematch) flat += A.total("RematchDamUp") + T.total("RematchRevDamUp");
    if (tFull && T.mp >= T.maxMp() / 2) flat += T.total("HPMPMaxRevDamUp");
    if (tx == T.turnStartX && ty == T.turnStartY) flat += T.total("NoMoveRevDamUp");
    flat += scene.getTurn() * A.total("TurnDamUp");
    if (magic) flat += A.total("MagicDamUp");
    if (A.has("KillDamUpEvery")) flat += std::min(2 * A.valueOf("KillCount"), 20);
    flat += isBonusCell(map, ax, ay) ? A.total("TerrainDamUp") : A.total("NoTerrainDamUp");
    flat += isBonusCell(map, tx, ty) ? T.total("TerrainRevDamUp") : T.total("NoTerrainRevDamUp");
    flat += T.canReachTile(ax, ay, true, -1) ? A.total("AbleRevDamUp") : A.total("NoRevDamUp");
    auto runningStates = [](const CChara& u) {
        return static_cast<int>(
            std::count_if(u.states.begin(), u.states.end(), [](const StateSlot& s) { return s.turns != 0; }));
    };
    if (A.has("StateNumDamUp")) flat += A.total("StateNumDamUp") * runningStates(T);
    if (T.has("StateNumRevDamUp")) flat += T.total("StateNumRevDamUp") * runningStates(A);

    struct Near {
        int friends = 0;
        int foes = 0;
    } nearA, nearT;
    const int fatalFriend = A.total("FatalFriendCountDamUp");
    for (int i = 0; i < scene.unitCount(); ++i) {
        const CChara* U = scene.unitAt(i);
        if (!U) continue;
        if (fatalFriend != 0 && U != &A && U->side == A.side && U->atOrBelowPercent(25)) flat += fatalFriend;
        if (U->distanceTo(A) <= 2) {
            if (U != &A && U->side == A.side && U->has("NearFriendDamUp"))
                flat = static_cast<int>(double(flat) + double(U->total("NearFriendDamUp") * linkTotal(*U)) / 100);
            (U->side == A.side ? nearA.friends : nearA.foes)++;
        }
        if (U->distanceTo(T) <= 2) {
            if (U != &T && U->side == T.side && U->has("NearFriendRevDamUp"))
                flat = static_cast<int>(static_cast<float>(flat) - static_cast<float>(U->total("NearFriendRevDamUp")) *
                                                                       static_cast<float>(linkTotal(*U) / 100.0));
            (U->side == T.side ? nearT.friends : nearT.foes)++;
        }
    }
    if (A.has("ForceNoFriend")) nearA.friends = 1;
    if (T.has("ForceNoFriend")) nearT.friends = 1;
    if (effect("NearFriendDamUp")) mult.times(1 + 0.1 * nearA.friends);
    if (nearA.friends <= 1)
        flat += A.total("NearNoFriendDamUp");
    else if (nearA.friends >= 4)
        flat += A.total("NearManyFriendDamUp");
    else if (nearA.friends == 2)
        flat += A.total("Near2FriendDamUp");
    if (nearA.foes == 1)
        flat += A.total("NearNoEnemyDamUp");
    else if (nearA.foes >= 3)
        flat += A.total("NearManyEnemyDamUp");
    if (nearT.friends >= 4)
        flat += T.total("NearManyFriendRevDamUp");
    else if (nearT.friends == 1)
        flat += T.total("NearNoFriendRevDamUp");
    if (nearT.foes <= 1)
        flat += T.total("NearNoEnemyRevDamUp");
    else if (nearT.foes >= 3)
        flat += T.total("NearManyEnemyRevDamUp");
    static const int waterOverlay = fieldAttributeIds["Water"];
    if (!A.lasts("SimbolFly") && !A.has("NoTerrain") && map.overlayKind(tx, ty) == waterOverlay) flat -= 5;
    if (effect("AreaCrash") && map.overlayKind(ax, ay) != -1) mult.times(1.5);
    if (A.has("CrossFriendDamUp")) {
        bool surrounded = true;
        for (auto [dx, dy] : std::array<std::pair<int, int>, 4>{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}}) {
            const CChara* U = scene.unitAtCell(ax + dx, ay + dy);
            if (!U || U->side != 0) surrounded = false;
        }
        if (surrounded) flat += A.total("CrossFriendDamUp");
    }
    static constexpr std::array<const char*, 7> ailments = {"Venom", "Burn",   "Dizzy", "Terror",
                                                            "Stone", "Freeze", "Seal"};
    if (A.has("IsStateDamUp") &&
        std::any_of(ailments.begin(), ailments.end(), [&](const char* name) { return A.lasts(name); }))
        flat += A.total("IsStateDamUp");
    const int skillAttribute = skill == -1 ? 0 : getSkillAttribute(skill);
    const int attributeA = A.attribute();
    if (skill != -1 && skillAttribute == attributeA) flat += A.total("MyAttriSkillDamUp");
    const int distance = A.distanceTo(T);
    if (distance == 1) flat += T.total("NearRevDamUp");
    if (distance >= 2) flat += T.total("FarRevDamUp");
    if (A.lasts("Burn")) flat += A.total("IsBurnDamUp");
    if (effect("HigherLvDamUp")) flat += 2 * (A.level - T.level);
    if (effect("AtkDamUp")) flat += atkA / 2;
    if (effect("MatkDamUp")) flat += totalOf(A, StatKind::Matk) / 2;
    if (effect("EnemyAtkDamUp")) flat += atkStarT / 2;
    if (effect("EnemyMatkDamUp")) flat += star(&T, StatKind::Matk) / 2;
    if (effect("UseLeastDefMdef"))
        flat += star(&T, StatKind::Def) < star(&T, StatKind::Mdef) ? totalOf(A, StatKind::Matk) / 2 : atkA / 2;
    if (effect("AllMPDam")) flat += A.mp;

    // Stage 4: the multiplier.
    const int atkAttr = skillAttribute != 0 ? skillAttribute : attributeA;
    static constexpr std::array<const char*, 8> toAttribute = {nullptr,         "ToFireDamExt",   "ToWaterDamExt",
                                                               "ToWindDamExt",  "ToGroundDamExt", "ToPoisonDamExt",
                                                               "ToLightDamExt", "ToDarkDamExt"};
    static constexpr std::array<const char*, 8> revAttribute = {"RevNoneDamExt",  "RevFireDamExt",   "RevWaterDamExt",
                                                                "RevWindDamExt",  "RevGroundDamExt", "RevPoisonDamExt",
                                                                "RevLightDamExt", "RevDarkDamExt"};
    static constexpr std::array<const char*, 8> ownAttribute = {nullptr,       "FireDamExt",   "WaterDamExt",
                                                                "WindDamExt",  "GroundDamExt", "PoisonDamExt",
                                                                "LightDamExt", "DarkDamExt"};
    const int attributeT = T.attribute();
    if (attributeT >= 1 && attributeT <= 7) mult.percent(A.total(toAttribute[static_cast<size_t>(attributeT)]));
    if (atkAttr >= 0 && atkAttr <= 7) {
        mult.percent(T.total(revAttribute[static_cast<size_t>(atkAttr)]));
        if (atkAttr >= 1) mult.percent(A.total(ownAttribute[static_cast<size_t>(atkAttr)]));
    }
    if (A.lasts("AttriPower")) mult.times(atkAttr == A.valueOf("AttriPower") ? 1.3 : 0.5);
    if (atkAttr != fire) mult.percent(T.total("NoFireRevDamExt"));
    if (T.lasts("SimbolFly") && !T.has("LostSimbolFly")) {
        mult.percent(A.total("ToFlyDamExt"));
        if (skill == -1) mult.percent(A.total("ToFlyNormalDamExt"));
        if (const SkillEffect* toFly = effect("ToFlyExt")) mult.percent(toFly->params[0]);
    }
    if (effect("AttriDamUp") && attributeA != 0) mult.times(1.5);
    if (effect("RepeatDam")) {
        if (A.has("RepeatDamAllMax")) {
            mult.times(2);
        } else if (A.lasts("RepeatDam")) {
            if (A.valueOf("RepeatDam") == 1) mult.times(1.3);
            if (A.valueOf("RepeatDam") == 2) mult.times(2);
        }
    }
    if (T.lasts("SimbolBoss")) mult.percent(A.total("ToBossDamExt"));
    mult.times(map.overlayTurns(ax, ay) > 0 && map.overlayKind(ax, ay) == atkAttr + 1 ? 1.5 : 1.0);
    if (const SkillEffect* attackNum = effect("AttackNum")) {
        mult.times(attackNum->params[1] / 100.0);
    } else if (multiAttack && !A.has("SplitDamage") && !A.has("NoMultiAttackDecExt")) {
        mult.times(0.5);
    }
    if (A.lasts("Venom")) mult.times(0.7);
    if (T.lasts("Burn")) mult.times(1.3);
    if (A.lasts("DamExtOnce")) mult.percent(A.valueOf("DamExtOnce"));
    if (T.lasts("RevDamExtOnceDown")) mult.percent(T.valueOf("RevDamExtOnceDown"));
    if (T.lasts("RevDamExtOnce")) mult.percent(T.valueOf("RevDamExtOnce"));
    if (magic && T.lasts("MagicExt")) mult.percent(T.valueOf("MagicExt"));
    if (!magic && T.lasts("PhysicExt")) mult.percent(T.valueOf("PhysicExt"));
    if (!initiator) {
        mult.percent(A.total("RevDamExt"));
        mult.percent(T.total("MyRevDamExt"));
    }
    mult.percent(magic ? T.total("MagicDamExt") : T.total("PhysicDamExt"));
    const bool evenTurn = scene.getTurn() % 2 == 0;
    const int tileA = map.tileAt(ax, ay);
    if (tileA == 49 && (magic ? !evenTurn : evenTurn)) mult.times(0);
    if (tileA == 50 && (magic ? evenTurn : !evenTurn)) mult.times(0);
    if (magic) mult.percent(A.total("MagicToDamExt"));
    mult.percent(A.total("ToDamExt"));
    if (T.atOrBelowPercent(50)) mult.percent(magic ? T.total("HalfMagicDamExt") : T.total("HalfPhysicDamExt"));
    if (const SkillEffect* maxHpExt = effect("MaxHPDamExt"); maxHpExt && tFull)
        mult.percent(maxHpExt->params[0] + A.total("MaxHPDamExtUp"));
    if (const SkillEffect* decHpExt = effect("DecHPDamExt"); decHpExt && !tFull) mult.percent(decHpExt->params[0]);
    if (!magic && T.has("PhysicDamExtMP")) mult.percent(T.mp);
    if (attributeA != 0 && attributeA == skillAttribute) mult.percent(A.total("MyAttriSkillDamExt"));
    const bool nearWaterEffect = effect("NearWaterDamUp") != nullptr;
    if (A.has("NearWaterDamUp") || nearWaterEffect) {
        int waterA = countWaterCellsNear(map, ax, ay);
        if (waterA > 0) flat += A.total("NearWaterDamUp");
        if (nearWaterEffect) mult.times(1 + 0.2 * waterA);
    }
    if (T.has("NearWaterRevDamUp") && countWaterCellsNear(map, tx, ty) > 0) flat += T.total("NearWaterRevDamUp");
    if (effect("EmotionDamExt")) mult.times(1 + A.emotion / 200.0);
    if (const SkillEffect* revDamExt = effect("RevDamExt"); revDamExt && !initiator) mult.percent(revDamExt->params[0]);
    if (effect("NoEquipDamUp") && A.weapon.isEmpty() && A.armor.isEmpty()) mult.times(1.5);
    if (effect("VenomKill") && T.lasts("Venom")) return T.maxHp();
    if (effect("DizzyUp") && A.lasts("Dizzy")) mult.times(2);
    if (effect("StateUp")) {
        for (const char* name : {"Venom", "Burn", "Stone", "Freeze", "Terror", "Seal"}) {
            if (A.lasts(name)) mult.times(1.1);
        }
    }
    if (effect("InRangeManyEnemyDamExt")) mult.times(0.8 + 0.2 * scene.fightTargetCount());
    if (const SkillEffect* burnExt = effect("BurnDamExt")) mult.percent(burnExt->params[0]);
    const bool keySkill = effect("Key") != nullptr;
    if (A.has("KeySkillDamExt") && keySkill) mult.percent(A.total("KeySkillDamExt"));
    if (skill == linkAttack) {
        mult.times(1 + A.total("CouplingAttackDamExt") / 100.0);
        mult.times(1 + T.total("NoCa") / 100.0);
    }
    float base = 1.0f;
    if (const SkillEffect* friendHit = effect("FriendHit");
        friendHit && friendHit->params[0] > 0 && sameSideGroup(A, T))
        base = static_cast<float>(friendHit->params[0] / 100.0);
    mult.percent(T.total("AllRevDamExt"));
    if (A.has("SplitDamage")) mult.times(1.0 / A.total("SplitDamage"));
    if ((skill == -1 && A.has("Spiral")) || effect("Spiral")) {
        mult.times(defTerm / 50.0);
        defTerm = 0;
    }
    if (skill != -1) mult.percent(T.total("SkillRevDamExt"));
    static constexpr std::array<double, 5> damextTiles = {0.0, 0.5, 1.5, 2.0, 3.0};
    const int tileT = map.tileAt(tx, ty);
    if (tileT >= 58 && tileT <= 62) mult.times(damextTiles[static_cast<size_t>(tileT - 58)]);

    // Stage 5: the final value.
    int raw = attack + getSkillPower(skill) + flat - defTerm;
    int damage = static_cast<int>(static_cast<float>(raw) * mult.value * base);
    if (critical) {
        float c = 1.5f;
        if (A.has("CriDamExt")) c = static_cast<float>((1 + A.total("CriDamExt") / 100.0) * 1.5);
        if (A.lasts("CriDamExt")) c = static_cast<float>(c * (1 + A.valueOf("CriDamExt") / 100.0));
        if (T.has("RevCriDamExt")) c = static_cast<float>(c * (1 + T.total("RevCriDamExt") / 100.0));
        damage = static_cast<int>(static_cast<float>(damage) * c);
    }
    if (A.has("NoKill") && damage >= T.hp) damage = T.hp - 1;
    if (T.has("LimitDam")) damage = std::min(damage, T.total("LimitDam"));
    int least = 0;
    if (const SkillEffect* floor = effect("Least")) {
        least = floor->params[0];
        if (keySkill && A.has("KeySkillLeastUp")) least = A.total("KeySkillLeastUp");
    }
    return std::max(damage, least);
}
