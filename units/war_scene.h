#pragma once
// What the unit rules ask of the battle map they stand on, in two narrow
// interfaces:
//
//   MapQueries  the battle grid: terrain, overlays, step costs, options,
//               map number and the path search. Implemented by the grid
//               CMap (tactical/).
//   WarScene    the war scene: the unit list, turn and acting side, side
//               bonuses, losses, last skill, fight target count, skip mode,
//               default facing, scenario, game variables and the hooks the
//               unit rules call back into. Implemented by the war scene
//               CWar.
//
// Units reach the scene through warScene(), which the game installs before
// anything asks it: the war scene while the war map runs, else a stand-in of
// the game's (game/stand_ins.h). Asking it with nothing installed is a
// programming error: the log says which part is missing and the program
// aborts. The tests' scene held in memory is tests/support/local_war_scene.h.
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "database/skills.h"
#include "engine/string.h"
#include "units/item_object.h"

class CChara;
class CMenu;

// The battle grid is 48 x 48 cells; cell arrays are indexed x * 48 + y.
namespace WarGrid {
constexpr int size = 48;
constexpr int cells = size * size;
}  // namespace WarGrid

// A cell of the 48 x 48 grid.
struct GridCell {
    int x = 0;
    int y = 0;
    bool operator==(const GridCell&) const = default;
};

// Rows of the war map's side bonus table (`CWar::sideBonus`).
enum class SideStat : int { Atk = 0, Matk = 1, Def = 2, Mdef = 3, Luk = 4, Link = 5, Move = 6 };
constexpr int sideStatCount = 7;
constexpr int sideCount = 3;

class MapQueries {
public:
    virtual ~MapQueries() = default;

    // Terrain id of the cell (`terrainIds`); 0 outside 0..47.
    virtual int tileAt(int x, int y) const = 0;
    // Whether map option `option` (`mapOptionIds`) is in force.
    virtual bool hasOption(int option) const = 0;
    // The cell's overlay (`fieldAttributeIds`, -1 none) and its turns; an
    // overlay is active while its turns are above 0. Outside the grid: -1, 0.
    virtual int overlayKind(int x, int y) const = 0;
    virtual int overlayTurns(int x, int y) const = 0;
    // Step cost of entering the cell for a mover with these traits.
    virtual int moveCost(int x, int y, bool flying, int deepWaterCost, bool noTerrain, bool wallThrough) const = 0;
    // A river cell closed on this turn.
    virtual bool isRotatingBlocked(int x, int y) const = 0;
    // The terrain's defence ("def") and healing ("heal", 5 on an active
    // Sanctuary overlay) at the cell, and whether its terrain row is water.
    virtual int defenceAt(int x, int y) const = 0;
    virtual int healAt(int x, int y) const = 0;
    virtual bool isWaterTerrain(int x, int y) const = 0;
    // The map.csv row of the loaded stage.
    virtual int mapNumber() const = 0;
    // The route from the start to the goal, without the start cell.
    virtual std::vector<GridCell> findPath(int startX, int startY, int goalX, int goalY, bool moverIsAlly,
                                           bool passThrough, bool flying, int deepWaterCost, bool noTerrain,
                                           bool wallThrough) const = 0;
};

// Where spawnUnit places a unit: fromParty places the party's own unit of
// that chara (none placed when it is missing or already on the map); search
// takes the nearest free cell when the cell is occupied (else nothing is
// placed).
struct SpawnPlacement {
    bool fromParty = false;
    bool search = false;
};

// Whose units unitsInScope catches besides those of the side asked for:
// every side's, or (playerSide) the third side's with side 0.
struct ScopeSides {
    bool everySide = false;
    bool playerSide = false;
};

// The stage's outcome: defeat beats victory.
enum class WarOutcome : int { Defeat = -1, Running = 0, Victory = 1 };

class WarScene {
public:
    virtual ~WarScene() = default;

    // Every unit on the map, of all sides, in placement order.
    virtual int unitCount() const = 0;
    virtual CChara* unitAt(int index) const = 0;
    // The first listed unit standing on the cell, or null.
    virtual CChara* unitAtCell(int x, int y) const = 0;

    virtual int getTurn() const = 0;
    // Whose turn runs: 0 the party, 1 the enemies, 2 the third side.
    virtual int actingSide() const = 0;
    virtual int sideBonus(SideStat stat, int side) const = 0;
    // Counted units lost this map by the side.
    virtual int losses(int side) const = 0;
    // The skill of the war map's last attack (-1 the weapon).
    virtual int lastSkill() const = 0;
    // The number of units the running fight hits.
    virtual int fightTargetCount() const = 0;
    virtual bool isSkipMode() const = 0;
    virtual bool isFastForward() const = 0;

    virtual MapQueries& map() = 0;
    virtual const MapQueries& map() const = 0;
    // map.csv "defdirection1" / "defdirection2" of the current map equal 1.
    virtual bool isDefDirection1() const = 0;
    virtual bool isDefDirection2() const = 0;

    // The current scenario number (row of scenario.csv).
    virtual int scenarioId() const = 0;
    // Game variable `index`.
    virtual int& var(int index) = 0;
    // The war map's list menu, in which the equipment screen opens its lists.
    virtual CMenu& warListMenu() = 0;

    // Hooks the unit rules call.
    virtual void recomputeRangesNear(int x, int y, int extra) = 0;
    virtual void refreshRangeView() = 0;
    virtual void toggleRangeView(CChara* unit, bool mergeOnly) = 0;
    // Rebuilds the fog-of-war vision (maps with the option Dark).
    virtual void updateFogVision() = 0;
    virtual bool isCellFree(int x, int y) const = 0;
    virtual CChara* spawnFromScript(const std::vector<Zorel::String>& args, bool search) = 0;
    virtual CChara* spawnUnit(int charaId, int x, int y, SpawnPlacement placement, int level, int side,
                              const ItemObject& weapon, const ItemObject& armour,
                              const std::vector<ItemObject>& awakeItems) = 0;
    virtual void fireMapEvent(int type, const Zorel::String& uid, int charaId, const Zorel::String& skillName, int x,
                              int y) = 0;

    // The units inside an effect area (2 marks an affected cell) centred on
    // (x, y), in list order; units on hidden cells are never caught. Unless
    // everySide, only units of `side` (with playerSide, third-side units
    // join side 0).
    virtual std::vector<CChara*> unitsInScope(const RangeGrid& pattern, int x, int y, int side,
                                              ScopeSides sides = {}) const = 0;
    // The stage's outcome now, as the number of a WarOutcome (talk scripts
    // read it so); a and b are the two units of the fight just finished (may
    // be null). Changes nothing.
    virtual int checkVictory(CChara* a, CChara* b) const = 0;
    WarOutcome outcome(CChara* a, CChara* b) const { return static_cast<WarOutcome>(checkVictory(a, b)); }
    // Whether the victory or the defeat list holds a condition of the type
    // (`winLoseTypeIds`).
    virtual bool hasWinCondition(int type) const = 0;
    virtual bool hasLoseCondition(int type) const = 0;
    // The end of the stage: phase Victory or Defeat with a 120-frame timer.
    virtual void enterVictory() = 0;
    virtual void enterDefeat() = 0;
    // The camera: whether a move is queued, and a tween of the given frames
    // to the unit's pixel position.
    virtual bool isCameraMoving() const = 0;
    virtual void focusUnit(CChara* unit, int frames, bool intro) = 0;
    // Changes the terrain id of a cell (an opened treasure becomes 55).
    virtual void setTile(int x, int y, int tile) = 0;

    // What hit resolution asks of the map.
    // The cell the running skill was aimed at.
    virtual GridCell aimedCell() const = 0;
    // Records the skill of the fight now resolving a hit.
    virtual void setLastFightSkill(int skill) = 0;
    // Writes a cell's overlay (kind -1 none) and its turns.
    virtual void setCellOverlay(int x, int y, int kind, int turns) = 0;
    // Whether the cell's terrain breaks (terrain.csv "break"), and breaking
    // it: terrain 6, marked broken.
    virtual bool isBreakableCell(int x, int y) const = 0;
    virtual void breakCell(int x, int y) = 0;
    // The stage's width and height in cells.
    virtual int mapWidth() const = 0;
    virtual int mapHeight() const = 0;
    // The character id of the player unit that fell last, -1 none, and
    // bringing it back on the aimed cell.
    virtual int fallenCharaId() const = 0;
    virtual void reviveFallenUnit() = 0;

    // The war camera: the map pixel shown at the centre of the screen.
    virtual float cameraX() const = 0;
    virtual float cameraY() const = 0;
};

// The installed scene; with none installed, logs "not built yet: war map" as
// an error and aborts.
WarScene& warScene();
// Installs a scene; null takes it out.
void setWarScene(WarScene* scene);
