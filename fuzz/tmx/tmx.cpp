// A stage file as the battle grid loads it: the bytes become the stage of a
// one-row map table, and the loader must either fill a grid that keeps its
// promises or fail leaving the grid empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "database/database.h"
#include "engine/log.h"
#include "fuzz/support/fuzz.h"
#include "tactical/map.h"

namespace {

constexpr char mapTable[] =
    "no,name,image,anime,option,baselv\n"
    "0,stage,,0,,5\n";
constexpr char charaTable[] =
    "no,id,defweapon,defarmor,defawake,defskill\n"
    "-1,None,,,,\n"
    "100,Student1,Sayurisouken,Hood,Atk1|Regene1,Clearlance'1|Firesword\n";

Zorel::Sprite noImage(const Zorel::String&) { return {}; }

bool gridEmpty(const CMap& map) {
    for (int i = 0; i < gridCells; ++i)
        if (map.tileIds[i] != 0 || map.overlayKinds[i] != -1 || map.overlayTurnCounts[i] != 0) return false;
    return map.spawnRecords.empty() && map.placementSlots.empty();
}

// Every cell past the stage's width and height stays terrain 0, every
// record lies on the grid and every marker names a slot 0..22.
bool stageKeepsItsPromises(const CMap& map) {
    if (map.width < 1 || map.width > gridSize || map.height < 1 || map.height > gridSize) return false;
    for (int x = 0; x < gridSize; ++x)
        for (int y = 0; y < gridSize; ++y)
            if ((x >= map.width || y >= map.height) && map.tileIds[cellIndex(x, y)] != 0) return false;
    for (const SpawnRecord& record : map.spawnRecords)
        if (!isOnGrid(record.x, record.y)) return false;
    for (const PlacementSlot& slot : map.placementSlots)
        if (!isOnGrid(slot.x, slot.y) || slot.slot < 0 || slot.slot > 22) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CMap* map = [] {
        Zorel::logSettings().enabled = false;
        setStageImageLoader(noImage);
        return new CMap;
    }();
    Zorel::fuzz::enterScratch();
    std::filesystem::create_directories("data/db");
    std::filesystem::create_directories("data/map");
    Zorel::fuzz::writeFile("data/db/map.csv", mapTable);
    Zorel::fuzz::writeFile("data/db/chara.csv", charaTable);
    Zorel::fuzz::writeFile("data/map/stage.tmx", data, size);
    gameDatabase().map.load("data/db/map.csv");
    gameDatabase().chara.load("data/db/chara.csv");
    map->placeFormation(5, 5, 2);  // something a failed load must clear
    bool loaded = map->loadStage(0, 0);
    if (loaded ? !stageKeepsItsPromises(*map) : !gridEmpty(*map)) std::abort();
    return 0;
}
