// The small operations of the war scene that the phases, the unit rules, the
// drawing and the talk commands share: the unit list, the range view, the fog
// of war, effect areas, the camera, target markers, nearby ranges and music.
#include <algorithm>
#include <cstdlib>

#include "database/database.h"
#include "database/name_tables.h"
#include "engine/angle.h"
#include "engine/easing.h"
#include "platform/window.h"
#include "tactical/map.h"
#include "tactical/war.h"
#include "units/chara.h"

namespace {

// Gives the phases, rules and drawing one way to ask the unit list and the 48-cell grids about
// positions. Lookups, fog, effect areas and range refreshes walk the same list and compare each
// unit's current tile, so no occupancy grid has to be kept in step. The grid that updateFogVision
// fills is also what unitsInScope filters by, so fog must be current before an area is resolved.
// The range view is derived data: rangeViewUnits says who is shown, and shownRangeGrid is
// repainted from it. Camera moves are only queued here, against bounds taken from the window at
// the time.
constexpr int openSkyScenario = 22;  // S2_1: every unit gives sight
constexpr int blockedStep = 99;
constexpr int cameraMarginCells = 6;
constexpr int cameraSlack = 384;
constexpr int panFrames = 32;
constexpr int scopeCentre = 24;
constexpr std::uint8_t affected = 2;

// std::clamp is undefined when the bounds cross, so the lower one is tested first: value 500 with
// bounds 576 and 400 gives 576.
int clampToBounds(int value, int lower, int upper) { return lower >= value ? lower : std::min(value, upper); }

float clampToBounds(float value, int lower, int upper) {
    return static_cast<float>(lower) >= value ? static_cast<float>(lower) : std::min(value, static_cast<float>(upper));
}

void clearGrid(WarGrid48& grid) {
    for (auto& column : grid) column.fill(0);
}

}  // namespace

// ---- Unit list --------------------------------------------------------------

// The party's units are only taken off the list; the stage's own units and
// guests are deleted, each once even when listed twice, after every
// reference to them is gone.
void CWar::clearUnits() {
    std::vector<CChara*> doomed;
    // Side alone does not tell who owns a unit: spawnUnit allocates guests that may fight on side
    // 0, and these must be deleted too.
    for (CChara* unit : units)
        if (unit && (unit->side != 0 || unit->guest) && std::find(doomed.begin(), doomed.end(), unit) == doomed.end())
            doomed.push_back(unit);
    // Walks the separate list, so the loop stays valid even if forgetUnit takes entries out of
    // units.
    for (CChara* unit : doomed) forgetUnit(unit);
    units.clear();
    for (CChara* unit : doomed) delete unit;
}

// Null means either an empty cell or one off the grid, so a caller looking for room must check the
// grid as well, as isCellFree does. With two units on one cell the first listed is returned.
CChara* CWar::unitAtCell(int x, int y) const {
    if (!isOnGrid(x, y)) return nullptr;
    for (CChara* unit : units)
        if (unit && unit->tileX() == x && unit->tileY() == y) return unit;
    return nullptr;
}

bool CWar::isCellFree(int x, int y) const {
    return isOnGrid(x, y) && stage->stepCost(x, y) < blockedStep && !unitAtCell(x, y);
}

// ---- Range view -------------------------------------------------------------

void CWar::clearTargetGrids() {
    clearGrid(targetGrid);
    clearGrid(scopePattern);
}

// The list goes with the grid; otherwise the next refreshRangeView would paint the old ranges
// back.
void CWar::clearRangeView() {
    clearGrid(shownRangeGrid);
    rangeViewUnits.clear();
}

// A cell some shown unit can move to shows as movement, even when another
// shown unit can strike it.
void CWar::toggleRangeView(CChara* unit, bool mergeOnly) {
    if (!unit) return;
    if (!mergeOnly) {
        // The grid keeps no count of how many units cover a cell, so one range cannot be
        // subtracted; the view is repainted from the units that remain.
        auto found = std::find(rangeViewUnits.begin(), rangeViewUnits.end(), unit);
        if (found != rangeViewUnits.end()) {
            rangeViewUnits.erase(found);
            refreshRangeView();
            return;
        }
        rangeViewUnits.push_back(unit);
    }
    for (int x = 0; x < gridSize; ++x) {
        for (int y = 0; y < gridSize; ++y) {
            // Read as signed, so a stored 255 becomes -1 and marks nothing instead of counting as
            // a strike cell.
            auto value = static_cast<std::int8_t>(unit->rangeGrid[x][y]);
            std::uint8_t& shown = shownRangeGrid[x][y];
            if (value == 1)
                shown = 1;
            else if (value >= 2 && shown != 1)
                shown = 2;
        }
    }
}

// Merge-only calls leave rangeViewUnits alone; a plain toggle would erase from the list being
// walked and call back into this method.
void CWar::refreshRangeView() {
    clearGrid(shownRangeGrid);
    for (CChara* unit : rangeViewUnits) toggleRangeView(unit, true);
}

// ---- Fog of war -------------------------------------------------------------

bool CWar::hasDarkOption() const { return stage->hasOption(MapOption::Dark); }

void CWar::updateFogVision() {
    // Without the option the grid keeps what it holds, yet unitsInScope still reads 0 as unseen.
    if (!hasDarkOption()) return;
    clearGrid(visionGrid);
    const bool everyoneSees = scenarioId() == openSkyScenario;
    for (CChara* unit : units) {
        if (!unit || !(unit->side == 0 || unit->boss || everyoneSees)) continue;
        // Sight in the fog reaches as far as the unit's move points, not its sight field. Diamonds
        // near an edge hang over it, hence the grid test.
        for (auto [x, y] : Zorel::diamondCells(unit->tileX(), unit->tileY(), unit->movePoints()))
            if (isOnGrid(x, y)) visionGrid[x][y] = 1;
    }
}

// ---- Effect areas -----------------------------------------------------------

std::vector<CChara*> CWar::unitsInScope(const WarGrid48& pattern, int x, int y, int scopeSide, ScopeSides sides) const {
    const auto [everySide, playerSide] = sides;
    // Two opposite corners marked stand for the whole map; the pattern's position then no longer
    // matters, but fog and side still do.
    const bool wholeMap = pattern[0][0] == affected && pattern[gridSize - 1][gridSize - 1] == affected;
    std::vector<CChara*> found;
    for (CChara* unit : units) {
        if (!unit) continue;
        const int ux = unit->tileX(), uy = unit->tileY();
        if (!isOnGrid(ux, uy) || visionGrid[ux][uy] == 0) continue;
        if (!wholeMap) {
            // The pattern is drawn around cell 24,24. For an area at x 10, a unit at x 12 reads
            // pattern column 26.
            const int px = scopeCentre + ux - x, py = scopeCentre + uy - y;
            if (!isOnGrid(px, py) || pattern[px][py] != affected) continue;
        }
        // Units of scopeSide pass; playerSide also lets in the sides other than 1, so 0 and 2
        // count together.
        if (!everySide && unit->side != scopeSide && (!playerSide || unit->side == 1)) continue;
        found.push_back(unit);
    }
    return found;
}

// ---- Camera -----------------------------------------------------------------

// The lower bound wins where the bounds cross (a stage smaller than the
// screen).
std::array<int, 4> CWar::cameraBounds() const {
    int w = 0, h = 0;
    platform::GetClientAreaSize(&w, &h);
    // Order is low x, high x, low y, high y, for the view's centre. A client width of 1280 gives a
    // low x of 640 - 384 = 256.
    return {w / 2 - cameraSlack, (stage->width + cameraMarginCells) * cellPixels - w / 2, h / 2 - cameraSlack,
            (stage->height + cameraMarginCells) * cellPixels - h / 2};
}

void CWar::clampCamera() {
    auto [lowX, highX, lowY, highY] = cameraBounds();
    camera.x = clampToBounds(camera.x, lowX, highX);
    camera.y = clampToBounds(camera.y, lowY, highY);
    camera.z = 0;
}

void CWar::panCameraToCell(int x, int y) {
    auto [lowX, highX, lowY, highY] = cameraBounds();
    // Clamped before queuing, so the easing ends at the bound instead of running on against
    // clampCamera.
    const int targetX = clampToBounds(x * cellPixels + cellPixels / 2, lowX, highX);
    const int targetY = clampToBounds(y * cellPixels + cellPixels / 2, lowY, highY);
    camera.addMove(panFrames, Zorel::easeOutCubic,
                   {{MoveChannel::X, static_cast<float>(targetX)}, {MoveChannel::Y, static_cast<float>(targetY)}});
}

void CWar::focusUnit(CChara* unit, int frames, bool intro) {
    if (!unit) return;
    std::vector<MoveTarget> targets = {{MoveChannel::X, static_cast<float>(unit->pixelX())},
                                       {MoveChannel::Y, static_cast<float>(unit->pixelY())}};
    if (intro) {
        targets.push_back({MoveChannel::Angle, -90.0f});
        targets.push_back({MoveChannel::Extend, 0.0f});
    }
    camera.addMove(frames, Zorel::easeOutCubic, targets);
}

void CWar::addTargetMarker(int x, int y) { targetMarkers.push_back({x, y, 0}); }

// ---- Nearby ranges ----------------------------------------------------------

void CWar::recomputeRangesNear(int x, int y, int extra) {
    for (CChara* unit : units) {
        if (!unit) continue;
        const int distance = std::abs(unit->tileX() - x) + std::abs(unit->tileY() - y);
        // A unit with 5 move points and an extra of 8 is refreshed up to 13 steps away; an extra
        // of 99 takes in the whole grid.
        if (distance <= unit->movePoints() + extra) unit->computeRange(true);
    }
}

// ---- Music ------------------------------------------------------------------

bool CWar::usesFeifBgm() const { return gameDatabase().map.get(stage->mapNo, "feifbgm").toInt() == 1; }

void CWar::restoreBgm() {
    auto cell = [this](const char* column) { return gameDatabase().map.get(stage->mapNo, column); };
    auto musicOf = [&](const char* column) { return musicIds[cell(column)]; };
    constexpr int fadeFrames = 120;
    if (usesFeifBgm()) {
        // A paired map that names no boss track keeps its pair even after the boss has started.
        if (bossStarted && !cell("bossbgm").empty())
            music().playBgm(musicOf("bossbgm"), fadeFrames, true);
        else
            music().playPair(musicOf("playerbgm"), musicOf("enemybgm"));
        return;
    }
    music().playBgm(musicOf(bossStarted ? "bossbgm" : "playerbgm"), fadeFrames, true);
}
