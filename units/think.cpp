// The decision of a unit the player does not lead: awareness, retreat, a
// scoring search over every skill and every cell it could aim at, the choice
// and the fallback walk. The AI modes bend single steps (ai_modes.cpp). Every
// step leaves a line in the developer log.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "database/name_tables.h"
#include "database/skills.h"
#include "platform/time.h"
#include "units/chara.h"
#include "units/think_context.h"

namespace Think {

// The timer is read even while the log is off, since info receives its arguments already
// evaluated. The figure includes any walk made before the call.
void logThinkingTime(const Context& context) { info("思考時間 %d", platform::GetMillisecondTimer() - context.startMs); }

Zorel::String skillLogName(int skill) { return skill == -1 ? Zorel::String("通常攻撃") : getSkillName(skill); }

AiDecision noAction() { return {}; }
// The braces fill AiDecision by position, the cell first and then the flag, so reordering its
// fields would change what this builds.
AiDecision aimAt(int x, int y) { return {{x, y}, true}; }
AiDecision aimAtSelf(const CChara& unit) { return aimAt(unit.tileX(), unit.tileY()); }

void walkToward(CChara& unit, int x, int y) {
    unit.moveToward(x, y, {.stopBeforeOccupied = true, .stopDistance = 0, .instant = false});
}

}  // namespace Think

using namespace Think;

namespace {

void alert(CChara& unit) {
    unit.alerted = true;
    // Sight is the walking limit in fallbackWalk, so a unit alerted here goes after a nearest
    // target at any distance below 99. Code that only sets the alerted flag, as noticeUnits and
    // valueCell do, leaves the unit's own sight in place.
    unit.sight = 99;
}

// The split is side 1 against all others: sides 0 and 2 fall into the same group.
bool isSide1(const CChara& unit) { return unit.side == 1; }

// Awareness: a unit stays passive until its group leader is alerted, its
// active turn comes or its mode makes it active.
void checkAwareness(Context& context) {
    CChara& self = context.self;
    if (self.alerted) return;
    if (!self.parent.empty()) {
        bool found = false;
        bool leaderAlerted = false;
        for (const CChara* unit : context.units) {
            // The search goes on after a leader that is not alerted, so one alerted unit with this
            // uid is enough.
            if (!unit || unit->uid != self.parent) continue;
            found = true;
            if (unit->alerted) {
                leaderAlerted = true;
                break;
            }
        }
        // When no unit in the list carries the leader's uid, the unit is alerted as well;
        // otherwise the followers of a leader who is gone would wait for a signal that cannot
        // come.
        if (leaderAlerted || !found) alert(self);
    }
    // Zero means no timed start. With activeTurn 5 the unit wakes on turn 5 or at its first
    // decision after that.
    if (self.activeTurn != 0 && warScene().getTurn() >= self.activeTurn) alert(self);
    // Being static, the name is looked up on the first pass through this line and the number kept,
    // so the name table has to be filled before that.
    static const int active = aiTypeIds["Active"];
    if (self.aiMode == active) alert(self);
}

// Retreat: a wounded unit walks to the nearest healer of the enemy side.
bool retreat(Context& context, AiDecision& out) {
    CChara& self = context.self;
    // The percentage comes from the stage: the product is taken in 64 bits.
    if (!(self.hp < double(int64_t{self.maxHp()} * self.escapePercent) / 100.0)) return false;
    CChara* healer = nullptr;
    int best = 99;
    for (CChara* unit : context.units) {
        if (!unit || unit->side != 1) continue;
        bool heals = std::any_of(unit->skills.begin(), unit->skills.end(),
                                 [](int s) { return skillKindOf(s) == SkillKind::Heal; });
        if (!heals) continue;
        int d = self.distanceTo(*unit);
        // Because of the <=, the later unit in the list wins a tie, and a healer exactly 99 away
        // still counts.
        if (d <= best) {
            best = d;
            healer = unit;
        }
    }
    // Without a healer the step reports false, and think goes on to the pattern search as for a
    // healthy unit.
    if (!healer) return false;
    info("HP減少のため %s (%d, %d) [%p] へ向けて移動", healer->name().c_str(), healer->tileX(), healer->tileY(),
         static_cast<void*>(healer));
    walkToward(self, healer->tileX(), healer->tileY());
    logThinkingTime(context);
    // The walk uses up the decision: returning true with an empty action keeps think from
    // searching for an attack afterwards.
    out = noAction();
    return true;
}

bool skippedCandidate(const CChara& self, int skill) {
    static const std::array<int, 3> reserved = {skillIds["Tatekensin"], skillIds["Grandshield"],
                                                skillIds["Meltweapon"]};
    if (!self.canUseSkill(skill)) return true;
    // Seal blocks skills only; the weapon attack, -1, stays a candidate.
    if (skill != -1 && self.lasts(State::Seal)) return true;
    // Skills with a maximum range of 99 are left out of the cell scan here, before any mode rule
    // sees them.
    if (getSkillRangeMax(skill) == 99) return true;
    return std::find(reserved.begin(), reserved.end(), skill) != reserved.end();
}

// Abilities that make any catch worth an action, whatever the damage.
bool hasCatchAbility(const CChara& self) {
    static const std::array<int, 11> codes = {
        numberOf(Ability::Gravity),     numberOf(Ability::StateAllDown), numberOf(Ability::DecMPAttack),
        numberOf(Ability::DecEPAttack), numberOf(Ability::StateVenom),   numberOf(Ability::StateBurn),
        numberOf(Ability::StateSeal),   numberOf(Ability::StateTerror),  numberOf(Ability::StateDizzy),
        numberOf(Ability::StateStone),  numberOf(Ability::StateFreeze)};
    // Any non-zero value counts, negative ones too. The effect is in searchPatterns, where such a
    // unit keeps an attack pattern even if its expected damage is 0.
    return std::any_of(codes.begin(), codes.end(), [&](int code) { return self.abilityValue(code) != 0; });
}

// A Support skill is wasted on a unit that already has its state or guards
// against it.
bool supportWasted(const CChara& self, int skill, const CChara& target) {
    struct Ailment {
        const char* skill;
        State state;
        Ability guard;
    };
    static constexpr std::array<Ailment, 7> ailments = {{{"Longvenom", State::Venom, Ability::VenomGuard},
                                                         {"Longburn", State::Burn, Ability::BurnGuard},
                                                         {"Longflash", State::Dizzy, Ability::DizzyGuard},
                                                         {"Longterror", State::Terror, Ability::TerrorGuard},
                                                         {"Longstone", State::Stone, Ability::StoneGuard},
                                                         {"Longfreeze", State::Freeze, Ability::FreezeGuard},
                                                         {"Longseal", State::Seal, Ability::SealGuard}}};
    // Shared by all rows: the state is already running, the matching guard blocks it, or the
    // general StateGuard does.
    auto ailmentTest = [&](const Ailment& a) {
        return target.lasts(a.state) || target.has(a.guard) || target.has(Ability::StateGuard);
    };
    // Weak has no row in the table because its rule differs: it is wasted on a target that already
    // has AllDown, unless the caster's StateAccumu is present.
    if (skill == skillIds["Weak"]) return target.lasts(State::AllDown) && !self.has(Ability::StateAccumu);
    for (const Ailment& a : ailments) {
        if (skill == skillIds[a.skill]) return ailmentTest(a);
    }
    return false;
}

}  // namespace

bool Think::valueCell(Context& context, int skill, SkillKind kind, const std::vector<CChara*>& caught,
                      ActionPattern& pattern) {
    CChara& self = context.self;
    bool shieldBreakTarget = false;
    static const int imortaleye = skillIds["Imortaleye"];
    static const int longseal = skillIds["Longseal"];
    for (CChara* target : caught) {
        // A skipped unit adds nothing at all: no score, no alert and no RevDamExtOnceDown flag.
        if (target->side == 0 && AiModes::ignoresPartyUnits(context)) continue;
        if (target->lasts(State::RevDamExtOnceDown)) shieldBreakTarget = true;
        if (kind == SkillKind::Attack || kind == SkillKind::Magic) {
            int damage = self.calcDamage(skill, *target);
            // value and ratio are running sums over the catch, and score adds the running ratio
            // each time. Two targets with 100 HP taking 50 each give r = 0.5 and 1.0, ratio 0.5
            // and 1.5, score 0.5 and 2.0, so a wide catch gains more than the sum of its single
            // hits.
            pattern.value += damage;
            // The floor of 1 prevents a division by zero for a target without HP.
            float r = static_cast<float>(pattern.value) / static_cast<float>(std::max(target->hp, 1));
            pattern.ratio += r;
            pattern.score += pattern.ratio;
            info("その範囲内の%s 値%d(%.2f%%) 割合期待値%.2f%%", target->name().c_str(), damage, double(r * 100),
                 double(pattern.ratio * 100));
        } else if (kind == SkillKind::Heal) {
            // Only missing HP counts: a heal of 50 on a unit at 70 of 100 adds 30, and a unit at
            // full HP adds 0, so a cell catching nobody wounded ends at score 0 and is dropped by
            // searchPatterns.
            int restored = std::min(self.healAmount(skill, *target), target->maxHp() - target->hp);
            pattern.score += static_cast<float>(restored);
            info("その範囲内の%s HP%d/%d 回復量%f", target->name().c_str(), target->hp, target->maxHp(),
                 double(pattern.score));
            if (pattern.score >= 1.0f) self.alerted = true;
        } else if (kind == SkillKind::Support) {
            // A flat 1000 per unit places a useful Support skill far above the usual damage
            // ratios, which are counted in fractions of a target's HP.
            pattern.score += 1000.0f;
            if (skill == imortaleye) {
                // For a first target this leaves about 0.1, so the skill is taken only when little
                // else scores. It also stays under the 1.0 needed to alert the unit. Whether it is
                // wasted is judged by the Longseal row.
                pattern.score = static_cast<float>(pattern.score - 999.9);
                if (supportWasted(self, longseal, *target)) pattern.score = 0.0f;
            } else if (supportWasted(self, skill, *target)) {
                pattern.score = 0.0f;
            }
            info("その範囲内の%s", target->name().c_str());
            if (pattern.score >= 1.0f) self.alerted = true;
        }
        // Only the sign matters: a bias of -1 and one of -50 both halve the score gathered so far.
        int targetBias = target->total(Ability::Target);
        if (targetBias < 0) {
            pattern.score *= 0.5f;
            info("装備効果により%sはターゲットになりづらくなった", target->name().c_str());
        } else if (targetBias > 0) {
            pattern.score *= 2.0f;
            info("装備効果により%sはターゲットになりやすくなった", target->name().c_str());
        }
        // Set after the bias and before the mode factor, so the bias of this target cannot lower
        // the forced score but the mode still can. The match is by charaId, so any unit with that
        // id qualifies.
        if (self.lasts(State::TargetFix) && self.valueOf(State::TargetFix) == target->charaId) pattern.score = 99999.0f;
        pattern.score *= AiModes::scoreFactor(context, *target);
    }
    return shieldBreakTarget;
}

namespace {

bool eligibleNearest(const Context& context, int target, const CChara& unit) {
    // targetPlayer goes with side 1 units and targetEnemy with sides 0 and 2; the side of the
    // deciding unit is not consulted. A skill with another target number finds nobody.
    bool eligible = (target == targetPlayer && isSide1(unit)) || (target == targetEnemy && !isSide1(unit));
    if (eligible && AiModes::targetsThirdSideOnly(context)) eligible = unit.side == 2;
    return eligible;
}

// What one candidate's reach grid shows of the units: whether the unit is
// alerted (a non-enemy in sight, or for a unit without sight one inside the
// grid) and the nearest unit it may aim at.
void noticeUnits(Context& context, const RangeGrid& grid, int target) {
    CChara& self = context.self;
    for (CChara* unit : context.units) {
        if (!unit) continue;
        int d = self.distanceTo(*unit);
        if (!isSide1(*unit) && d <= self.sight) self.alerted = true;
        int ux = unit->tileX(), uy = unit->tileY();
        // Units may have coordinates off the map, and the grid is indexed directly below, so the
        // bounds check has to come first.
        if (ux >= 0 && uy >= 0 && ux < WarGrid::size && uy < WarGrid::size) {
            uint8_t mark = grid[static_cast<size_t>(ux)][static_cast<size_t>(uy)];
            // Mark 3 counts for noticing a unit although searchPatterns aims only at marks 1 and
            // 2.
            if (mark >= 1 && mark <= 3 && self.sight == 0 && !isSide1(*unit)) self.alerted = true;
        }
        // The nearest unit is kept in the context across all candidates, so fallbackWalk sees the
        // closest one found for any skill. The strict comparison leaves a tie with the unit found
        // first.
        if (unit != &self && d < context.nearestDistance && eligibleNearest(context, target, *unit)) {
            context.nearest = unit;
            context.nearestDistance = d;
        }
    }
}

// The pattern search over every candidate skill. Returns true when a mode
// rule used a skill at once.
bool searchPatterns(Context& context, AiDecision& out) {
    CChara& self = context.self;
    WarScene& scene = warScene();
    static const int changeAttack = skillIds["Changeattack"];
    const bool catchAbility = hasCatchAbility(self);
    const int selfX = self.tileX();
    const int selfY = self.tileY();
    RangeGrid grid;
    RangeGrid area;
    for (int skill : context.candidates) {
        if (skippedCandidate(self, skill)) continue;
        AiModes::Candidate rule = AiModes::candidateRule(context, skill);
        if (rule == AiModes::Candidate::Skip) continue;
        // The caller's skill has to be set here, because think returns at once and never reaches
        // the choice that normally sets it.
        if (rule == AiModes::Candidate::UseNow) {
            context.skillOut = skill;
            out = aimAtSelf(self);
            return true;
        }

        self.buildRangeGrid(grid, skill, {.includeGivenSkill = true});
        const int target = getSkillTarget(skill);
        // Runs before the chase rule can skip the scan, so a chasing unit still gets alerted and
        // still records its nearest target.
        noticeUnits(context, grid, target);

        self.buildSkillScopeArea(area, skill);
        if (AiModes::addChasePattern(context, skill, grid)) continue;

        // The weapon, -1, is no entry of the skill table, so its kind is fixed here instead of
        // being looked up.
        const SkillKind kind = skill == -1 ? SkillKind::Attack : skillKindOf(skill);
        int sideKey;
        bool playerSide;
        // The target number is relative to the user. For a side 1 unit, a targetEnemy skill gives
        // sideKey 0 with playerSide true; for a unit of another side the same skill gives 1 and
        // false.
        if (isSide1(self)) {
            sideKey = target == targetPlayer ? 1 : 0;
            playerSide = target != targetPlayer;
        } else {
            sideKey = target == targetPlayer ? 0 : 1;
            playerSide = target == targetPlayer;
        }
        const bool recordsTargets = self.has(Ability::TripleAction);
        const int noTargetChara = self.lasts(State::NoTarget) ? self.valueOf(State::NoTarget) : -1;
        const bool noTargetLasts = self.lasts(State::NoTarget);

        for (int x = 0; x < WarGrid::size; ++x) {
            for (int y = 0; y < WarGrid::size; ++y) {
                uint8_t mark = grid[static_cast<size_t>(x)][static_cast<size_t>(y)];
                if (mark != 1 && mark != 2) continue;
                if (AiModes::dropsAimCell(context, x, y)) continue;
                std::vector<CChara*> caught = scene.unitsInScope(area, x, y, sideKey, {.playerSide = playerSide});
                if (caught.empty()) continue;
                // These exclusions hold only for a lone catch. A cell that also catches a second
                // unit stays a candidate, even with a cloaked one in it.
                if (caught.size() == 1) {
                    const CChara& only = *caught.front();
                    if (noTargetLasts && noTargetChara == only.charaId) continue;
                    if (only.lasts(State::Cloaking)) continue;
                    if (recordsTargets &&
                        (self.recordedTargets[0] == only.charaId || self.recordedTargets[1] == only.charaId))
                        continue;
                }
                info("%sの範囲内に攻撃対象を確認", skillLogName(skill).c_str());
                ActionPattern pattern;
                pattern.x = x;
                pattern.y = y;
                pattern.distance = std::abs(x - selfX) + std::abs(y - selfY);
                pattern.skill = skill;
                pattern.kind = kind;
                bool shieldBreak = valueCell(context, skill, kind, caught, pattern);
                // A zero score can still be kept when the catch has RevDamExtOnceDown, when the
                // unit has a catch ability, or for Changeattack.
                bool considered = pattern.score > 0.0f || shieldBreak || catchAbility || skill == changeAttack;
                if (!considered) continue;
                // For Heal and Support the exceptions above do not help: a score of exactly 0
                // means nothing to restore or a wasted state.
                if ((kind == SkillKind::Heal || kind == SkillKind::Support) && pattern.score == 0.0f) continue;
                context.patterns.push_back(pattern);
            }
        }
    }
    return false;
}

AiDecision fallbackWalk(Context& context) {
    CChara& self = context.self;
    bool named = false;
    CChara* unit = nullptr;
    AiDecision out;
    if (AiModes::fallback(context, named, unit, out)) return out;
    // When the mode names a unit, its answer stands even if it is null; the unit then does nothing
    // instead of going for the nearest one.
    if (!named) unit = context.nearest;
    // Null is tested first because the side check reads through the pointer. A unit never walks
    // toward its own group.
    if (!unit || isSide1(*unit) == isSide1(self)) {
        info("攻撃出来ず最も近い対象が敵同士のため何もしない");
    } else if (context.nearestDistance < self.sight) {
        info("最も近い %s (%d, %d) [%p] へ向けて移動", unit->name().c_str(), unit->tileX(), unit->tileY(),
             static_cast<void*>(unit));
        walkToward(self, unit->tileX(), unit->tileY());
    } else {
        info("攻撃範囲内にも視界内にも対象が居ないため何もしない");
    }
    logThinkingTime(context);
    return noAction();
}

}  // namespace

CChara* CChara::nearestPartyUnit() const {
    WarScene& scene = warScene();
    CChara* nearest = nullptr;
    int best = 9999;
    for (int i = 0; i < scene.unitCount(); ++i) {
        CChara* unit = scene.unitAt(i);
        if (!unit || unit->side != 0) continue;
        int d = distanceTo(*unit);
        // Ties stay with the earlier unit. The result is null when no side 0 unit is on the map,
        // so callers must test it.
        if (d < best) {
            best = d;
            nearest = unit;
        }
    }
    return nearest;
}

AiDecision CChara::think(int& skillOut, const std::vector<CChara*>& units) {
    Context context(*this, skillOut, units);
    context.startMs = platform::GetMillisecondTimer();

    static const int modeNo = aiTypeIds["No"];
    // Returns before anything else happens: no awareness check, no walk, and skillOut keeps the
    // caller's value.
    if (aiMode == modeNo) return noAction();

    AiDecision out;
    if (AiModes::beforeAwareness(context, out)) return out;

    static const int targetNear = aiTypeIds["Targetnear"];
    if (aiMode == targetNear) {
        const CChara* nearest = nullptr;
        int best = 0;
        for (const CChara* unit : units) {
            if (!unit || unit->side == 1) continue;
            int d = distanceTo(*unit);
            // best means nothing until a first unit is held, hence the null test in front; without
            // it the initial 0 would reject every unit.
            if (!nearest || d < best) {
                nearest = unit;
                best = d;
            }
        }
        context.thirdSideNearest = nearest && nearest->side == 2;
    }

    // Has to run before the pattern search, since alert may raise sight to 99 and noticeUnits
    // compares distances with it.
    checkAwareness(context);

    info("%s (%d, %d) [%p] が思考を開始...", name().c_str(), tileX(), tileY(), static_cast<void*>(this));

    // The weapon goes in first. As the choice below prefers the later pattern on equal scores, a
    // skill beats the weapon in a tie.
    context.candidates.push_back(-1);
    for (int skill : usableSkills()) context.candidates.push_back(skill);

    if (AiModes::specialAction(context, out)) return out;
    if (retreat(context, out)) return out;
    if (searchPatterns(context, out)) return out;

    // Tested after the search because noticeUnits fills in the distance and may set the flag. A
    // unit that ends here still gets its tile events, which also mark it as done.
    if (context.nearestDistance >= sight && !alerted) {
        info("視界内に攻撃対象が居ないため何もしない");
        checkTileEvents({.refreshRanges = true});
        logThinkingTime(context);
        return noAction();
    }

    alerted = true;
    if (context.patterns.empty()) {
        skillOut = -1;
        info("攻撃範囲に攻撃対象は居ない");
        return fallbackWalk(context);
    }
    info("攻撃範囲に合計%d通りの行動パターンを確認", static_cast<int>(context.patterns.size()));

    float best = 0.0f;
    const ActionPattern* chosen = nullptr;
    for (const ActionPattern& pattern : context.patterns) {
        // Starting from 0 with >= lets a pattern scoring exactly 0 be chosen while negative ones
        // are not. Ties go to the last: of 0.5, 1.2 and 1.2 the third wins.
        if (pattern.score >= best) {
            chosen = &pattern;
            best = pattern.score;
            skillOut = pattern.skill;
        }
    }
    // Every pattern scoring below 0: nothing is worth doing; the unit neither
    // walks nor acts.
    if (!chosen) {
        logThinkingTime(context);
        return noAction();
    }

    info("ターゲット位置 (%d, %d) へ %s に決定", chosen->x, chosen->y, skillLogName(skillOut).c_str());
    // The weapon stops at its maximum range and a skill at its maximum scope, so the unit does not
    // walk onto the aimed cell when it can act from farther away.
    int stopDistance = skillOut == -1 ? weaponMaxRange() : getSkillScopeMax(skillOut);
    moveToward(chosen->x, chosen->y, {.stopBeforeOccupied = true, .stopDistance = stopDistance, .instant = false});
    logThinkingTime(context);
    return aimAt(chosen->x, chosen->y);
}
