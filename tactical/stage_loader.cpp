// CMap::loadStage: a map.csv row and its stage file (a subset of the TMX map
// format) become the grid, the placement markers and the spawn records.
#include "database/database.h"
#include "database/name_tables.h"
#include "engine/constants.h"
#include "engine/file.h"
#include "engine/game_services.h"
#include "engine/log.h"
#include "engine/xml.h"
#include "platform/base64.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/os.h"
#include "tactical/map.h"

namespace {

Zorel::Sprite loadSprite(const Zorel::String& path) { return Zorel::Sprite(path); }

StageImageLoader stageImageLoader = loadSprite;

constexpr int lastMarkerGid = 88;
constexpr int markerSlotBase = 66;
constexpr int treasureVarBase = 900;

// The unit type an object's gid names: eight students, eight hunters, eight
// soldiers, the bomb and "Fire" (which names no character, so row 0); every
// gid past those names nobody.
Zorel::String unitTypeName(int gid) {
    if (gid >= 89 && gid <= 96) return Zorel::String("Student%d", gid - 88);
    if (gid >= 97 && gid <= 104) return Zorel::String("Hunter%d", gid - 96);
    if (gid >= 105 && gid <= 112) return Zorel::String("Soldier%d", gid - 104);
    if (gid == 113) return "Bomb";
    if (gid == 114) return "Fire";
    return Zorel::String();
}

// A treasure already taken in this scenario stays taken when the stage is
// loaded again: bit k of the scenario's variable marks the k-th hidden cell.
std::uint32_t treasureState(std::uint32_t tile, int takenBits) {
    static constexpr std::uint32_t treasures[4] = {TerrainId::Hatena, TerrainId::Hatena2, TerrainId::Hatena3,
                                                   TerrainId::Hatena4};
    for (int bit = 0; bit < 4; ++bit)
        if (tile == treasures[bit] && (takenBits >> bit) & 1) return TerrainId::Hatenaend;
    return tile;
}

// A stage file that cannot be used: one error line naming it, and the
// message box whether or not the developer log is on.
void reportStageError(const Zorel::String& path, const char* problem) {
    Zorel::String message("Stage %s: %s", path.c_str(), problem);
    if (Zorel::logEnabled)
        message.logError();
    else
        platform::ShowMessageBox(message.c_str(), "Error", platform::Buttons::Ok);
}

bool hasAttribute(const Zorel::XML::Element* element, const char* name) { return element->Attribute(name); }

// The checked layer of a stage file.
struct StageLayer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> tiles;  // 4 bytes per cell, little-endian gids
};

// Reads and checks the size and the tile layer; null text on success, else
// what is wrong.
const char* readLayer(const Zorel::String& path, Zorel::XML& xml, StageLayer& layer) {
    if (!Zorel::fileExists(path)) return "the file is missing";
    Zorel::XML::Element* map = xml.find("map");
    if (!map) return "no map element (not a stage file, or not well-formed)";
    layer.width = xml.attribute(map, "width");
    layer.height = xml.attribute(map, "height");
    if (layer.width < 1 || layer.width > gridSize || layer.height < 1 || layer.height > gridSize)
        return "width and height must lie in 1..48";
    Zorel::XML::Element* data = xml.find("map/layer/data");
    if (!data) return "no layer data";
    if (hasAttribute(data, "compression")) return "compressed layer data is not supported";
    if (hasAttribute(data, "encoding") && Zorel::String(data->Attribute("encoding")) != "base64")
        return "layer data must be Base64";
    const char* text = data->GetText();
    if (!text) return "layer data has no text";
    layer.tiles = platform::Base64Decode(text);
    if (layer.tiles.size() < static_cast<size_t>(4 * layer.width * layer.height))
        return "layer data is not valid Base64 of width x height tiles";
    return nullptr;
}

std::uint32_t gidAt(const std::vector<std::uint8_t>& bytes, int t) {
    const std::uint8_t* p = bytes.data() + 4 * t;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

void setStageImageLoader(StageImageLoader loader) { stageImageLoader = loader ? loader : loadSprite; }

bool CMap::loadStage(int newMapNo, int scenario) {
    mapNo = newMapNo;
    Zorel::asyncLoadMirror = false;
    platform::SetAsyncLoading(0);

    Zorel::DB& table = gameDatabase.map;
    Zorel::String name = table.get(mapNo, "name");
    // Slots past the row's images keep the previous stage's.
    std::vector<Zorel::String> images = table.get(mapNo, "image").split("|");
    for (size_t i = 0; i < images.size() && i < stageImages.size(); ++i)
        stageImages[i] = stageImageLoader(music2Path + images[i]);
    anime = table.get(mapNo, "anime");

    Zorel::String path = mapPath + name + ".tmx";
    Zorel::XML xml(path);
    StageLayer layer;
    const char* problem = readLayer(path, xml, layer);

    clearCells();
    placementSlots.clear();
    spawnRecords.clear();
    if (problem) {
        reportStageError(path, problem);
        width = height = 0;
        offsetX = offsetY = gridSize / 2;
        options.clear();
        frameCounter = countdown = 0;
        return false;
    }

    width = layer.width;
    height = layer.height;
    offsetX = (gridSize - width) / 2;
    offsetY = (gridSize - height) / 2;

    int takenTreasures = Zorel::gameServices().var(treasureVarBase + scenario);
    for (int t = 0; t < width * height; ++t)
        tileIds[cellIndex(t % width, t / width)] = treasureState(gidAt(layer.tiles, t) - 1, takenTreasures);

    loadObjects(xml, table.get(mapNo, "baselv"), path);

    platform::SetDepthTest(1);
    platform::SetDepthWrite(1);
    loadOptions(0);
    frameCounter = 0;
    countdown = 0;
    clearParticles();
    if (hasOption(MapOption::Final)) loadFinalPictures();
    return true;
}

// Markers and units of the first object group. An object without a gid or a
// position, or whose cell lies off the grid, is skipped with a warning.
void CMap::loadObjects(Zorel::XML& xml, int baseLevel, const Zorel::String& path) {
    Zorel::XML::Element* group = xml.find("map/objectgroup");
    if (!group) return;
    for (Zorel::XML::Element* object = group->FirstChildElement("object"); object;
         object = object->NextSiblingElement("object")) {
        if (!hasAttribute(object, "gid") || !hasAttribute(object, "x") || !hasAttribute(object, "y")) {
            Zorel::String("Stage %s: object on line %d without gid, x or y; skipped", path.c_str(),
                          object->GetLineNum())
                .logWarn();
            continue;
        }
        int gid = xml.attribute(object, "gid");
        int x = xml.attribute(object, "x").toInt() / cellPixels;
        int y = xml.attribute(object, "y").toInt() / cellPixels - 1;
        if (!isOnGrid(x, y)) {
            Zorel::String("Stage %s: object on line %d lies off the grid; skipped", path.c_str(), object->GetLineNum())
                .logWarn();
            continue;
        }
        if (gid <= lastMarkerGid) {
            placementSlots.push_back({gid - markerSlotBase, x, y});
            continue;
        }
        SpawnRecord record(charaIds[unitTypeName(gid)], x, y, baseLevel);
        if (Zorel::XML::Element* properties = object->FirstChildElement("properties")) {
            for (Zorel::XML::Element* property = properties->FirstChildElement("property"); property;
                 property = property->NextSiblingElement("property"))
                record.applyProperty(xml.attribute(property, "name"), xml.attribute(property, "value"));
        }
        spawnRecords.push_back(std::move(record));
    }
}
