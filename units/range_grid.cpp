// Where a unit can move and strike this turn, and its walks over the grid.
//
// The grid is built in a wider working grid: each cell holds a signed 16-bit
// value, -1 untouched, -2 passed inside the weapon's minimum range, or a band
// base plus the move points or range steps left. The bands are far apart, so
// any move points and reaches fit, and the finished grid is normalised to the
// five codes 0, 1, 2, 3 and 101.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>

#include "database/database.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "engine/game_services.h"
#include "database/skills.h"
#include "units/chara.h"
#include "units/range_fill.h"
#include "units/chara_data.h"
#include "units/unit_codes.h"

using namespace RangeFill;

namespace {

constexpr int jumpCell = 101;
constexpr int skillTargetEnemy = 1;
constexpr int skillTargetChara = 4;
constexpr int scenarioWithoutStrikes = 22;

// Stationary AI modes: the unit never moves.
bool isStationary(int aiMode) {
    static const std::array<int, 9> modes = {aiTypeIds["Nomove"],    aiTypeIds["OnlyUp"],     aiTypeIds["No"],
                                             aiTypeIds["NpcMayuri"], aiTypeIds["NpcMatsuri"], aiTypeIds["Hanabi"],
                                             aiTypeIds["Setsuna"],   aiTypeIds["Mayuri1"],    aiTypeIds["FinalYurika"]};
    return std::find(modes.begin(), modes.end(), aiMode) != modes.end();
}

// Scratch data of one grid build. moveFill reads occupancy and the movement flags and leaves its
// marks in grid and edge; the strike and reach fills then start from edge. Occupancy and flags
// therefore have to be set before moveFill runs.
struct BuildState {
    const CChara& unit;
    const MapQueries& map;
    WorkGrid grid;
    ByteGrid occupancy;
    ByteGrid edge{};
    int wind = 0;
    bool throughFoes = false;
    bool flying = false;
    int waterCost = 99;
    bool noTerrain = false;
    bool wallThrough = false;

    int stepCost(int x, int y) const { return map.moveCost(x, y, flying, waterCost, noTerrain, wallThrough); }

    // Depth-first move fill; a neighbour is entered only when it would gain.
    void moveFill(int x, int y, int px, int py, int budget, int direction) {
        if (!onGrid(x, y)) return;
        // Wind charges one extra point for a step in its own direction: 1 is a step left, -1 a
        // step right. Up, down and the start cell carry 0 and never pay it.
        int left = budget - stepCost(x, y) - (wind != 0 && wind == direction ? 1 : 0);
        int occupant = occupancy[x][y];
        // A unit of the opposing side costs 99 more, which puts its cell out of budget: with 4
        // points left the result is -95. Units of the own side can be walked through.
        if (occupant != freeCell && (occupant == 0) != (unit.side == 1) && !throughFoes) left -= 99;
        if (left < 0) {
            // The edge is the cell the step came from, not the refused one. A start cell that is
            // refused marks itself, so a unit without budget still has an origin for its strikes.
            edge[px][py] = 1;
            return;
        }
        grid[x][y] = static_cast<int16_t>(moveBase + left);
        static constexpr std::array<int, 4> directions = {1, 0, -1, 0};
        for (size_t i = 0; i < neighbourOffsets.size(); ++i) {
            int nx = x + neighbourOffsets[i][0], ny = y + neighbourOffsets[i][1];
            // A neighbour that already holds left - 1 or more is skipped, since a step of cost 1
            // could leave no more there: with 3 left, a cell marked 12 is passed by and one marked
            // 11 is entered.
            if (onGrid(nx, ny) && grid[nx][ny] - moveBase < left - 1) moveFill(nx, ny, x, y, left, directions[i]);
        }
    }

    template <class Visit>
    void forEachEdgeNeighbour(Visit visit) const {
        RangeFill::forEachEdgeNeighbour(occupancy, edge, visit);
    }
};

}  // namespace

int CChara::stepCostAt(int x, int y, bool useAbilities) const {
    bool flying = stateTurns(UnitCodes::states().simbolFly) != 0;
    return warScene().map().moveCost(x, y, flying, waterMoveCost(), useAbilities && has(Ability::NoTerrain),
                                     useAbilities && has(Ability::WallThrough));
}

namespace {

// Marks the cells other units stand on (1 a friend of the player, 0 an
// enemy) and returns the friend whose NearFriendMoveToMy lets the unit jump
// next to it (the last one in list order), or null.
const CChara* markOccupiedCells(BuildState& build, const CChara& unit) {
    WarScene& scene = warScene();
    const CChara* jumpPartner = nullptr;
    for (int i = 0; i < scene.unitCount(); ++i) {
        const CChara* other = scene.unitAt(i);
        if (!other || other == &unit) continue;
        if (onGrid(other->tileX(), other->tileY()))
            build.occupancy[other->tileX()][other->tileY()] = other->side != 1 ? 1 : 0;
        if (other->side == unit.side && other->has(Ability::NearFriendMoveToMy) && unit.distanceTo(*other) < 4)
            jumpPartner = other;
    }
    return jumpPartner;
}

// The farthest reach (scope plus range) of the skills the grid shows.
int longestSkillReach(const CChara& unit, int skill, bool includeUsableSkills, bool includeGivenSkill) {
    // Seal rules out both the usable and the given skills, so the reach is 0 and neither reach
    // fill marks anything.
    const bool sealed = unit.lasts(State::Seal);
    int maxReach = 0;
    if (includeUsableSkills && !sealed) {
        for (int s : unit.usableSkills()) {
            int reach = getSkillScopeMax(s) + getSkillRangeMax(s);
            if (reach >= 99 && Zorel::gameServices().setting("no99Range") == 1) continue;
            SkillKind kind = skillKindOf(s);
            int target = getSkillTarget(s);
            bool aimsAtUnits = kind != SkillKind::Support || target == skillTargetEnemy || target == skillTargetChara;
            if (unit.canUseSkill(s) && kind != SkillKind::Heal && aimsAtUnits) maxReach = std::max(maxReach, reach);
        }
    }
    if (includeGivenSkill && !sealed && unit.canUseSkill(skill))
        maxReach = std::max(maxReach, getSkillScopeMax(skill) + getSkillRangeMax(skill));
    return maxReach;
}

// A reach of 99 or more covers the whole grid and a reach of 15 its diamond
// at once; false for any other reach, which the reach fill spreads.
bool fillWholeReach(WorkGrid& grid, int maxReach, int x0, int y0) {
    // The diamond is measured from the unit's own cell, not from the movement edge as in
    // reachFill: a cell 10 columns and 5 rows away is just inside, one more step is outside.
    if (maxReach < 99 && maxReach != 15) return false;
    for (int x = 0; x < WarGrid::size; ++x) {
        for (int y = 0; y < WarGrid::size; ++y) {
            bool inside = maxReach >= 99 || std::abs(x - x0) + std::abs(y - y0) <= 15;
            if (inside && grid[x][y] < 1) grid[x][y] = reachBase;
        }
    }
    return true;
}

// The work grid's values as the reach codes the grid keeps.
void writeRangeCodes(UnitRangeGrid& out, const WorkGrid& grid, bool onlyMovement) {
    for (int x = 0; x < WarGrid::size; ++x) {
        for (int y = 0; y < WarGrid::size; ++y) {
            int value = grid[x][y];
            // Both negative marks become 0 and the steps left are dropped: 12 turns into 1, 10002
            // into 2 and 20000 into 3.
            uint8_t code = value < 0           ? 0
                           : value < moveBase  ? static_cast<uint8_t>(value)
                           : inMoveBand(value) ? 1
                           : value < reachBase ? 2
                                               : 3;
            if (onlyMovement && (code == 2 || code == 3)) code = 0;
            out[x][y] = code;
        }
    }
}

// The jump cells: around the jump partner (cells of step cost 5 or more
// left out) and, with MoveToNearFriend, around every unit within five cells.
void markJumpCells(UnitRangeGrid& out, const CChara& unit, const CChara* jumpPartner) {
    auto markJump = [&](int x, int y, bool partnerRule) {
        if (!onGrid(x, y)) return;
        // The cost is asked without NoTerrain and WallThrough, so those abilities open no extra
        // cell beside the partner.
        if (partnerRule && unit.stepCostAt(x, y, false) >= 5) return;
        out[x][y] = jumpCell;
    };
    if (jumpPartner) {
        int px = jumpPartner->tileX(), py = jumpPartner->tileY();
        if (px > 0) markJump(px - 1, py, true);
        if (py > 0) markJump(px, py - 1, true);
        markJump(px + 1, py, true);
        markJump(px, py + 1, true);
    }
    if (unit.has(Ability::MoveToNearFriend)) {
        WarScene& scene = warScene();
        for (int i = 0; i < scene.unitCount(); ++i) {
            const CChara* other = scene.unitAt(i);
            if (!other || other == &unit || unit.distanceTo(*other) > 5) continue;
            int vx = other->tileX(), vy = other->tileY();
            if (vx > 0) markJump(vx - 1, vy, false);
            if (vy > 0) markJump(vx, vy - 1, false);
            markJump(vx + 1, vy, false);
            markJump(vx, vy + 1, false);
        }
    }
}

}  // namespace

// The steps depend on each other: occupancy and the movement flags feed moveFill, its edge cells
// are the origins for strikeFill and reachFill, and writeRangeCodes reads the finished grid.
// fillWholeReach runs before the strikes and reachFill after them, and strike marks win over skill
// reach both ways: strikeFill writes over reach marks, and reachFill leaves values above 0 alone.
void CChara::buildRangeGrid(UnitRangeGrid& out, int skill, RangeOptions options) const {
    const auto [includeUsableSkills, includeGivenSkill] = options;
    WarScene& scene = warScene();
    BuildState build{*this, scene.map(), {}, {}};
    for (auto& column : build.grid) column.fill(untouched);
    // 0 stands for an enemy in this grid, so empty cells need a value of their own.
    for (auto& column : build.occupancy) column.fill(freeCell);
    const int x0 = tileX(), y0 = tileY();
    const CChara* jumpPartner = markOccupiedCells(build, *this);

    static const int storm = mapOptionIds["Storm"];
    if (build.map.hasOption(storm)) build.wind = scene.getTurn() % 2 == 0 ? 1 : -1;
    build.flying = stateTurns(UnitCodes::states().simbolFly) != 0;
    build.waterCost = waterMoveCost();
    build.noTerrain = has(Ability::NoTerrain);
    build.wallThrough = has(Ability::WallThrough);
    build.throughFoes = has(Ability::Through) || build.wallThrough;

    // moveFill charges the start cell as well, so its cost is added first and cancels out: 5
    // points on a cell of cost 2 give 7, and 5 are left there. A stationary unit gets 0, which
    // refuses even its own cell when that costs 1 or more and leaves it as the only edge.
    int budget = isStationary(aiMode) ? 0 : movePoints() + build.stepCost(x0, y0);
    build.moveFill(x0, y0, x0, y0, budget, 0);

    const int maxReach = longestSkillReach(*this, skill, includeUsableSkills, includeGivenSkill);
    const bool reachDone = fillWholeReach(build.grid, maxReach, x0, y0);

    int range = skill == -1 ? weaponMaxRange() : getSkillScopeMax(skill);
    int minRange = skill == -1 ? weaponMinRange() : getSkillScopeMin(skill);
    // One zeroed memo serves the walks from all edge cells, so a walk ends at a struck cell that
    // an earlier one entered with at least as much range.
    StrikeMemo memo{};
    build.forEachEdgeNeighbour([&](int x, int y) { strikeFill(build.grid, &memo, x, y, range, minRange, range); });

    if (!reachDone && ((includeUsableSkills && skill == -1) || includeGivenSkill))
        reachFill(build.grid, build.occupancy, build.edge, maxReach);

    writeRangeCodes(out, build.grid, scene.scenarioId() == scenarioWithoutStrikes);
    // Jump cells come last because writeRangeCodes sets every cell and they replace the code it
    // left.
    markJumpCells(out, *this, jumpPartner);
}

void CChara::refreshRangeGrid() {
    done = false;
    attacked = false;
    buildRangeGrid(rangeGrid, -1, {.includeUsableSkills = true});
}

// NormalScopeUp replaces the weapon's own limits by 1 to 3; this method and weaponMinRange both
// test it so that the two limits stay a pair.
int CChara::weaponMaxRange() const { return lasts(State::NormalScopeUp) ? 3 : weapon.maxScope(); }

int CChara::weaponMinRange() const { return lasts(State::NormalScopeUp) ? 1 : itemData(weapon.itemId).minscope; }

void CChara::buildSkillRangeArea(UnitRangeGrid& grid, int skill) const {
    if (skill == -1) {
        makeSkillScopeGrid(skill, tileX(), tileY(), grid, weaponMinRange(), weaponMaxRange());
        return;
    }
    int max = getSkillScopeMax(skill);
    // Only the upper limit grows: a key skill of scope 1 to 3 with a total of 2 covers 1 to 5.
    if (skill > 0 && skillHasEffect(skill, EffectCode::Key) && has(Ability::KeySkillScope))
        max += total(Ability::KeySkillScope);
    makeSkillScopeGrid(skill, tileX(), tileY(), grid, getSkillScopeMin(skill), max);
}

void CChara::buildSkillScopeArea(UnitRangeGrid& grid, int skill) const {
    if (skill == -1) {
        makeSkillRangeGrid(skill, grid, 0, 0);
        return;
    }
    int max = getSkillRangeMax(skill);
    if (skillHasEffect(skill, EffectCode::Key)) {
        if (has(Ability::KeySkillRange)) max = getSkillRangeMax(skill) + total(Ability::KeySkillRange);
        // The state's bonus takes the place of the ability's rather than adding to it: base 1,
        // ability 1 and state 2 give 3, not 4.
        if (lasts(State::KeySkillRange)) max = valueOf(State::KeySkillRange) + getSkillRangeMax(skill);
    }
    makeSkillRangeGrid(skill, grid, -1, max);
}

// The first match wins, from Stone and Freeze, which fix the attribute, through the last skill,
// the Attri state and the abilities down to the weapon. The numbers follow the ability list
// counted from 1, so 4 matches AttriGround and 2 AttriWater.
int CChara::attribute() const {
    if (lasts(State::Stone)) return 4;
    if (lasts(State::Freeze)) return 2;
    if (has(Ability::LastUseAttri)) return getSkillAttribute(warScene().lastSkill());
    if (lasts(State::Attri)) return valueOf(State::Attri);
    static constexpr std::array<Ability, 7> attributeAbilities = {
        Ability::AttriFire,   Ability::AttriWater, Ability::AttriWind, Ability::AttriGround,
        Ability::AttriPoison, Ability::AttriLight, Ability::AttriDark};
    for (size_t i = 0; i < attributeAbilities.size(); ++i) {
        if (has(attributeAbilities[i])) return static_cast<int>(i) + 1;
    }
    return itemData(weapon.itemId).attri;
}

Zorel::String CChara::cutinName(int index) const {
    // Columns count from 1, and the alternative voice appends a 2: index 0 reads cutin1 or
    // cutin12.
    Zorel::String column = hasAltVoice() ? Zorel::String("cutin%d2", index + 1) : Zorel::String("cutin%d", index + 1);
    return gameDatabase().chara.get(charaId, column);
}

// Walks the sprite along the searched path, one 6-frame move per step
// taken; steps onto occupied cells or past the move points are skipped when
// asked, and the walk ends once it is within the stop distance.
GridCell CChara::moveToward(int x, int y, MoveOptions options) {
    const auto [stopBeforeOccupied, stopDistance, instant] = options;
    // No path or move points are checked here. Tile coordinates become the pixel centre of a
    // 64-pixel cell: tile 3 gives 224.
    if (instant) {
        warpTargetX = x;
        warpTargetY = y;
        warpTimer = 0;
        this->x = static_cast<float>(x * 64 + 32);
        this->y = static_cast<float>(y * 64 + 32);
        return {x, y};
    }
    WarScene& scene = warScene();
    bool flying = stateTurns(UnitCodes::states().simbolFly) != 0;
    movePath = scene.map().findPath(tileX(), tileY(), x, y, side != 1, has(Ability::Through), flying, waterMoveCost(),
                                    has(Ability::NoTerrain), has(Ability::WallThrough));
    // The extra point fits the budget <= 0 test below: with 3 move points and cells of cost 1, the
    // first three path cells leave 3, 2 and 1 and pass, while the fourth leaves 0 and is blocked.
    // The budget matters only with stopBeforeOccupied set.
    int budget = movePoints() + 1;
    GridCell result{tileX(), tileY()};
    for (const GridCell& cell : movePath) {
        budget -= stepCostAt(cell.x, cell.y);
        bool blocked = stopBeforeOccupied && (budget <= 0 || scene.unitAtCell(cell.x, cell.y));
        // Measured from the last cell taken, at first the unit's own, so a unit already near
        // enough takes no step.
        bool closeEnough = stopDistance > 0 && std::abs(x - result.x) + std::abs(y - result.y) <= stopDistance;
        if (blocked || closeEnough) continue;
        addMove(6, nullptr,
                {{MoveChannel::X, static_cast<float>(cell.x * 64 + 32)},
                 {MoveChannel::Y, static_cast<float>(cell.y * 64 + 32)}});
        result = cell;
        if (stopDistance > 0 && std::abs(x - cell.x) + std::abs(y - cell.y) <= stopDistance) break;
    }
    return result;
}

void CChara::updatePartnerBonus() {
    coupleBonus.fill(0);
    coupleExtra = 0;
    coupleLevel = 0;
    adjacentAlly = false;
    const std::array<int, 4>& partners = data().couple;
    if (partners[0] == -1) return;
    int acc = 0;
    WarScene& scene = warScene();
    for (int i = 0; i < scene.unitCount(); ++i) {
        const CChara* other = scene.unitAt(i);
        if (!other || other == this || other->side != side) continue;
        int distance = distanceTo(*other);
        if (distance == 1) adjacentAlly = true;
        // AllCoupleUp counts from every other unit of the side at any distance, the two bonuses
        // below only from a partner within two cells. An ally with 5 and a near partner with 10
        // and a CoupleUp state of 3 give 18 in each bonus and in coupleExtra.
        acc += other->total(Ability::AllCoupleUp);
        bool partner = std::find(partners.begin(), partners.end(), other->charaId) != partners.end();
        if (partner && distance <= 2) {
            acc += other->total(Ability::CoupleRelativeUp);
            if (other->lasts(State::CoupleUp)) acc += other->valueOf(State::CoupleUp);
        }
    }
    for (int& bonus : coupleBonus) bonus += acc;
    coupleExtra += acc;
}

void CChara::slideToTile(int tx, int ty) {
    int frames = warScene().isSkipMode() ? 0 : 30;
    addMove(frames, nullptr,
            {{MoveChannel::X, static_cast<float>(tx * 64 + 32)}, {MoveChannel::Y, static_cast<float>(ty * 64 + 32)}});
}

// The target is kept in tiles, the position in pixels. With a timer above 0 the position is left
// unchanged here; with 0 frames or in skip mode the unit is placed at the tile centre at once.
void CChara::warpToTile(int tx, int ty, int frames) {
    warpTargetX = tx;
    warpTargetY = ty;
    warpTimer = warScene().isSkipMode() ? 0 : frames;
    if (warpTimer == 0) {
        x = static_cast<float>(tx * 64 + 32);
        y = static_cast<float>(ty * 64 + 32);
    }
}
