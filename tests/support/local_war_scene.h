/*
 * Answers the map and scene questions of the unit rules from plain public fields, so a test shapes
 * a situation by writing them and reads back what the rules asked for. The scene holds its grid by
 * value: tile, overlay and break requests made to the scene change that grid, and later queries
 * through map() see the change. Requests such as spawns, map events and camera moves go into lists
 * or counters and are not carried out. The game variables and the list menu are program-wide
 * instead, so they outlive a scene.
 */
#pragma once
// A battle grid and a war scene held in memory for the tests of the unit
// rules and of what stands on a war map: every answer is a field a test sets,
// and the hooks record their calls. Install one with setWarScene (and put
// the previous scene back on every exit, see scoped.h).
#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "engine/game_services.h"
#include "shell/menu.h"
#include "units/chara.h"
#include "units/war_scene.h"

// A grid held in memory: terrain ids, overlays, options and a step cost per
// terrain id. Stage size 48 x 48 unless set smaller.
class LocalMap : public MapQueries {
public:
    LocalMap();

    int tileAt(int x, int y) const override;
    bool hasOption(int option) const override { return options.contains(option); }
    int overlayKind(int x, int y) const override;
    int overlayTurns(int x, int y) const override;
    // wallThrough: 1 inside the stage, 99 outside. Flying: 1. Terrain 8 (deep
    // water): the caller's cost. Otherwise the tile's cost, 1 when noTerrain
    // and the cost is below 4, and 99 outside the stage.
    int moveCost(int x, int y, bool flying, int deepWaterCost, bool noTerrain, bool wallThrough) const override;
    bool isRotatingBlocked(int x, int y) const override;
    int defenceAt(int x, int y) const override { return tileDefence[row(x, y)]; }
    int healAt(int x, int y) const override;
    bool isWaterTerrain(int x, int y) const override { return tileWater[row(x, y)]; }
    int mapNumber() const override { return mapNo; }
    // A straight path: along x first, then along y.
    std::vector<GridCell> findPath(int startX, int startY, int goalX, int goalY, bool moverIsAlly, bool passThrough,
                                   bool flying, int deepWaterCost, bool noTerrain, bool wallThrough) const override;

    void setTile(int x, int y, int tile);
    void setOverlay(int x, int y, int kind, int turns);

    // Cells lie column by column: (2, 5) is 2 * 48 + 5 = 101. Nothing is checked here, and (0, 48)
    // would give 48, the index of (1, 0), so test with inGrid before using the result.
    static int index(int x, int y) { return x * WarGrid::size + y; }
    // Row of the per-terrain tables for a cell. An id outside 0 to 255 falls back to row 0, which
    // keeps the table reads in range; moveCost instead answers 99 for such an id.
    size_t row(int x, int y) const {
        int tile = tileAt(x, y);
        return tile >= 0 && tile < 256 ? static_cast<size_t>(tile) : 0;
    }
    // Tests the fixed storage, not the stage size. With width set to 20, x = 30 is still in the
    // grid and can hold a tile, while moveCost treats it as off the stage.
    static bool inGrid(int x, int y) { return x >= 0 && y >= 0 && x < WarGrid::size && y < WarGrid::size; }

    std::array<int, WarGrid::cells> tiles{};
    // Filled with -1 by the constructor; zeros would mean kind 0, which healAt takes for a
    // sanctuary.
    std::array<int, WarGrid::cells> overlayKinds;
    std::array<int, WarGrid::cells> overlayTurnCounts{};
    std::array<bool, WarGrid::cells> riverBlocked{};
    // Per terrain id: step cost, defence, healing and the water flag.
    std::array<int, 256> tileCosts;
    std::array<int, 256> tileDefence{};
    std::array<int, 256> tileHeal{};
    std::array<bool, 256> tileWater{};
    std::set<int> options;
    int mapNo = 0;
    int width = WarGrid::size;
    int height = WarGrid::size;
};

// A war scene held in memory. The hooks record their calls.
class LocalWarScene : public WarScene {
public:
    LocalWarScene();

    int unitCount() const override { return static_cast<int>(units.size()); }
    // The index must be from 0 to unitCount() - 1; it is not checked.
    CChara* unitAt(int index) const override { return units[static_cast<size_t>(index)]; }
    CChara* unitAtCell(int x, int y) const override;
    int getTurn() const override { return turn; }
    int actingSide() const override { return side; }
    int sideBonus(SideStat stat, int s) const override;
    int losses(int s) const override;
    int lastSkill() const override { return lastSkillNo; }
    int fightTargetCount() const override { return fightTargets; }
    bool isSkipMode() const override { return skipMode; }
    // Skip mode implies fast forward, so a test that sets skipMode alone gets true from both
    // questions.
    bool isFastForward() const override { return fastForward || skipMode; }
    MapQueries& map() override { return grid; }
    const MapQueries& map() const override { return grid; }
    bool isDefDirection1() const override { return defDirection1; }
    bool isDefDirection2() const override { return defDirection2; }
    int scenarioId() const override { return scenario; }
    // The shell's game variables.
    int& var(int index) override;
    // One menu kept for the whole program.
    CMenu& warListMenu() override;

    void recomputeRangesNear(int x, int y, int extra) override;
    void refreshRangeView() override { ++rangeViewRefreshes; }
    void toggleRangeView(CChara* unit, bool mergeOnly) override;
    void updateFogVision() override { ++fogUpdates; }
    bool isCellFree(int x, int y) const override;
    CChara* spawnFromScript(const std::vector<Zorel::String>& args, bool search) override;
    CChara* spawnUnit(int charaId, int x, int y, SpawnPlacement placement, int level, int side,
                      const ItemObject& weapon, const ItemObject& armour,
                      const std::vector<ItemObject>& awakeItems) override;
    void fireMapEvent(int type, const Zorel::String& uid, int charaId, const Zorel::String& skillName, int x,
                      int y) override;
    // The whole rule over `units`, with `vision` as the visible cells.
    std::vector<CChara*> unitsInScope(const RangeGrid& pattern, int x, int y, int side,
                                      ScopeSides sides = {}) const override;
    // Answers `victoryResult` and counts the calls.
    int checkVictory(CChara* a, CChara* b) const override;
    bool hasWinCondition(int type) const override { return winTypes.contains(type); }
    bool hasLoseCondition(int type) const override { return loseTypes.contains(type); }
    // Victory and defeat go into one list, so a test sees their order and any repeated call.
    void enterVictory() override { endPhases.push_back(victoryPhase); }
    void enterDefeat() override { endPhases.push_back(defeatPhase); }
    bool isCameraMoving() const override { return cameraMoving; }
    void focusUnit(CChara* unit, int frames, bool intro) override;
    void setTile(int x, int y, int tile) override { grid.setTile(x, y, tile); }
    GridCell aimedCell() const override { return aimed; }
    void setLastFightSkill(int skill) override { lastSkillNo = skill; }
    void setCellOverlay(int x, int y, int kind, int turns) override { grid.setOverlay(x, y, kind, turns); }
    // Goes by the terrain id now in the cell. After breakCell has put terrain 6 there, the cell
    // counts as breakable again only if 6 is in the set.
    bool isBreakableCell(int x, int y) const override { return breakable.contains(grid.tileAt(x, y)); }
    void breakCell(int x, int y) override;
    int mapWidth() const override { return grid.width; }
    int mapHeight() const override { return grid.height; }
    int fallenCharaId() const override { return fallenChara; }
    void reviveFallenUnit() override { ++revivals; }
    float cameraX() const override { return camX; }
    float cameraY() const override { return camY; }

    struct RangeRequest {
        int x, y, extra;
    };
    // The weapon, armour and awake items of a spawn are not kept here.
    struct SpawnRequest {
        int charaId, x, y;
        bool fromParty, search;
        int level, side;
    };
    struct MapEventRequest {
        int type;
        Zorel::String uid;
        int charaId;
        Zorel::String skillName;
        int x, y;
    };

    // Plain pointers the scene never deletes: whoever fills the list keeps the units alive while
    // it is in use. The cell and scope searches skip null entries.
    std::vector<CChara*> units;
    int turn = 0;
    int side = 0;
    // Indexed by stat first, then by side.
    std::array<std::array<int, sideCount>, sideStatCount> sideBonusTable{};
    std::array<int, sideCount> lossCounts{};
    int lastSkillNo = -1;
    int fightTargets = 0;
    bool skipMode = false;
    bool fastForward = false;
    bool defDirection1 = false;
    bool defDirection2 = false;
    int scenario = 0;
    LocalMap grid;

    std::vector<RangeRequest> rangeRequests;
    int rangeViewRefreshes = 0;
    int fogUpdates = 0;
    std::vector<std::pair<CChara*, bool>> rangeViewToggles;
    std::vector<std::vector<Zorel::String>> scriptSpawns;
    std::vector<SpawnRequest> spawns;
    std::vector<MapEventRequest> mapEvents;
    GridCell aimed;
    std::set<int> breakable;    // terrain ids that break
    std::set<int> brokenCells;  // x * 48 + y
    int fallenChara = -1;
    int revivals = 0;

    std::array<uint8_t, WarGrid::cells> vision;  // x * 48 + y, 1 visible; all visible at first
    int victoryResult = 0;
    // Mutable because checkVictory is const and still has to count its calls.
    mutable int victoryChecks = 0;
    std::set<int> winTypes;
    std::set<int> loseTypes;
    static constexpr int victoryPhase = 23;
    static constexpr int defeatPhase = 24;
    std::vector<int> endPhases;
    bool cameraMoving = false;
    // Holds the unit's pixel position at the time of the call, so a later move of the unit does
    // not change the record.
    struct FocusRequest {
        int x, y, frames;
        bool intro;
    };
    std::vector<FocusRequest> cameraFocus;
    float camX = 0;
    float camY = 0;
};

// The reference leads into the shared game services, so a value written through it stays after
// this scene is gone.
inline int& LocalWarScene::var(int index) { return Zorel::gameServices().var(index); }

// Kept for the whole program: its pictures must not outlive the kit's end.
inline CMenu& LocalWarScene::warListMenu() {
    // Only the pointer is static: the menu is built at the first call, and no destructor runs for
    // it at exit.
    static CMenu* menu = new CMenu;
    return *menu;
}

// A fresh grid is open ground: terrain 0 everywhere, cost 1 for every id and no overlay.
inline LocalMap::LocalMap() {
    overlayKinds.fill(-1);
    tileCosts.fill(1);
}

inline int LocalMap::tileAt(int x, int y) const { return inGrid(x, y) ? tiles[static_cast<size_t>(index(x, y))] : 0; }

inline int LocalMap::overlayKind(int x, int y) const {
    return inGrid(x, y) ? overlayKinds[static_cast<size_t>(index(x, y))] : -1;
}

inline int LocalMap::overlayTurns(int x, int y) const {
    return inGrid(x, y) ? overlayTurnCounts[static_cast<size_t>(index(x, y))] : 0;
}

inline int LocalMap::moveCost(int x, int y, bool flying, int deepWaterCost, bool noTerrain, bool wallThrough) const {
    // Uses the stage size, which a test may shrink, rather than the storage size.
    bool onStage = x >= 0 && y >= 0 && x < width && y < height;
    if (wallThrough) return onStage ? 1 : 99;
    if (!onStage) return 99;
    if (flying) return 1;
    int tile = tileAt(x, y);
    // Tested before noTerrain, so ignoring terrain does not make deep water cheaper, and the
    // table's cost for id 8 is never read.
    if (tile == 8) return deepWaterCost;  // deep water
    int cost = tile >= 0 && tile < static_cast<int>(tileCosts.size()) ? tileCosts[static_cast<size_t>(tile)] : 99;
    // A cost of 3 becomes 1, while 4 and above stay, so impassable terrain at 99 remains
    // impassable.
    if (noTerrain && cost < 4) return 1;
    return cost;
}

inline bool LocalMap::isRotatingBlocked(int x, int y) const {
    return inGrid(x, y) && riverBlocked[static_cast<size_t>(index(x, y))];
}

inline int LocalMap::healAt(int x, int y) const {
    constexpr int sanctuary = 0;
    // The sanctuary's 5 replaces the terrain's healing and is not added to it: on a tile that
    // heals 10 the answer is 5. Once its turns are down to 0, the terrain's value counts again.
    if (overlayTurns(x, y) > 0 && overlayKind(x, y) == sanctuary) return 5;
    return tileHeal[row(x, y)];
}

// Looks at neither terrain, units nor the stage edge. The start is left out and the goal included:
// (1, 1) to (3, 0) gives (2, 1), (3, 1), (3, 0), and a goal equal to the start gives an empty
// path.
inline std::vector<GridCell> LocalMap::findPath(int startX, int startY, int goalX, int goalY, bool, bool, bool, int,
                                                bool, bool) const {
    std::vector<GridCell> path;
    int x = startX;
    int y = startY;
    while (x != goalX) {
        x += goalX > x ? 1 : -1;
        path.push_back({x, y});
    }
    while (y != goalY) {
        y += goalY > y ? 1 : -1;
        path.push_back({x, y});
    }
    return path;
}

inline void LocalMap::setTile(int x, int y, int tile) {
    if (inGrid(x, y)) tiles[static_cast<size_t>(index(x, y))] = tile;
}

inline void LocalMap::setOverlay(int x, int y, int kind, int turns) {
    if (!inGrid(x, y)) return;
    overlayKinds[static_cast<size_t>(index(x, y))] = kind;
    overlayTurnCounts[static_cast<size_t>(index(x, y))] = turns;
}

// Zeros here would hide every unit on the grid from unitsInScope.
inline LocalWarScene::LocalWarScene() { vision.fill(1); }

// If several units share a cell, the first in the list wins.
inline CChara* LocalWarScene::unitAtCell(int x, int y) const {
    for (CChara* unit : units) {
        if (unit && unit->tileX() == x && unit->tileY() == y) return unit;
    }
    return nullptr;
}

// An unknown side has no bonus. The stat is not checked and must be below sideStatCount.
inline int LocalWarScene::sideBonus(SideStat stat, int s) const {
    if (s < 0 || s >= sideCount) return 0;
    return sideBonusTable[static_cast<size_t>(stat)][static_cast<size_t>(s)];
}

inline int LocalWarScene::losses(int s) const {
    return s >= 0 && s < sideCount ? lossCounts[static_cast<size_t>(s)] : 0;
}

inline void LocalWarScene::recomputeRangesNear(int x, int y, int extra) { rangeRequests.push_back({x, y, extra}); }

inline void LocalWarScene::toggleRangeView(CChara* unit, bool mergeOnly) {
    rangeViewToggles.emplace_back(unit, mergeOnly);
}

inline bool LocalWarScene::isCellFree(int x, int y) const {
    // Asks as a walker for whom deep water costs 99, so deep water is never free. The cost also
    // rules out cells beyond a stage smaller than the grid.
    return LocalMap::inGrid(x, y) && grid.moveCost(x, y, false, 99, false, false) < 99 && !unitAtCell(x, y);
}

// Nothing is created, so the caller gets null; the arguments are kept, the search flag is not.
inline CChara* LocalWarScene::spawnFromScript(const std::vector<Zorel::String>& args, bool) {
    scriptSpawns.push_back(args);
    return nullptr;
}

inline CChara* LocalWarScene::spawnUnit(int charaId, int x, int y, SpawnPlacement placement, int level, int side,
                                        const ItemObject&, const ItemObject&, const std::vector<ItemObject>&) {
    spawns.push_back({charaId, x, y, placement.fromParty, placement.search, level, side});
    return nullptr;
}

inline void LocalWarScene::fireMapEvent(int type, const Zorel::String& uid, int charaId, const Zorel::String& skillName,
                                        int x, int y) {
    mapEvents.push_back({type, uid, charaId, skillName, x, y});
}

// Does not ask isBreakableCell first. Breaking a cell twice leaves one entry in the set, and a
// cell off the grid leaves none.
inline void LocalWarScene::breakCell(int x, int y) {
    if (!LocalMap::inGrid(x, y)) return;
    grid.setTile(x, y, 6);
    brokenCells.insert(LocalMap::index(x, y));
}

inline std::vector<CChara*> LocalWarScene::unitsInScope(const RangeGrid& pattern, int x, int y, int side,
                                                        ScopeSides sides) const {
    const auto [everySide, playerSide] = sides;
    constexpr int centre = WarGrid::size / 2;
    constexpr int last = WarGrid::size - 1;
    // A 2 in both opposite corners stands for the whole map. Offsets are then skipped, since a
    // unit 30 columns to the right would fall at 24 + 30 = 54, outside the pattern.
    bool wholeMap = pattern[0][0] == 2 && pattern[last][last] == 2;
    std::vector<CChara*> caught;
    for (CChara* unit : units) {
        if (!unit) continue;
        int ux = unit->tileX();
        int uy = unit->tileY();
        // Applies to whole-map patterns too. A unit standing off the grid has no vision entry and
        // passes this test.
        if (LocalMap::inGrid(ux, uy) && !vision[static_cast<size_t>(LocalMap::index(ux, uy))]) continue;
        if (!wholeMap) {
            // The pattern is centred on (x, y): with x = 10, a unit at column 12 reads pattern
            // column 24 + 2 = 26. Only the value 2 catches it.
            int px = centre + ux - x;
            int py = centre + uy - y;
            if (!LocalMap::inGrid(px, py) || pattern[static_cast<size_t>(px)][static_cast<size_t>(py)] != 2) continue;
        }
        // Without everySide a unit needs the given side, or, with playerSide, any side but 1. For
        // side 0 with playerSide, a unit of side 2 is caught and one of side 1 is not.
        if (!everySide && unit->side != side && (!playerSide || unit->side == 1)) continue;
        caught.push_back(unit);
    }
    return caught;
}

inline int LocalWarScene::checkVictory(CChara*, CChara*) const {
    ++victoryChecks;
    return victoryResult;
}

inline void LocalWarScene::focusUnit(CChara* unit, int frames, bool intro) {
    // A null unit leaves no record.
    if (unit) cameraFocus.push_back({unit->pixelX(), unit->pixelY(), frames, intro});
}
