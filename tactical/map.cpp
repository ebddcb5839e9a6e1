/*
 * Answers what a grid cell is, what it costs to enter and what it gives, and carries out changes
 * to terrain and overlays. Terrain questions go through tileAt, which handles cells off the grid
 * and the cooled magma, so rules built on it agree with each other. Overlays lie over the terrain
 * and count only while their turns are above 0, whatever kind is still stored. Game variables, the
 * turn and the map's options alter the answers without changing the stored tiles.
 */
#include "engine/game_vars.h"
#include "tactical/map.h"

#include "database/database.h"
#include "database/name_tables.h"
#include "engine/game_services.h"
#include "platform/os.h"

namespace {

// Overlay display names by kind; kind 12 has no key in the name table.
// clang-format off
const char* const overlayNames[overlayKindCount] = {
    "聖域", "無強化", "火強化", "水強化", "風強化", "地強化", "毒強化",
    "光強化", "闇強化", "水たまり", "毒沼", "炎上", "移動不能",
};
// clang-format on

// The 13 cells within two steps of a centre, in the order they are written.
// clang-format off
constexpr int formationOffsets[13][2] = {
    {0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1},
    {2, 0}, {1, 1}, {0, 2}, {-1, 1}, {-2, 0}, {-1, -1}, {0, -2}, {1, -1},
};
// clang-format on

constexpr int magmaMap = 31;
constexpr int magmaCooledVar = numberOf(GameVar::MagmaCooled);
constexpr int barrierDownVar = numberOf(GameVar::BarrierSwitchesBroken);

int gameVar(int index) { return Zorel::gameServices().var(index); }

bool barrierDown(std::uint32_t tile) { return tile == TerrainId::Baria && gameVar(barrierDownVar) >= 2; }

void unknownOption(const Zorel::String& name) {
    Zorel::String("map.csv: unknown map option \"%s\"; ignored", name.c_str()).logWarn();
    platform::ShowMessageBox("不正なマップオプション", "致命的なエラー", platform::Buttons::Ok);
}

}  // namespace

Zorel::String overlayName(int kind) {
    if (kind < 0 || kind >= overlayKindCount) return Zorel::String();
    return overlayNames[kind];
}

CMap::CMap() {
    // The arrays start out zeroed, and 0 is a real overlay kind; this sets every cell to
    // noOverlay.
    clearCells();
    loadDecorations();
}

void CMap::clearCells() {
    tileIds.fill(0);
    broken.fill(0);
    overlayKinds.fill(noOverlay);
    overlayTurnCounts.fill(0);
}

int CMap::tileAt(int x, int y) const {
    // Must come before the index is computed: (0, 48) would give index 48, which is cell (1, 0).
    if (!isOnGrid(x, y)) return 0;
    std::uint32_t tile = tileIds[cellIndex(x, y)];
    if (mapNo == magmaMap && gameVar(magmaCooledVar) == 1 && tile == TerrainId::Magma2) return TerrainId::Magma;
    return static_cast<int>(tile);
}

int CMap::overlayKind(int x, int y) const { return isOnGrid(x, y) ? overlayKinds[cellIndex(x, y)] : noOverlay; }

int CMap::overlayTurns(int x, int y) const { return isOnGrid(x, y) ? overlayTurnCounts[cellIndex(x, y)] : 0; }

std::uint32_t CMap::terrainIdAt(int x, int y) const { return static_cast<std::uint32_t>(tileAt(x, y)); }

const TerrainType& CMap::terrainAt(int x, int y) const { return terrainRow(terrainIdAt(x, y)); }

bool CMap::overlayActive(int x, int y) const { return isOnGrid(x, y) && overlayTurnCounts[cellIndex(x, y)] > 0; }

void CMap::breakTile(int x, int y, bool force) {
    if (!isOnGrid(x, y)) return;
    if (!terrainAt(x, y).breakable && !force) return;
    tileIds[cellIndex(x, y)] = TerrainId::Areti;
    broken[cellIndex(x, y)] = 1;
}

// With height 20 and offset y 14, rows 14 to 33 are inside; script y 0 maps to 47 - 14 = 33 and y
// 19 to 14.
bool CMap::isInsideMap(int x, int y) const {
    return x >= offsetX && x < offsetX + width && y >= gridSize - offsetY - height && y < gridSize - offsetY;
}

bool CMap::isRotatingBlocked(int x, int y) const {
    if (!hasOption(MapOption::River)) return false;
    std::uint32_t tile = terrainIdAt(x, y);
    if (tile < TerrainId::River1 || tile > TerrainId::River3) return false;
    // The open river moves on each turn: turn 1 gives (1 + 2) % 3 = 0, the first river, turn 2 the
    // second, turn 3 the third, and turn 4 the first again. This relies on the three ids being
    // consecutive.
    return tile != TerrainId::River1 + static_cast<std::uint32_t>((warScene().getTurn() + 2) % 3);
}

// The cost of entering a cell on foot, rivers and the lowered barrier included.
int CMap::walkCost(int x, int y) const {
    if (isRotatingBlocked(x, y)) return terrainRow(TerrainId::Nonemizu).move + 1;
    std::uint32_t tile = terrainIdAt(x, y);
    if (barrierDown(tile)) return 1;
    // The table holds the cost beyond the first point, so a row with move 0 costs 1.
    return terrainRow(tile).move + 1;
}

// wallThrough is bounded by the stage size from cell (0, 0), where the
// loader puts the stage; deep water is priced entirely by the caller.
int CMap::moveCost(int x, int y, bool flying, int deepWaterCost, bool noTerrain, bool wallThrough) const {
    if (wallThrough) return x < 0 || y < 0 || x >= width || y >= height ? 99 : 1;
    std::uint32_t tile = terrainIdAt(x, y);
    // Flying is settled before rivers and deep water are looked at, so neither a closed river nor
    // deepWaterCost affects a flyer.
    if (flying) return barrierDown(tile) ? 1 : terrainRow(tile).flymove + 1;
    if (tile == TerrainId::Nonemizu) return deepWaterCost;
    // Evens out only the cheap terrain: a cost of 3 drops to 1, while 4 stays 4.
    if (noTerrain && walkCost(x, y) < 4) return 1;
    return walkCost(x, y);
}

int CMap::stepCost(int x, int y) const { return walkCost(x, y); }

int CMap::healAt(int x, int y) const {
    // An active overlay of kind 0 replaces the terrain's own healing; the two do not add up.
    if (overlayActive(x, y) && overlayKinds[cellIndex(x, y)] == 0) return 5;
    return terrainAt(x, y).heal;
}

int CMap::defenceAt(int x, int y) const { return terrainAt(x, y).def; }

bool CMap::isWaterTerrain(int x, int y) const { return terrainAt(x, y).water; }

bool CMap::isGoalCell(int x, int y) const { return terrainIdAt(x, y) == TerrainId::Toutatu; }

// An active overlay hides the terrain's name, and a closed river takes the deep water name.
Zorel::String CMap::cellName(int x, int y) const {
    if (overlayActive(x, y)) return overlayName(overlayKinds[cellIndex(x, y)]);
    if (isRotatingBlocked(x, y)) return terrainRow(TerrainId::Nonemizu).name;
    return terrainAt(x, y).name;
}

void CMap::placeFormation(int x, int y, int kind) {
    for (const auto& offset : formationOffsets) {
        int cellX = x + offset[0], cellY = y + offset[1];
        // A centre at the edge loses cells: at (47, 10) the four with a positive x offset are
        // skipped and nine are laid. A cell that already has an overlay takes the new kind and
        // starts again at 3 turns.
        if (!isOnGrid(cellX, cellY)) continue;
        overlayKinds[cellIndex(cellX, cellY)] = kind;
        overlayTurnCounts[cellIndex(cellX, cellY)] = formationTurns;
    }
}

bool CMap::hasOption(MapOption id) const { return hasOption(static_cast<int>(id)); }

bool CMap::hasOption(int option) const {
    // Looks up without inserting, so an option never set reads as false and the set stays
    // unchanged.
    auto found = options.find(option);
    return found != options.end() && found->second;
}

// An unknown name is reported and sets nothing. The empty name is a known
// one (SealAwake), so a cell starting with "|" seals awakening.
void CMap::loadOptions(int newMapNo) {
    if (newMapNo != 0) mapNo = newMapNo;
    options.clear();
    for (const Zorel::String& piece : gameDatabase().map.get(mapNo, "option").split("|")) {
        if (mapOptionIds.contains(piece))
            options[mapOptionIds[piece]] = true;
        else
            unknownOption(piece);
    }
}
