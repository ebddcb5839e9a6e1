#pragma once
// CMap: the battle grid of the war map. A fixed 48 x 48 grid of cells, each
// with a terrain id, a destroyed flag and an overlay with its turns, plus the
// loaded stage's size, options, placement markers, spawn records and images.
// The war scene owns one and each stage load refills it.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "database/rule_names.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/game_env.h"
#include "tactical/map_option.h"
#include "tactical/terrain.h"
#include "tactical/spawn_record.h"
#include "units/war_scene.h"

namespace Zorel {
class XML;
}

// Cells are addressed (x, y), 0..47 each; cell arrays are column-major.
constexpr int gridSize = WarGrid::size;
constexpr int gridCells = WarGrid::cells;
constexpr int cellPixels = 64;

constexpr int cellIndex(int x, int y) { return x * gridSize + y; }
constexpr bool isOnGrid(int x, int y) { return x >= 0 && y >= 0 && x < gridSize && y < gridSize; }

// Terrain ids the grid's rules name (database/names/terrain_list.h).
namespace TerrainId {
constexpr std::uint32_t Areti = numberOf(Terrain::Areti);  // destroyed ground
constexpr std::uint32_t Yuka = numberOf(Terrain::Yuka);
constexpr std::uint32_t Nonemizu = numberOf(Terrain::Nonemizu);  // deep water
constexpr std::uint32_t Kaihuku = numberOf(Terrain::Kaihuku);    // healing floor
constexpr std::uint32_t Toutatu = numberOf(Terrain::Toutatu);    // goal
constexpr std::uint32_t Hatena = numberOf(Terrain::Hatena);
constexpr std::uint32_t Hatena2 = numberOf(Terrain::Hatena2);
constexpr std::uint32_t Hatena3 = numberOf(Terrain::Hatena3);
constexpr std::uint32_t Move1a = numberOf(Terrain::Move1a);  // first of the warp floors
constexpr std::uint32_t Move8b = numberOf(Terrain::Move8b);  // last of the warp floors
constexpr std::uint32_t Hatena4 = numberOf(Terrain::Hatena4);
constexpr std::uint32_t Magma = numberOf(Terrain::Magma);
constexpr std::uint32_t River1 = numberOf(Terrain::River1);
constexpr std::uint32_t River3 = numberOf(Terrain::River3);
constexpr std::uint32_t Magma2 = numberOf(Terrain::Magma2);
constexpr std::uint32_t Baria = numberOf(Terrain::Baria);  // barrier
constexpr std::uint32_t Bird = numberOf(Terrain::Bird);
constexpr std::uint32_t Hatenaend = numberOf(Terrain::Hatenaend);
constexpr std::uint32_t Venom = numberOf(Terrain::Venom);
constexpr std::uint32_t Shoot = numberOf(Terrain::Shoot);
constexpr std::uint32_t Damext1 = numberOf(Terrain::Damext1);  // first of the damage floors
constexpr std::uint32_t Damext5 = numberOf(Terrain::Damext5);  // last of the damage floors
}  // namespace TerrainId

// Overlay kinds a skill or a talk command lays on cells; -1 is none.
constexpr int noOverlay = -1;
constexpr int overlayKindCount = 13;
constexpr int formationTurns = 3;

// A party placement marker of the stage: slot 1..22 at a cell.
struct PlacementSlot {
    int slot = 0;
    int x = 0;
    int y = 0;
    bool operator==(const PlacementSlot&) const = default;
};

class CMap : public CObject<GameEnv>, public MapQueries {
public:
    CMap();
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    ~CMap() override = default;

    // Terrain id of the cell; 0 off the grid. On map 31, once game variable
    // 118 is 1, the second magma reads as the first.
    // Ids past the terrain table (an empty editor cell) come back as loaded,
    // 4294967295 reading -1; every terrain look-up treats them as row 0.
    int tileAt(int x, int y) const override;
    // Turns breakable terrain (any terrain with force) into destroyed ground.
    void breakTile(int x, int y, bool force);
    // The stage rectangle as the talk commands address it: centred in the grid.
    bool isInsideMap(int x, int y) const;
    // Under the River option two of the three river tiles are closed each
    // turn; a closed one counts as deep water for names and costs.
    bool isRotatingBlocked(int x, int y) const override;
    Zorel::String cellName(int x, int y) const;
    int moveCost(int x, int y, bool flying, int deepWaterCost, bool noTerrain, bool wallThrough) const override;
    int stepCost(int x, int y) const;
    int healAt(int x, int y) const override;
    int defenceAt(int x, int y) const override;
    bool isWaterTerrain(int x, int y) const override;
    bool isGoalCell(int x, int y) const;
    // Lays the overlay for 3 turns on the cells within two steps of (x, y).
    void placeFormation(int x, int y, int kind);
    bool hasOption(MapOption id) const;
    bool hasOption(int option) const override;
    // The cell's overlay kind (-1 none) and turns left; -1, 0 off the grid.
    int overlayKind(int x, int y) const override;
    int overlayTurns(int x, int y) const override;
    int mapNumber() const override { return mapNo; }
    int getOffsetX() const { return offsetX; }
    int getOffsetY() const { return offsetY; }

    // Switches to map `mapNo` (0 keeps the current one) and rebuilds the
    // option set from its map.csv "option" cell.
    void loadOptions(int mapNo);

    // Loads stage `mapNo` from its map.csv row and TMX file. A stage file
    // that cannot be used is reported (error line and message box) and
    // leaves the grid empty; the result is then false. The scenario's
    // number picks the game variable of the treasures taken.
    bool loadStage(int mapNo, int scenario);

    // The route a unit walks to the goal, without its own cell; the units of
    // the war scene stand in the way (tactical/path_search.h).
    std::vector<GridCell> findPath(int startX, int startY, int goalX, int goalY, bool moverIsAlly, bool passThrough,
                                   bool flying, int deepWaterCost, bool noTerrain, bool wallThrough) const override;

    // Clears the four cell arrays: terrain 0, not broken, no overlay.
    void clearCells();

    // The cell arrays, column-major (cellIndex). Skills and the save loader
    // write the overlays and terrain directly.
    std::array<std::uint32_t, gridCells> tileIds{};
    std::array<std::uint8_t, gridCells> broken{};
    std::array<std::int32_t, gridCells> overlayKinds{};
    std::array<std::int32_t, gridCells> overlayTurnCounts{};

    int mapNo = 0;
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
    int anime = 0;
    std::array<Zorel::Sprite, 4> stageImages;
    std::vector<PlacementSlot> placementSlots;
    std::vector<SpawnRecord> spawnRecords;
    std::unordered_map<int, bool> options;
    int frameCounter = 0;
    int countdown = 0;

    // ---- Animation and drawing (map_draw.cpp) ----
    // One frame of the particles and counters; the floor layer; the grid
    // lines in the player's colour and opacity.
    void update() override;
    void draw() override;
    void drawGrid();
    // Each takes the first free slot of its table.
    void spawnDriftParticle();
    void spawnFallParticle();
    void spawnSparkle();
    // The decoration pictures (the constructor), the drifting pictures and
    // night sky of option Final (the stage loader), and the stage load's
    // reset of every particle slot.
    void loadDecorations();
    void loadFinalPictures();
    void clearParticles();

    // A drifting picture (kind 0..57) or a falling sparkle (kind 64) of
    // option Final; map pixels.
    struct WeatherParticle {
        float x = 0, y = 0;
        float scale = 0;
        float velocity = 0;
        float angle = 0;  // degrees
        int kind = 0;
        int age = 0;
        bool active = false;
    };
    // A sparkle rising from every hidden-treasure cell; offsets from the
    // cell's centre.
    struct SparkleParticle {
        float x = 0, y = 0;
        float angle = 0;  // direction of travel, degrees
        float spin = 0;   // degrees
        float speed = 0;
        int age = 0;
        bool active = false;
    };
    std::array<WeatherParticle, 256> weatherParticles{};
    std::array<SparkleParticle, 64> sparkles{};

    std::array<Zorel::Sprite, 12> overlayImages;  // jin0..jin11
    Zorel::Sprite goalFloor;
    Zorel::Sprite warpFloor;
    Zorel::Sprite healFloor;
    Zorel::Sprite treasureBase;
    Zorel::Sprite treasureSwirl;
    Zorel::Sprite sparkleImage;
    Zorel::Sprite birdImage;
    Zorel::Sprite shootingFloor;
    std::array<Zorel::Sprite, 5> damageFloors;
    std::array<Zorel::Sprite, 58> finalPictures;
    Zorel::Sprite nightSky;

private:
    std::uint32_t terrainIdAt(int x, int y) const;
    const TerrainType& terrainAt(int x, int y) const;
    bool overlayActive(int x, int y) const;
    int walkCost(int x, int y) const;
    void loadObjects(Zorel::XML& xml, int baseLevel, const Zorel::String& path);
    // The steps of draw (map_draw.cpp).
    int stageFrame() const;
    void drawStagePicture(float camX, float camY);
    void drawWeatherParticles(float camX, float camY);
    void drawCellDecorations(int x, int y, int sx, int sy, bool finalStage);
    void drawHiddenTreasure(int cx, int cy);
};

// Display name of an overlay kind; the empty text for a kind without one.
Zorel::String overlayName(int kind);

// How the stage loader makes its images: the sprite loader unless a program
// without a window (a test) installs another. Null restores the default.
using StageImageLoader = Zorel::Sprite (*)(const Zorel::String& path);
void setStageImageLoader(StageImageLoader loader);
