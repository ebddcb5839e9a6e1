#include "units/war_scene.h"

#include <cstdlib>

#include "engine/game_services.h"
#include "shell/menu.h"
#include "units/chara.h"

namespace {

WarScene* installedScene = nullptr;

LocalWarScene& standIn() {
    static LocalWarScene scene;
    return scene;
}

constexpr int deepWaterTile = 8;

}  // namespace

int& LocalWarScene::var(int index) { return Zorel::gameServices().var(index); }

// Kept for the whole program: its pictures must not outlive the kit's end.
CMenu& LocalWarScene::warListMenu() {
    static CMenu* menu = new CMenu;
    return *menu;
}

WarScene& warScene() { return installedScene ? *installedScene : standIn(); }

void setWarScene(WarScene* scene) { installedScene = scene; }

LocalMap::LocalMap() {
    overlayKinds.fill(-1);
    tileCosts.fill(1);
}

int LocalMap::tileAt(int x, int y) const { return inGrid(x, y) ? tiles[static_cast<size_t>(index(x, y))] : 0; }

int LocalMap::overlayKind(int x, int y) const {
    return inGrid(x, y) ? overlayKinds[static_cast<size_t>(index(x, y))] : -1;
}

int LocalMap::overlayTurns(int x, int y) const {
    return inGrid(x, y) ? overlayTurnCounts[static_cast<size_t>(index(x, y))] : 0;
}

int LocalMap::moveCost(int x, int y, bool flying, int deepWaterCost, bool noTerrain, bool wallThrough) const {
    bool onStage = x >= 0 && y >= 0 && x < width && y < height;
    if (wallThrough) return onStage ? 1 : 99;
    if (!onStage) return 99;
    if (flying) return 1;
    int tile = tileAt(x, y);
    if (tile == deepWaterTile) return deepWaterCost;
    int cost = tile >= 0 && tile < static_cast<int>(tileCosts.size()) ? tileCosts[static_cast<size_t>(tile)] : 99;
    if (noTerrain && cost < 4) return 1;
    return cost;
}

bool LocalMap::isRotatingBlocked(int x, int y) const {
    return inGrid(x, y) && riverBlocked[static_cast<size_t>(index(x, y))];
}

int LocalMap::healAt(int x, int y) const {
    constexpr int sanctuary = 0;
    if (overlayTurns(x, y) > 0 && overlayKind(x, y) == sanctuary) return 5;
    return tileHeal[row(x, y)];
}

std::vector<GridCell> LocalMap::findPath(int startX, int startY, int goalX, int goalY, bool, bool, bool, int, bool,
                                         bool) const {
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

void LocalMap::setTile(int x, int y, int tile) {
    if (inGrid(x, y)) tiles[static_cast<size_t>(index(x, y))] = tile;
}

void LocalMap::setOverlay(int x, int y, int kind, int turns) {
    if (!inGrid(x, y)) return;
    overlayKinds[static_cast<size_t>(index(x, y))] = kind;
    overlayTurnCounts[static_cast<size_t>(index(x, y))] = turns;
}

LocalWarScene::LocalWarScene() { vision.fill(1); }

CChara* LocalWarScene::unitAtCell(int x, int y) const {
    for (CChara* unit : units) {
        if (unit && unit->tileX() == x && unit->tileY() == y) return unit;
    }
    return nullptr;
}

int LocalWarScene::sideBonus(SideStat stat, int s) const {
    if (s < 0 || s >= sideCount) return 0;
    return sideBonusTable[static_cast<size_t>(stat)][static_cast<size_t>(s)];
}

int LocalWarScene::losses(int s) const { return s >= 0 && s < sideCount ? lossCounts[static_cast<size_t>(s)] : 0; }

void LocalWarScene::recomputeRangesNear(int x, int y, int extra) { rangeRequests.push_back({x, y, extra}); }

void LocalWarScene::toggleRangeView(CChara* unit, bool mergeOnly) { rangeViewToggles.emplace_back(unit, mergeOnly); }

bool LocalWarScene::isCellFree(int x, int y) const {
    return LocalMap::inGrid(x, y) && grid.moveCost(x, y, false, 99, false, false) < 99 && !unitAtCell(x, y);
}

CChara* LocalWarScene::spawnFromScript(const std::vector<Zorel::String>& args, bool) {
    scriptSpawns.push_back(args);
    return nullptr;
}

CChara* LocalWarScene::spawnUnit(int charaId, int x, int y, bool fromParty, bool search, int level, int side,
                                 const ItemObject&, const ItemObject&, const std::vector<ItemObject>&) {
    spawns.push_back({charaId, x, y, fromParty, search, level, side});
    return nullptr;
}

void LocalWarScene::fireMapEvent(int type, const Zorel::String& uid, int charaId, const Zorel::String& skillName, int x,
                                 int y) {
    mapEvents.push_back({type, uid, charaId, skillName, x, y});
}

void LocalWarScene::breakCell(int x, int y) {
    if (!LocalMap::inGrid(x, y)) return;
    grid.setTile(x, y, 6);
    brokenCells.insert(LocalMap::index(x, y));
}

std::vector<CChara*> LocalWarScene::unitsInScope(const RangeGrid& pattern, int x, int y, int side, bool everySide,
                                                 bool playerSide) const {
    constexpr int centre = WarGrid::size / 2;
    constexpr int last = WarGrid::size - 1;
    bool wholeMap = pattern[0][0] == 2 && pattern[last][last] == 2;
    std::vector<CChara*> caught;
    for (CChara* unit : units) {
        if (!unit) continue;
        int ux = unit->tileX();
        int uy = unit->tileY();
        if (LocalMap::inGrid(ux, uy) && !vision[static_cast<size_t>(LocalMap::index(ux, uy))]) continue;
        if (!wholeMap) {
            int px = centre + ux - x;
            int py = centre + uy - y;
            if (!LocalMap::inGrid(px, py) || pattern[static_cast<size_t>(px)][static_cast<size_t>(py)] != 2) continue;
        }
        if (!everySide && unit->side != side && (!playerSide || unit->side == 1)) continue;
        caught.push_back(unit);
    }
    return caught;
}

int LocalWarScene::checkVictory(CChara*, CChara*) const {
    ++victoryChecks;
    return victoryResult;
}

void LocalWarScene::focusUnit(CChara* unit, int frames, bool intro) {
    if (unit) cameraFocus.push_back({unit->pixelX(), unit->pixelY(), frames, intro});
}
