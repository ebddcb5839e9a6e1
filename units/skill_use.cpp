// Which skills a unit may use now, what they cost, what it can reach, and
// how it answers an attack.
#include <algorithm>
#include <cmath>

#include "engine/game_vars.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "database/skills.h"
#include "units/chara.h"
#include "units/unit_codes.h"

namespace {

constexpr int shootTile = 57;
constexpr int longRangeSkill = 1120;
constexpr int agnusDei = 603;
constexpr int yorusanoide = 321;
constexpr int noCounter = 1001;
// Candidates from 1002 to 1020 stand for the couple counters of charaId 0 to 18.
constexpr int coupleCounterBase = 1002;

// The weapon attack, -1, counts as having no effects and is kept away from the lookup.
bool skillHas(int skill, EffectCode effect) { return skill != -1 && skillHasEffect(skill, effect); }

// A water cell: a closed river, a water terrain, or a puddle overlay.
bool isWaterCell(const MapQueries& map, int x, int y) {
    static const int puddle = fieldAttributeIds["WaterTerrain"];
    return map.isRotatingBlocked(x, y) || map.isWaterTerrain(x, y) || map.overlayKind(x, y) == puddle;
}

}  // namespace

// Covers the cells within two steps of (cx, cy), the centre included: at most 13, fewer at the rim
// of the grid.
int countWaterCellsNear(const MapQueries& map, int cx, int cy) {
    int count = 0;
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            int x = cx + dx, y = cy + dy;
            if (std::abs(dx) + std::abs(dy) > 2 || x < 0 || y < 0 || x >= WarGrid::size || y >= WarGrid::size) continue;
            if (isWaterCell(map, x, y)) ++count;
        }
    }
    return count;
}

// Lists what the unit has, not what it can pay for: Seal, MP and the uses left are tested by
// canUseSkill, which counterSkillsAgainst and the range grid ask as well. The level requirement
// holds for side 0 only.
std::vector<int> CChara::usableSkills() const {
    WarScene& scene = warScene();
    std::vector<int> list;
    for (int s : skills) {
        if (side == 0 && level < getSkillLevel(s)) continue;
        if (!skillHasCouple(s)) {
            if (!(s == yorusanoide && scene.var(numberOf(GameVar::YorusanoideBarred)) == 1)) list.push_back(s);
        } else if (scene.var(numberOf(GameVar::CoupleSkills)) != 0) {
            list.push_back(s);
        }
    }
    if (scene.map().tileAt(tileX(), tileY()) == shootTile) list.push_back(longRangeSkill);
    if (scene.var(numberOf(GameVar::AltLookAltChara)) == 1 && charaId == altLookChara) list.push_back(agnusDei);
    for (const LimitedSkillUse& use : limitedSkillUses) list.push_back(use.skill);
    return list;
}

// The weapon attack passes even under Seal. A skill costs either MP or counted uses: a counted one
// ignores MP and needs an entry in limitedSkillUses with uses left, so having no entry means no.
bool CChara::canUseSkill(int skill) const {
    if (skill == -1) return true;
    if (lasts(State::Seal)) return false;
    if (skillHas(skill, EffectCode::OnlyResurrection) && !resurrectUsed) return false;
    if (skillHas(skill, EffectCode::RepeatTurn) && warScene().var(numberOf(GameVar::RepeatTurnUsed)) == 1) return false;
    if (!isSkillUseCounted(skill)) return mp >= skillMpCost(skill);
    auto use = std::find_if(limitedSkillUses.begin(), limitedSkillUses.end(),
                            [&](const LimitedSkillUse& entry) { return entry.skill == skill; });
    return use != limitedSkillUses.end() && use->usesLeft > 0;
}

// The percentages multiply, they are not summed: a fire skill of 20 MP with UseMPExt -50 and
// UseFireMPExt 50 costs 20 * 0.5 * 1.5 = 15. The fraction is cut off only at the end, and a
// negative result becomes 0.
int CChara::skillMpCost(int skill) const {
    bool key = skillHas(skill, EffectCode::Key);
    if (has(Ability::KeySkillCallPowerUP) && key) return 0;
    auto scaled = [](float f, int k) { return k != 0 ? static_cast<float>(f * (1 + k / 100.0f)) : f; };
    float f = 1 + total(Ability::UseMPExt) / 100.0f;
    static constexpr std::array<Ability, 8> byAttribute = {
        Ability::None,           Ability::UseFireMPExt,   Ability::UseWaterMPExt, Ability::UseWindMPExt,
        Ability::UseGroundMPExt, Ability::UsePoisonMPExt, Ability::UseLightMPExt, Ability::UseDarkMPExt};
    int attribute = getSkillAttribute(skill);
    // Attributes 1 to 7 index the table directly, slot 0 being a filler; any other attribute adds
    // no factor.
    if (attribute >= 1 && attribute <= 7) f = scaled(f, total(byAttribute[static_cast<size_t>(attribute)]));
    SkillKind kind = skillKindOf(skill);
    if (kind == SkillKind::Heal || kind == SkillKind::Support) f = scaled(f, total(Ability::UseHealSupportMPExt));
    if (has(Ability::NearWaterUseMPExt) && countWaterCellsNear(warScene().map(), tileX(), tileY()) > 0)
        f = scaled(f, total(Ability::NearWaterUseMPExt));
    if (lasts(State::UseMPExt)) f = static_cast<float>(f * (1 + valueOf(State::UseMPExt) / 100.0f));
    if (lasts(State::UseMPExtOnce)) f = static_cast<float>(f * (1 + valueOf(State::UseMPExtOnce) / 100.0f));
    if (key && has(Ability::KeySkillUseMPExt)) f = scaled(f, total(Ability::KeySkillUseMPExt));
    int cost = static_cast<int>(static_cast<float>(getSkillMp(skill)) * f);
    return std::max(cost, 0);
}

// For a counter the bars come first, and most hold for weapon and skills alike; the abilities that
// widen a counter's reach help the weapon only. Without the counter flag the distance alone
// decides.
bool CChara::canReachTile(int x, int y, bool counter, int skill) const {
    int d = distanceToTile(x, y);
    if (counter) {
        if (lasts(State::AllStop) || lasts(State::Freeze) || lasts(State::Terror) || lasts(State::NoRev)) return false;
        if (skillHas(skill, EffectCode::MyNoRev) && !has(Ability::LostMyNoRev)) return false;
        if (has(Ability::NoMyRev)) return false;
        int noNear = total(Ability::NoNearRev);
        // A total of 1 bars counters at distance 1, a total of 2 those at distances 1 and 2.
        if ((noNear == 1 && d == 1) || (noNear == 2 && (d == 1 || d == 2))) return false;
    }
    if (skill != -1) return getSkillScopeMin(skill) <= d && d <= getSkillScopeMax(skill);
    if (counter && lasts(State::SimbolBoss)) return true;
    int min = itemData(weapon.itemId).minscope;
    int max = weapon.maxScope();
    if (counter) {
        if (max > 1 && has(Ability::LongWeaponAllRev)) return true;
        if (d == 1 && has(Ability::NearRev)) return true;
        if (d > 1 && has(Ability::FarRev)) return true;
    }
    return min <= d && d <= max;
}

// The order matters to chooseCounterSkill, where a tie goes to the later entry: weapon, skills,
// then couple counters. noCounter is appended in every case, so the list is never empty.
std::vector<int> CChara::counterSkillsAgainst(const CChara& attacker) const {
    std::vector<int> candidates;
    int ax = attacker.tileX(), ay = attacker.tileY();
    if (canReachTile(ax, ay, true, -1)) candidates.push_back(-1);
    for (int s : usableSkills()) {
        SkillKind kind = skillKindOf(s);
        if (kind != SkillKind::Attack && kind != SkillKind::Magic) continue;
        // A skill with a range other than 0 answers only with RevAllRangeSkill.
        if (getSkillRangeMax(s) != 0 && !has(Ability::RevAllRangeSkill)) continue;
        if (skillHasCouple(s) || !canUseSkill(s) || !canReachTile(ax, ay, true, s)) continue;
        candidates.push_back(s);
    }
    WarScene& scene = warScene();
    // A couple counter needs another side 0 unit within one cell, with charaId 0 to 18 and emotion
    // of 100 or more.
    if (scene.var(numberOf(GameVar::CoupleSkills)) == 1 && side == 0) {
        for (int i = 0; i < scene.unitCount(); ++i) {
            const CChara* other = scene.unitAt(i);
            if (!other || other == this || other->side != 0 || distanceTo(*other) > 1) continue;
            if (other->charaId >= 0 && other->charaId <= 18 && other->emotion >= 100)
                candidates.push_back(coupleCounterBase + other->charaId);
        }
    }
    candidates.push_back(noCounter);
    return candidates;
}

// Units the player does not lead answer with the strongest counter; a tie
// goes to the later candidate.
void CChara::chooseCounterSkill(const CChara& attacker) {
    if (side == 0) {
        counterSkill = -1;
        return;
    }
    int best = -1;
    // Starting at -1 lets a counter of 0 damage be chosen; with damages 30 and 30 the second one
    // stays.
    int max = -1;
    for (int candidate : counterSkillsAgainst(attacker)) {
        if (candidate == noCounter) continue;
        int damage = calcDamage(candidate, attacker);
        if (damage >= max) {
            best = candidate;
            max = damage;
        }
    }
    counterSkill = best;
}
