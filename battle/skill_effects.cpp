// The last stage of a hit: the skill's state entries, then its effect codes
// in a fixed order.
#include <algorithm>
#include <cmath>
#include <functional>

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

// Applies what a hit leaves behind once its result is known. applySkillEffects gives the skill's
// state entries first, then walks effectSteps from top to bottom and runs the steps whose code the
// skill has; steps with code None run on every hit and test their own conditions. The steps share
// one Hit, which carries the two units, the result and two notes, targetMovable and direction,
// that one step writes for later ones. The order of the table is therefore part of the behaviour:
// moving a row changes what its step sees.
Zorel::RandomGen& skillRandom();

namespace {

// The product is formed in double, so it can't overflow int, and the quotient is cut toward zero:
// 15 percent of 30 is 4.5 and gives 4, of -30 gives -4.
int percentOf(int x, int y) { return static_cast<int>(std::trunc(x * static_cast<double>(y) / 100.0)); }
bool inGrid(int x, int y) { return x >= 0 && y >= 0 && x < WarGrid::size && y < WarGrid::size; }
int abilityOf(const CChara& unit, Ability ability) { return unit.total(ability); }
void give(CChara& unit, State state, int turns, int value, CChara* source = nullptr, bool ignoreGuards = false) {
    unit.addState(state, turns, value, {.source = source, .ignoreGuards = ignoreGuards});
}
// Takes the state as a number, for ids that come from skill or character data rather than from the
// State enum.
void giveId(CChara& unit, int id, int turns, int value, CChara* source = nullptr, bool ignoreGuards = false) {
    unit.addState(id, turns, value, {.source = source, .ignoreGuards = ignoreGuards});
}

void startEffectAt(const CChara& unit, const char* name) {
    // A unit without a battler has no position to read, so the effect then starts at (0, 0).
    int x = unit.battler ? static_cast<int>(unit.battler->x) : 0;
    int y = unit.battler ? static_cast<int>(unit.battler->y) : 0;
    startUnitEffect(name, x, y, x, y);
}

// One hit's skill, its two units and what the effect steps note for the
// steps after them.
struct Hit {
    CChara& a;
    CChara& t;
    int skill;
    // The hit's HP result, from which absorb, absorbMp and returnDamage take their share.
    int result;
    bool quick;
    WarScene& scene;
    bool targetMovable = true;  // T lacks NoForceMove, read before the moves
    int direction = 0;          // from A to T, read before Push and Back

    bool has(EffectCode code) const { return skillHasEffect(skill, code); }
    int param(EffectCode code, int k) const { return getSkillEffectParam(skill, code, k); }
};

// The 13 cells of distance up to 2 in the overlay order.
constexpr int overlayOffsets[13][2] = {{0, 0}, {1, 0},  {0, 1},  {-1, 0},  {0, -1}, {2, 0}, {1, 1},
                                       {0, 2}, {-1, 1}, {-2, 0}, {-1, -1}, {0, -2}, {1, -1}};

// A diamond's radius beyond which no more cells of the grid are reached.
constexpr int wholeGridRadius = 2 * WarGrid::size;

// Clears the diamond the skill can reach around the aimed cell, by setting overlay kind -1 with 0
// turns.
void clearOverlays(const Hit& hit) {
    WarScene& scene = warScene();
    GridCell aimed = scene.aimedCell();
    // The clamp keeps a negative range from reaching diamondCells and a huge one from listing
    // cells far beyond the grid.
    int radius = std::clamp(getSkillRangeMax(hit.skill), 0, wholeGridRadius);
    for (auto [x, y] : Zorel::diamondCells(aimed.x, aimed.y, radius))
        if (inGrid(x, y)) scene.setCellOverlay(x, y, -1, 0);
}

void breakTerrainAround(int cx, int cy) {
    WarScene& scene = warScene();
    // The grid test must stay first, since the diamond of a cell near the edge runs off the grid.
    for (auto [x, y] : Zorel::diamondCells(cx, cy, 3))
        if (inGrid(x, y) && scene.isBreakableCell(x, y)) scene.breakCell(x, y);
}

}  // namespace

// Walks eight rays, not full rings: i % 8 picks the direction and i / 8 + 1 the distance. For i =
// 9 that is direction (1, 1) at distance 2, cell (x + 2, y + 2); a cell such as (x + 2, y + 1) is
// not tried. The start cell itself isn't tried either.
GridCell findCellAround(int x, int y, const std::function<bool(int, int)>& accepts) {
    static constexpr int directions[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int i = 0; i < 8 * 47; ++i) {
        int k = i / 8 + 1;
        int cx = x + directions[i % 8][0] * k;
        int cy = y + directions[i % 8][1] * k;
        // The grid test runs before `accepts`, so a predicate is not asked about negative
        // coordinates; isOpenMapCell relies on this.
        if (inGrid(cx, cy) && accepts(cx, cy)) return {cx, cy};
    }
    // moveUnit recognises this result by its negative x and leaves the unit where it is.
    return {-1, -1};
}

namespace {

bool isFree(int x, int y) { return warScene().isCellFree(x, y); }

// Any cell of the stage, whatever its terrain, that no unit stands on. The
// stage lies from cell (0, 0), as the loader puts it.
bool isOpenMapCell(int x, int y) {
    // Tests the upper bounds alone, so call it with cells that are already known not to be
    // negative.
    WarScene& scene = warScene();
    return x < scene.mapWidth() && y < scene.mapHeight() && !scene.unitAtCell(x, y);
}

// Mode 0 slides and any other value warps. The callers pass the effect's first parameter, and a
// missing one reads as 0, a slide.
void moveUnit(CChara& unit, GridCell cell, int mode) {
    if (cell.x < 0) return;
    if (mode == 0)
        unit.slideToTile(cell.x, cell.y);
    else
        unit.warpToTile(cell.x, cell.y, 60);
}

// Indexed by Hit::direction. Push adds the offset and Back subtracts it, so both use the one
// table.
constexpr int stepOffsets[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

// The first parameter picks the character from summonKeys, the second is the most units of that
// character the map may hold.
void summon(const Hit& hit) {
    int p1 = hit.param(EffectCode::Summon, 0);
    int limit = hit.param(EffectCode::Summon, 1);
    // The range is checked before the cast to size_t, which would turn a negative number into a
    // huge index.
    if (p1 < 0 || p1 >= static_cast<int>(summonKeys.size())) return;
    int charaId = getCharaId(summonKeys[static_cast<size_t>(p1)]);
    WarScene& scene = warScene();
    int count = 0;
    // Counts units of that charaId whatever their side, so the limit is shared by both sides.
    for (int i = 0; i < scene.unitCount(); ++i) {
        CChara* unit = scene.unitAt(i);
        if (unit && unit->charaId == charaId) ++count;
    }
    GridCell aimed = scene.aimedCell();
    // With a limit of 2 and two such units present nothing is summoned; a limit of 0, which a
    // missing parameter gives, summons none at all.
    if (count >= limit || !scene.isCellFree(aimed.x, aimed.y)) return;
    CChara* unit = scene.spawnUnit(charaId, aimed.x, aimed.y, {.search = true}, hit.a.level, hit.a.side, ItemObject(),
                                   ItemObject(), {});
    // spawnUnit can come back without a unit, so the bonus and the flag below need this test.
    if (!unit) return;
    // The ability's total serves both as the condition and as the strength of the AllUp state; 0
    // gives no state.
    if (int n = abilityOf(hit.a, Ability::KeySkillCallPowerUP)) give(*unit, State::AllUp, 99, n);
    unit->summoned = true;
}

}  // namespace

namespace {

// The steps of the effect codes, each run when the skill has its code (a
// step without a code decides for itself).

void forceVenom(Hit& hit) { give(hit.t, State::Venom, stateDefault, stateDefault, &hit.a, true); }
// The forced states pass ignoreGuards as true whether or not the attacker has IgnoreStateGuard,
// unlike the state entries in applySkillEffects.
void forceDizzy(Hit& hit) { give(hit.t, State::Dizzy, stateDefault, stateDefault, &hit.a, true); }
void forceSeal(Hit& hit) { give(hit.t, State::Seal, stateDefault, stateDefault, &hit.a, true); }
void resurrectReset(Hit& hit) { hit.t.resurrectUsed = false; }
// Ends the state by zeroing its turns and leaves its value alone. It runs before the Attri steps,
// so a skill with both codes removes the old attribute and then gives the new one.
void removeAttribute(Hit& hit) { hit.t.states[static_cast<size_t>(numberOf(State::Attri))].turns = 0; }

void hpPerAtkUp(Hit& hit) {
    CChara& t = hit.t;
    // A maximum of 0 counts as ratio 0, which avoids the division by zero and gives the largest
    // bonus.
    float ratio = t.maxHp() > 0 ? static_cast<float>(t.hp) / static_cast<float>(t.maxHp()) : 0.0f;
    // The bonus runs from 2 at full HP to 12 at none, fraction dropped: 25 of 100 HP gives 0.75 *
    // 10 + 2 = 9.5, so 9.
    give(t, State::AtkUp, stateDefault, static_cast<int>((1.0 - ratio) * 10.0 + 2.0));
}

// Empties the attacker's MP, not the target's. AbsorbMP and MPDrain come later in the table, so
// what they bring is added after the emptying.
void allMpDamage(Hit& hit) { hit.a.setMp(0); }

// Any side, protected or not. The abilities go with the items, as when a
// weapon is broken: a stripped unit keeps no guard or counter of them.
void removeEquipment(Hit& hit) {
    CChara& t = hit.t;
    // The items go to the party's bags before the slots are overwritten; the other order would
    // store empty items.
    partyStock().addToBag0(t.weapon);
    partyStock().addToBag1(t.armor);
    t.weapon = ItemObject();
    t.armor = ItemObject();
    // Must follow the clearing of both slots, so that the totals are worked out without the items.
    t.recalcAbilities();
}

// A running state's value, else 0.
int runningValue(const CChara& unit, State state) { return unit.lasts(state) ? unit.valueOf(state) : 0; }

// Stacks on the running state: with a second parameter of 2 and an AtkUp of 4 still running, the
// new value is 6. Once the state has lapsed the chain starts again from 2.
void chainAtkUp(Hit& hit) {
    give(hit.a, State::AtkUp, hit.param(EffectCode::ChainAtkUp, 0),
         hit.param(EffectCode::ChainAtkUp, 1) + runningValue(hit.a, State::AtkUp));
}

void chainMatkUp(Hit& hit) {
    give(hit.a, State::MatkUp, hit.param(EffectCode::ChainMatkUp, 0),
         hit.param(EffectCode::ChainMatkUp, 1) + runningValue(hit.a, State::MatkUp));
}

void randomState(Hit& hit) {
    static constexpr State randomStates[6] = {State::Venom,  State::Burn,   State::Stone,
                                              State::Freeze, State::Terror, State::Seal};
    give(hit.t, randomStates[skillRandom().step() % 6], stateDefault, stateDefault);
}

// Runs after the state entries and RandomState, so it also meets ailments the same skill has just
// given the target.
void cure(Hit& hit) { hit.t.cureAilments(); }

// Attri1 .. Attri7: the attribute number as the state's value.
template <int attribute>
void giveAttribute(Hit& hit) {
    // The attribute is a template argument so that each number yields a plain function that fits
    // an effectSteps row.
    give(hit.t, State::Attri, stateDefault, attribute);
}

void randomAttribute(Hit& hit) {
    // The remainder 0 to 6 plus 1 gives 1 to 7, the same numbers the fixed Attri steps use.
    give(hit.t, State::Attri, stateDefault, 1 + static_cast<int>(skillRandom().step() % 7));
}

// The 13 cells around the aimed cell get the overlay kind for three turns.
template <int kind>
void areaOverlay(Hit& hit) {
    GridCell aimed = hit.scene.aimedCell();
    for (const auto& offset : overlayOffsets) {
        int x = aimed.x + offset[0];
        int y = aimed.y + offset[1];
        // Cells beyond the edge are dropped, not moved inward: aimed at (0, 0), 6 of the 13 cells
        // remain.
        if (inGrid(x, y)) hit.scene.setCellOverlay(x, y, kind, 3);
    }
}

// Two codes lead here, so the row carries None and the test is made inside. It comes after the
// Area steps and therefore also clears overlays they have just laid within the skill's range.
void removeAreaOverlays(Hit& hit) {
    if (hit.has(EffectCode::AreaRemove) || hit.has(EffectCode::AreaCrash)) clearOverlays(hit);
}

// The attacker's own cell may lie outside the diamond that removeAreaOverlays clears, so AreaCrash
// handles it separately.
void clearOwnCellOverlay(Hit& hit) { hit.scene.setCellOverlay(hit.a.tileX(), hit.a.tileY(), -1, 0); }
void breakTerrainAtAim(Hit& hit) { breakTerrainAround(hit.scene.aimedCell().x, hit.scene.aimedCell().y); }
void breakTerrainAtTarget(Hit& hit) { breakTerrainAround(hit.t.tileX(), hit.t.tileY()); }
void mpDamage(Hit& hit) { hit.t.spendMp(hit.param(EffectCode::MPDam, 0)); }
// A tenth of the result, fraction dropped: 57 gives 5.
void absorbMp(Hit& hit) { hit.a.changeMp(static_cast<int>(hit.result * 0.1)); }
void mpHeal(Hit& hit) { hit.t.changeMp(hit.param(EffectCode::MPHeal, 0)); }
// The parameter is a percentage of the result: 25 on a result of 90 heals 22.
void absorb(Hit& hit) { hit.a.heal(percentOf(hit.param(EffectCode::Absorb, 0), hit.result)); }

void keySkill(Hit& hit) {
    // The abilities read below belong to the attacker, but they act only when the target is on
    // side 0.
    if (hit.t.side != 0) return;
    if (int n = abilityOf(hit.a, Ability::KeySkillHeal)) hit.t.heal(n);
    if (int n = abilityOf(hit.a, Ability::KeySkillTargetStateDamUp)) give(hit.a, State::DamUp, stateDefault, n);
}

// The strength grows with the battle: on turn 4 the value is 5.
void allUpTurn(Hit& hit) { give(hit.a, State::AllUp, 2, hit.scene.getTurn() + 1); }

// Lets the target act again: its turn flags are cleared and its range grid is rebuilt with the
// usable skills included.
void react(Hit& hit) {
    CChara& t = hit.t;
    t.extraAction = false;
    t.done = false;
    t.attacked = false;
    t.buildRangeGrid(t.rangeGrid, -1, {.includeUsableSkills = true});
}

// In this and the next two steps the state's value holds the attacker's charaId, not a strength.
void temptation(Hit& hit) { give(hit.t, State::TargetFix, stateDefault, hit.a.charaId); }
void noTemptation(Hit& hit) { give(hit.t, State::NoTarget, stateDefault, hit.a.charaId); }
void divortion(Hit& hit) { give(hit.t, State::Divortion, stateDefault, hit.a.charaId); }

void areaPower(Hit& hit) {
    // Kinds below 1 count as no overlay. The Area steps run earlier, so the ground is judged as
    // they left it.
    if (hit.scene.map().overlayKind(hit.t.tileX(), hit.t.tileY()) >= 1)
        give(hit.t, hit.t.side == 1 ? State::AllDown : State::AllUp, stateDefault, 3);
}

void breakWeapon(Hit& hit) {
    hit.t.removeWeapon(false);
    // The short form of the fight leaves out the effect; the weapon is removed either way.
    if (!hit.quick) startEffectAt(hit.t, "Crash");
}

void removeOwnWeapon(Hit& hit) { hit.a.removeWeapon(false); }

void breakArmor(Hit& hit) {
    hit.t.removeArmor();
    if (!hit.quick) startEffectAt(hit.t, "Crash");
}

void returnDamage(Hit& hit) {
    // A parameter of 50 on a result of 81 costs the attacker 40 HP.
    hit.a.takeDamage(percentOf(hit.param(EffectCode::ReturnDamage, 0), hit.result), {.lethal = true});
}
void resurrect(Hit& hit) { hit.scene.reviveFallenUnit(); }

void statusCopy(Hit& hit) {
    // Stores the target's address, not a copy of its values, so the target must live as long as
    // the pointer is used. It is set before the state is given, so it's in place when addState
    // runs.
    hit.a.copiedUnit = &hit.t;
    give(hit.a, State::StatusCopy, stateDefault, stateDefault);
}

void getRandomItem(Hit&) {
    // The bounds match the 16 entries of randomItemTable and must change together with its size.
    int item = randomItemTable[static_cast<size_t>(skillRandom().next(0, 15))];
    partyStock().obtainItem(ItemObject(item, 0, 0, 0, 0, false), true);
}

// Brings in up to two units with the attacker's charaId, level and weapon, always on side 1,
// searching from the target's cell.
void summonEnemy(Hit& hit) {
    CChara& a = hit.a;
    for (int i = 0; i < 2; ++i) {
        CChara* unit = hit.scene.spawnUnit(a.charaId, hit.t.tileX(), hit.t.tileY(), {.search = true}, a.level, 1,
                                           a.weapon, ItemObject(), {});
        if (unit) unit->checkTileEvents();
    }
}

void noteTargetMovable(Hit& hit) { hit.targetMovable = abilityOf(hit.t, Ability::NoForceMove) == 0; }

void targetToMe(Hit& hit) {
    // A unit that targets itself is not pulled, and neither is one noted as having NoForceMove.
    if (hit.targetMovable && &hit.t != &hit.a)
        moveUnit(hit.t, findCellAround(hit.a.tileX(), hit.a.tileY(), isFree), hit.param(EffectCode::TargetToMy, 0));
}

void targetToMeForced(Hit& hit) {
    if (hit.targetMovable && &hit.t != &hit.a)
        moveUnit(hit.t, findCellAround(hit.a.tileX(), hit.a.tileY(), isOpenMapCell),
                 hit.param(EffectCode::TargetToMyForce, 0));
}

void meToTarget(Hit& hit) {
    // The target stays put here, so its NoForceMove does not matter.
    moveUnit(hit.a, findCellAround(hit.t.tileX(), hit.t.tileY(), isFree), hit.param(EffectCode::MyToTarget, 0));
}

void warpToAim(Hit& hit) {
    GridCell aimed = hit.scene.aimedCell();
    if (hit.scene.isCellFree(aimed.x, aimed.y)) hit.a.warpToTile(aimed.x, aimed.y, 60);
}

void moveToAim(Hit& hit) {
    GridCell aimed = hit.scene.aimedCell();
    if (hit.scene.isCellFree(aimed.x, aimed.y)) hit.a.slideToTile(aimed.x, aimed.y);
}

// The mask keeps the value within stepOffsets. It is noted before push because push changes the
// target's cell, and back must still use the line between the units as it was.
void noteDirection(Hit& hit) { hit.direction = hit.a.directionTo(hit.t) & 3; }

// The Push code, or a normal attack by a unit with PushAttack.
void push(Hit& hit) {
    if (!(hit.has(EffectCode::Push) || (hit.skill == -1 && abilityOf(hit.a, Ability::PushAttack) != 0)) ||
        !hit.targetMovable)
        return;
    // With direction 0 a target at (5, 4) is pushed to (6, 4); if that cell isn't free it stays.
    int x = hit.t.tileX() + stepOffsets[hit.direction][0];
    int y = hit.t.tileY() + stepOffsets[hit.direction][1];
    if (hit.scene.isCellFree(x, y))
        hit.t.moveToward(x, y, {.stopBeforeOccupied = false, .stopDistance = 0, .instant = false});
}

void back(Hit& hit) {
    // Subtracting the offset leads away from the target: with direction 0 an attacker at (4, 4)
    // steps to (3, 4).
    int x = hit.a.tileX() - stepOffsets[hit.direction][0];
    int y = hit.a.tileY() - stepOffsets[hit.direction][1];
    if (hit.scene.isCellFree(x, y))
        hit.a.moveToward(x, y, {.stopBeforeOccupied = false, .stopDistance = 0, .instant = false});
}

// Sides do not matter.
void change(Hit& hit) {
    if (!hit.targetMovable) return;
    // The target's cell is saved first, since after its warp the attacker would otherwise be sent
    // to its own old cell.
    int tx = hit.t.tileX();
    int ty = hit.t.tileY();
    hit.t.warpToTile(hit.a.tileX(), hit.a.tileY(), 60);
    hit.a.warpToTile(tx, ty, 60);
}

void summonStep(Hit& hit) { summon(hit); }

void bioUp(Hit& hit) {
    CChara& t = hit.t;
    std::vector<Zorel::String> fields = Zorel::String(gameDatabase().chara.get(t.charaId, "bio")).split("'");
    // The bio cell holds state name, turns and an optional value, split at the apostrophe. With
    // fewer than two fields the unit gets AllUp for 3 turns; a missing third field gives value 0.
    if (fields.size() < 2)
        give(t, State::AllUp, 3, 1);
    else
        giveId(t, getStateId(fields[0]), fields[1].toInt(), fields.size() > 2 ? fields[2].toInt() : 0, &hit.a);
}

// Value 1, value 2, then off.
void repeatDamage(Hit& hit) {
    CChara& a = hit.a;
    int id = numberOf(State::RepeatDam);
    // Turns are checked apart from the value because switching off zeroes only the turns: a
    // leftover value of 2 must start the cycle again at 1.
    bool running = a.stateTurns(id) != 0;
    int value = a.stateValue(id);
    if (!running || value == 0)
        giveId(a, id, 2, 1);
    else if (value == 1)
        giveId(a, id, 2, 2);
    else if (value == 2)
        a.states[static_cast<size_t>(id)].turns = 0;
}

// The effect plays where the unit stands on the screen, the camera's scroll
// taken off, like every effect drawn over the map.
void emotionUp(Hit& hit) {
    CChara& t = hit.t;
    t.addEmotion(50);
    startUnitEffect("EmotionUP", t.screenX(0), t.screenY(0), t.screenX(0), t.screenY(0));
}

void decreaseOwnHp(Hit& hit) { hit.a.takeDamage(hit.param(EffectCode::DecMyHP, 0), {.lethal = true}); }

// TerrorKill, DizzyKill and BurnKill kill at most once.
void killByAilment(Hit& hit) {
    const CChara& t = hit.t;
    // The states are read now, so an ailment given earlier in this same hit counts. One joined
    // condition means that a target with two of them is struck once.
    if ((hit.has(EffectCode::TerrorKill) && t.stateTurns(numberOf(State::Terror)) != 0) ||
        (hit.has(EffectCode::DizzyKill) && t.stateTurns(numberOf(State::Dizzy)) != 0) ||
        (hit.has(EffectCode::BurnKill) && t.stateTurns(numberOf(State::Burn)) != 0))
        hit.t.takeDamage(hit.t.hp, {.lethal = true});
}

void mpDrain(Hit& hit) {
    // The attacker's gain is based on the MP really lost, not on the amount asked for: if 12 are
    // lost and the second parameter is 50, it gains 6.
    int before = hit.t.mp;
    hit.t.spendMp(hit.param(EffectCode::MPDrain, 0));
    hit.a.changeMp(percentOf(hit.param(EffectCode::MPDrain, 1), before - hit.t.mp));
}

// Neither is held to the maximum HP.
void setOwnHp(Hit& hit) { hit.a.setHp(hit.param(EffectCode::MyHP, 0)); }

void swapHp(Hit& hit) {
    // Kept aside because the next line overwrites the attacker's HP.
    int hp = hit.a.hp;
    hit.a.setHp(hit.t.hp);
    hit.t.setHp(hp);
}

// One row of effectSteps. A new effect needs a function and a row, and the row's place decides
// which earlier changes it sees.
struct EffectStep {
    EffectCode code;  // None: the step runs on every hit and decides itself
    void (*apply)(Hit&);
};

// Every effect code that acts in hit resolution, in the order they act.
constexpr EffectStep effectSteps[] = {
    {EffectCode::ForceVenom, forceVenom},
    {EffectCode::ForceDizzy, forceDizzy},
    {EffectCode::ForceSeal, forceSeal},
    {EffectCode::ResurrectReset, resurrectReset},
    {EffectCode::RemoveAttri, removeAttribute},
    {EffectCode::HPPerAtkUp, hpPerAtkUp},
    {EffectCode::AllMPDam, allMpDamage},
    {EffectCode::RemoveEquip, removeEquipment},
    {EffectCode::ChainAtkUp, chainAtkUp},
    {EffectCode::ChainMatkUp, chainMatkUp},
    {EffectCode::RandomState, randomState},
    {EffectCode::Cure, cure},
    {EffectCode::AttriFire, giveAttribute<1>},
    {EffectCode::AttriWater, giveAttribute<2>},
    {EffectCode::AttriWind, giveAttribute<3>},
    {EffectCode::AttriGround, giveAttribute<4>},
    {EffectCode::AttriPoison, giveAttribute<5>},
    {EffectCode::AttriLight, giveAttribute<6>},
    {EffectCode::AttriDark, giveAttribute<7>},
    {EffectCode::AttriRandom, randomAttribute},
    {EffectCode::AreaFire, areaOverlay<2>},
    {EffectCode::AreaWater, areaOverlay<3>},
    {EffectCode::AreaWind, areaOverlay<4>},
    {EffectCode::AreaGround, areaOverlay<5>},
    {EffectCode::AreaPoison, areaOverlay<6>},
    {EffectCode::AreaLight, areaOverlay<7>},
    {EffectCode::AreaDark, areaOverlay<8>},
    {EffectCode::AreaVenom, areaOverlay<10>},
    {EffectCode::AreaBurn, areaOverlay<11>},
    {EffectCode::AreaWaterTerrain, areaOverlay<9>},
    {EffectCode::None, removeAreaOverlays},
    {EffectCode::AreaCrash, clearOwnCellOverlay},
    {EffectCode::TerrainBreak, breakTerrainAtAim},
    {EffectCode::NearTerrainBreak, breakTerrainAtTarget},
    {EffectCode::MPDam, mpDamage},
    {EffectCode::AbsorbMP, absorbMp},
    {EffectCode::MPHeal, mpHeal},
    {EffectCode::Absorb, absorb},
    {EffectCode::Key, keySkill},
    {EffectCode::AllUpTurn, allUpTurn},
    {EffectCode::React, react},
    {EffectCode::Temptation, temptation},
    {EffectCode::NoTemptation, noTemptation},
    {EffectCode::Divortion, divortion},
    {EffectCode::AreaPower, areaPower},
    {EffectCode::BreakWeapon, breakWeapon},
    {EffectCode::RemoveWeapon, removeOwnWeapon},
    {EffectCode::BreakArmor, breakArmor},
    {EffectCode::ReturnDamage, returnDamage},
    {EffectCode::Resurrect, resurrect},
    {EffectCode::StatusCopy, statusCopy},
    {EffectCode::GetRandomItem, getRandomItem},
    {EffectCode::SummonEnemy, summonEnemy},
    {EffectCode::None, noteTargetMovable},
    {EffectCode::TargetToMy, targetToMe},
    {EffectCode::TargetToMyForce, targetToMeForced},
    {EffectCode::MyToTarget, meToTarget},
    {EffectCode::Warp, warpToAim},
    {EffectCode::Move, moveToAim},
    {EffectCode::None, noteDirection},
    {EffectCode::None, push},
    {EffectCode::Back, back},
    {EffectCode::Change, change},
    {EffectCode::Summon, summonStep},
    {EffectCode::BioUp, bioUp},
    {EffectCode::RepeatDam, repeatDamage},
    {EffectCode::EmotionUp, emotionUp},
    {EffectCode::DecMyHP, decreaseOwnHp},
    {EffectCode::None, killByAilment},
    {EffectCode::MPDrain, mpDrain},
    {EffectCode::MyHP, setOwnHp},
    {EffectCode::HPChange, swapHp},
};

}  // namespace

void applySkillEffects(CChara& a, CChara& t, int skill, int result, bool quick) {
    Hit hit{.a = a, .t = t, .skill = skill, .result = result, .quick = quick, .scene = warScene()};
    // Applies to states given to the target; states the skill gives its own user pass false.
    bool ignoreGuards = abilityOf(a, Ability::IgnoreStateGuard) != 0;
    // A skill without a record, such as -1 for the weapon, has no entries, yet the steps below
    // still run, which PushAttack needs.
    for (const SkillStateEntry& entry : getSkillRecord(skill).states) {
        CChara& receiver = entry.toAttacker ? a : t;
        giveId(receiver, entry.stateId, entry.turns, entry.value, &a, !entry.toAttacker && ignoreGuards);
    }
    for (const EffectStep& step : effectSteps)
        if (step.code == EffectCode::None || hit.has(step.code)) step.apply(hit);
}
