// The stat formulas: base stats from the character's growth records and the
// level, totals from the side bonus, abilities, states, partners, equipment
// and a share of LINK. Int products, divisions by 100.0 in double, one
// truncation at the end. A stage may give a unit any level, so its stats
// reach far: products and sums are taken in 64 bits, and every bonus is kept
// within the range of a grown stat, so a stat and its bonus still add up
// within an int.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "database/items.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "units/unit_codes.h"

namespace {

// An upper limit only: growthOf and maxHp take the smaller of the statBonus entry and 5, so an
// entry of 8 adds 5, while a negative entry passes through unchanged.
constexpr int bonusCap = 5;
// Kept well under the int limit of about 2.147e9, so two held bonuses can be added in int without
// overflow.
constexpr double largestBonus = 1e9;

// The clamp has to come before the cast, because casting a double outside the int range is
// undefined. The cast drops the fraction toward zero: 12.7 gives 12 and -2.7 gives -2.
int heldBonus(double value) { return static_cast<int>(std::clamp(value, -largestBonus, largestBonus)); }
int heldBonus(int64_t value) { return heldBonus(static_cast<double>(value)); }

// base x percent / 100 + add.
double percentOf(int base, int percent, int add) { return double(int64_t{base} * percent) / 100.0 + double(add); }

const StatGrowth& growthRecord(const CharaData& data, Stat stat) {
    switch (stat) {
    case Stat::Hp:
        return data.hp;
    case Stat::Mp:
        return data.mp;
    case Stat::Atk:
        return data.atk;
    case Stat::Matk:
        return data.matk;
    case Stat::Def:
        return data.def;
    case Stat::Mdef:
        return data.mdef;
    case Stat::Luk:
        return data.luk;
    case Stat::Link:
        return data.link;
    }
    // The switch has no default, so a value matching no case ends here with the HP record instead
    // of running off the end of the function.
    return data.hp;
}

}  // namespace

int CChara::growthOf(Stat stat) const {
    // The enum's numeric value is the index into statBonus, so the order of Stat and the layout of
    // that array must stay in step.
    return growthAtLevel(growthRecord(data(), stat), level) + std::min(statBonus[static_cast<size_t>(stat)], bonusCap);
}

int CChara::maxHp() const {
    const UnitCodes::States& s = UnitCodes::states();
    int grown = growthAtLevel(data().hp, level);
    int decrease = stateTurns(s.maxHpDec) > 0 ? stateValue(s.maxHpDec) : 0;
    // The floor of 1 covers only growth minus the decrease; the bonuses are added afterwards.
    // Growth 40 with a decrease of 60 gives 1, and a stat bonus of 3 and an ability value of 10
    // then make 14.
    return std::max(1, grown - decrease) + std::min(statBonus[0], bonusCap) + abilityValue(UnitCodes::abilities().hpUp);
}

int CChara::maxMp() const { return growthOf(Stat::Mp) + abilityValue(UnitCodes::abilities().mpUp); }

// The unit whose base stats count: a StatusCopy link is followed while the
// copied unit lives. A chain that comes back to a unit already visited ends
// at the last living unit reached before the repeat.
const CChara& CChara::statSource() const {
    const int statusCopy = UnitCodes::states().statusCopy;
    const CChara* unit = this;
    std::unordered_set<const CChara*> visited{unit};
    while (unit->stateTurns(statusCopy) > 0 && unit->copiedUnit && unit->copiedUnit->hp > 0) {
        // insert reports false for a unit seen before, and the loop stops before stepping onto it.
        // If A copies B and B copies A, A uses B's stats and B uses A's, rather than both looping
        // forever.
        if (!visited.insert(unit->copiedUnit).second) break;
        unit = unit->copiedUnit;
    }
    return *unit;
}

// This and the five getters below follow a StatusCopy link, but maxHp and maxMp do not: a copying
// unit borrows these stats and keeps its own HP and MP limits.
int CChara::atk() const { return statSource().growthOf(Stat::Atk); }
int CChara::matk() const { return statSource().growthOf(Stat::Matk); }
int CChara::def() const { return statSource().growthOf(Stat::Def); }
int CChara::mdef() const { return statSource().growthOf(Stat::Mdef); }
int CChara::luk() const { return statSource().growthOf(Stat::Luk); }
int CChara::link() const { return statSource().growthOf(Stat::Link); }

// With forceHpMax the threshold checks see a full unit, so the "half or less" tests fail and the
// full HP test in moveBonus passes, whatever the real HP is.
int CChara::hpForBonus() const { return abilityValue(UnitCodes::abilities().forceHpMax) != 0 ? maxHp() : hp; }

int CChara::commonBonus() const {
    const UnitCodes::Abilities& a = UnitCodes::abilities();
    const UnitCodes::States& s = UnitCodes::states();
    int all = abilityValue(a.allUp);
    if (abilityValue(a.isStateAllUp) != 0) {
        for (int ailment : {s.venom, s.burn, s.dizzy, s.terror, s.stone, s.freeze, s.seal}) {
            if (stateTurns(ailment) != 0) {
                all += abilityValue(a.isStateAllUp);
                // One running ailment is enough; without the break the bonus would be added again
                // for each further ailment.
                break;
            }
        }
    }
    int64_t max = maxHp();
    int h = hpForBonus();
    // Comparing in double keeps the half point: with a maximum of 101 the limit is 50.5, so 50 HP
    // qualifies and 51 does not. At a quarter or less, the half and few bonuses both apply.
    int half = double(max * 50) / 100.0 >= h ? abilityValue(a.halfAllUp) : 0;
    int few = double(max * 25) / 100.0 >= h ? abilityValue(a.fewAllUp) : 0;
    double bonus = double(int64_t{atk()} * abilityValue(a.allExt)) / 100.0 +
                   double(int64_t{few} - stateValue(s.allDown) + stateValue(s.allUp) + all + half);
    // Truncated before the friend bonus, so each friend adds to a whole number. A bonus of -0.5
    // becomes 0 and one friend makes it 4, where a single truncation at the end would give 3.
    bonus = std::trunc(std::clamp(bonus, -largestBonus, largestBonus));
    if (abilityValue(a.friendCountAllUp) != 0) {
        WarScene& scene = warScene();
        for (int i = 0; i < scene.unitCount(); ++i) {
            const CChara* other = scene.unitAt(i);
            if (other && other != this && other->side == side) bonus += 4;
        }
    }
    return heldBonus(bonus);
}

// The LINK share of a stat: computed in single precision after the division.
int CChara::linkShare(int flat, int percent) const {
    // Widened first, since the LINK stat and its bonus are added before any clamp. A LINK total of
    // 50 with percent 30 and flat 7 gives 0.5 x 30 + 7 = 22; with percent 0 only the flat part
    // remains.
    int64_t linkTotal = int64_t{link()} + linkBonus();
    return heldBonus(
        double(static_cast<float>(double(linkTotal) / 100.0) * static_cast<float>(percent) + static_cast<float>(flat)));
}

int CChara::atkBonus() const {
    const UnitCodes::Abilities& a = UnitCodes::abilities();
    const UnitCodes::States& s = UnitCodes::states();
    int flat = warScene().sideBonus(SideStat::Atk, side) + abilityValue(a.atkUp) + stateValue(s.atkUp) +
               coupleBonus[0] + itemData(weapon.itemId).value;
    // The order matters: the LINK share comes first, then atkDown, then the two shares of MATK,
    // each stage truncated and clamped. With m at 10, a MATK of 80 and a share of 25 percent, the
    // next line gives 20 + 10 = 30.
    int m = heldBonus(int64_t{linkShare(flat, abilityValue(a.linkUpPower))} - stateValue(s.atkDown));
    if (stateTurns(s.atkPlusMatk) > 0) m = heldBonus(percentOf(matk(), stateValue(s.atkPlusMatk), m));
    if (abilityValue(a.matkPerAtkUp) != 0) m = heldBonus(percentOf(matk(), abilityValue(a.matkPerAtkUp), m));
    return heldBonus(int64_t{m} + commonBonus());
}

int CChara::matkBonus() const {
    const UnitCodes::Abilities& a = UnitCodes::abilities();
    const UnitCodes::States& s = UnitCodes::states();
    int flat =
        warScene().sideBonus(SideStat::Matk, side) + abilityValue(a.matkUp) + stateValue(s.matkUp) + coupleBonus[1];
    int m = heldBonus(int64_t{linkShare(flat, abilityValue(a.linkUpPower))} - stateValue(s.matkDown));
    // Reads the base atk(), just as atkBonus reads the base matk(). If both used the bonus methods
    // instead, they would call each other without end while both states run.
    if (stateTurns(s.matkPlusAtk) > 0) m = heldBonus(percentOf(atk(), stateValue(s.matkPlusAtk), m));
    return heldBonus(int64_t{m} + commonBonus());
}

int CChara::defBonus() const {
    const UnitCodes::Abilities& a = UnitCodes::abilities();
    const UnitCodes::States& s = UnitCodes::states();
    int flat = warScene().sideBonus(SideStat::Def, side) + abilityValue(a.defUp) + stateValue(s.defUp) +
               coupleBonus[2] + itemData(armor.itemId).value;
    // The cast on the first operand carries the whole left-to-right sum into 64 bits. Defence
    // takes its LINK percentage from linkUpGuard, where attack and luck use linkUpPower.
    return heldBonus(int64_t{linkShare(flat, abilityValue(a.linkUpGuard))} - stateValue(s.defDown) + commonBonus());
}

int CChara::mdefBonus() const {
    const UnitCodes::Abilities& a = UnitCodes::abilities();
    const UnitCodes::States& s = UnitCodes::states();
    int flat =
        warScene().sideBonus(SideStat::Mdef, side) + abilityValue(a.mdefUp) + stateValue(s.mdefUp) + coupleBonus[3];
    return heldBonus(int64_t{linkShare(flat, abilityValue(a.linkUpGuard))} - stateValue(s.mdefDown) + commonBonus());
}

int CChara::lukBonus() const {
    const UnitCodes::Abilities& a = UnitCodes::abilities();
    const UnitCodes::States& s = UnitCodes::states();
    int flat = warScene().sideBonus(SideStat::Luk, side) + abilityValue(a.lukUp) + stateValue(s.lukUp) + coupleBonus[4];
    return heldBonus(int64_t{linkShare(flat, abilityValue(a.linkUpPower))} - stateValue(s.lukDown) + commonBonus());
}

// The LINK bonus takes no LINK share; through the LINK total the common
// bonus therefore enters every other total twice.
int CChara::linkBonus() const {
    const UnitCodes::Abilities& a = UnitCodes::abilities();
    const UnitCodes::States& s = UnitCodes::states();
    // Must not go through linkShare, which itself calls linkBonus and would recurse without end.
    return heldBonus(int64_t{warScene().sideBonus(SideStat::Link, side)} - stateValue(s.linkDown) +
                     abilityValue(a.linkUp) + stateValue(s.linkUp) + coupleBonus[5] + commonBonus());
}

int CChara::lukTotal(int) const { return luk() + lukBonus(); }

int CChara::moveBonus() const {
    const UnitCodes::Abilities& a = UnitCodes::abilities();
    const UnitCodes::States& s = UnitCodes::states();
    int m = warScene().sideBonus(SideStat::Move, side) - stateValue(s.moveDown) + stateValue(s.moveUp) +
            abilityValue(a.moveUp);
    int64_t max = maxHp();
    int h = hpForBonus();
    bool atHalf = double(max * 50) / 100.0 >= h;
    // Each ability from here on adds a single point whatever its value. The exception in kind is
    // decHpMoveUp below, whose value is the HP percentage: with 30 and a maximum of 200, the point
    // is given at 60 HP or less.
    if (abilityValue(a.maxHpMoveUp) != 0 && h >= double(max * 100) / 100.0) ++m;
    if (abilityValue(a.halfMoveUp) != 0 && atHalf) ++m;
    if (abilityValue(a.noArmorHalfHpMoveUp) != 0 && atHalf && armor.isEmpty()) ++m;
    // The half is an integer division: a maximum of 15 MP asks for 7.
    if (abilityValue(a.halfUpMpMoveUp) != 0 && mp >= maxMp() / 2) ++m;
    int decHp = abilityValue(a.decHpMoveUp);
    if (decHp != 0 && double(max * decHp) / 100.0 >= h) ++m;
    return m;
}

int CChara::movePoints() const {
    const UnitCodes::States& s = UnitCodes::states();
    int n = baseMove() + moveBonus();
    // Checked before dizziness, so a unit that is both frozen and dizzy gets 0 and not half its
    // points.
    if (stateRunning(s.stone) || stateRunning(s.freeze) || stateRunning(s.moveEnd)) return 0;
    // Halving drops the remainder: 7 points become 3, or 8 with isDizzyMoveUp.
    if (stateRunning(s.dizzy)) return abilityValue(UnitCodes::abilities().isDizzyMoveUp) != 0 ? n + 1 : n / 2;
    return n;
}

int CChara::waterMoveCost() const {
    const UnitCodes::Abilities& a = UnitCodes::abilities();
    // Flight is tested first, so a flying unit pays 1 even without any water ability.
    if (stateTurns(UnitCodes::states().simbolFly) >= 1) return 1;
    if (abilityValue(a.ableMoveWater) == 0) return 99;
    if (abilityValue(a.ableMoveWater1Cost) == 0) return 2;
    return 1;
}
