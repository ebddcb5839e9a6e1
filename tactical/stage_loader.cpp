// CMap::loadStage: a map.csv row and its stage file (a subset of the TMX map
// format) become the grid, the placement markers and the spawn records.
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "database/database.h"
#include "database/name_tables.h"
#include "engine/constants.h"
#include "engine/file.h"
#include "engine/game_services.h"
#include "engine/game_vars.h"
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

// The map editor keeps a tile's mirroring and rotation in the top four bits
// of its gid; they mean nothing on a stage, so every gid is read without them.
constexpr std::uint32_t flipBits = 0xF0000000u;
constexpr std::uint32_t firstMarkerGid = 66;  // slot 0
constexpr std::uint32_t lastMarkerGid = 88;   // slot 22
constexpr int treasureVarBase = numberOf(GameVar::TreasureBits);
// The one layer format stages are read in, in the editor's words: a new map
// asks for its "Tile Layer Format", the map's properties call it "Layer Data
// Format".
constexpr char neededFormat[] =
    "stages need Tile Layer Format 'Base64 (uncompressed)' (Layer Data Format in the map's properties)";
// At most this many names in the line that lists ignored layers.
constexpr int listedIgnoredLayers = 8;

using Element = Zorel::XML::Element;

// The unit type an object's gid names: eight students, eight hunters, eight
// soldiers, the bomb and "Fire" (which names no character, so row 0); every
// gid past those names nobody.
Zorel::String unitTypeName(std::uint32_t gid) {
    const int n = static_cast<int>(gid);
    if (gid >= 89 && gid <= 96) return Zorel::String("Student%d", n - 88);
    if (gid >= 97 && gid <= 104) return Zorel::String("Hunter%d", n - 96);
    if (gid >= 105 && gid <= 112) return Zorel::String("Soldier%d", n - 104);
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
void reportStageError(const Zorel::String& path, const Zorel::String& problem) {
    Zorel::String message("Stage %s: %s", path.c_str(), problem.c_str());
    if (Zorel::logSettings().enabled)
        message.logError();
    else
        platform::ShowMessageBox(message.c_str(), "Error", platform::Buttons::Ok);
}

bool hasAttribute(const Element* element, const char* name) { return element->Attribute(name); }

bool attributeIs(const Element* element, const char* name, const char* value) {
    const char* found = element->Attribute(name);
    return found && std::strcmp(found, value) == 0;
}

// "layer 'Ground'", or "unnamed layer (id 3)" when the author gave no name.
Zorel::String describe(const Element* element) {
    const char* name = element->Name();
    const char* kind = std::strcmp(name, "objectgroup") == 0  ? "object group"
                       : std::strcmp(name, "imagelayer") == 0 ? "image layer"
                       : std::strcmp(name, "group") == 0      ? "group layer"
                                                              : "layer";
    const char* given = element->Attribute("name");
    if (given && *given) return Zorel::String("%s '%s'", kind, given);
    if (const char* id = element->Attribute("id")) return Zorel::String("unnamed %s (id %s)", kind, id);
    return Zorel::String("unnamed %s", kind);
}

// The first element named `name` below `top` at any depth, walked without
// recursion so that deeply nested groups cannot exhaust the stack.
const Element* firstDescendant(const Element* top, const char* name) {
    const Element* at = top->FirstChildElement();
    while (at) {
        if (std::strcmp(at->Name(), name) == 0) return at;
        if (const Element* child = at->FirstChildElement()) {
            at = child;
            continue;
        }
        while (at && at != top && !at->NextSiblingElement()) {
            const tinyxml2::XMLNode* parent = at->Parent();
            at = parent ? parent->ToElement() : nullptr;
        }
        if (!at || at == top) return nullptr;
        at = at->NextSiblingElement();
    }
    return nullptr;
}

// The checked layer of a stage file.
struct StageLayer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> tiles;  // 4 bytes per cell, little-endian gids
};

// A width or height as written; 0 (refused) when it is no number or lies
// past the int range, where the engine's conversion would wrap it.
int readCells(const char* text) {
    while (*text == ' ') ++text;
    if (*text == '+') ++text;
    int value = 0;
    auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    return error == std::errc() && end != text ? value : 0;
}

// Why the map's form is not a stage's (the editor's settings it needs), or
// empty when it is one.
Zorel::String checkMapForm(const Element* map) {
    if (const char* orientation = map->Attribute("orientation"); orientation && std::strcmp(orientation, "orthogonal"))
        return Zorel::String("the map's orientation is '%s'; stages need orientation 'orthogonal'", orientation);
    const char* tileWidth = map->Attribute("tilewidth");
    const char* tileHeight = map->Attribute("tileheight");
    if ((tileWidth && Zorel::String(tileWidth).toInt() != cellPixels) ||
        (tileHeight && Zorel::String(tileHeight).toInt() != cellPixels))
        return Zorel::String("the map's tiles are %sx%s pixels; stages need 64x64 tiles", tileWidth ? tileWidth : "64",
                             tileHeight ? tileHeight : "64");
    if (attributeIs(map, "infinite", "1"))
        return "infinite maps are not supported; stages need a fixed size (untick 'Infinite' in the map's properties)";
    return Zorel::String();
}

// Why the layer's data cannot be read, or empty when it is uncompressed
// Base64 (a data element without an encoding is taken for Base64 too).
Zorel::String checkLayerFormat(const Element* layer, const Element* data) {
    Zorel::String what = describe(layer);
    const char* encoding = data->Attribute("encoding");
    const char* compression = data->Attribute("compression");
    if (encoding && std::strcmp(encoding, "csv") == 0)
        return Zorel::String("%s is CSV; %s", what.c_str(), neededFormat);
    if (encoding && std::strcmp(encoding, "base64") != 0)
        return Zorel::String("%s is encoded as '%s'; %s", what.c_str(), encoding, neededFormat);
    if (compression && *compression)
        return Zorel::String("%s is Base64 with %s compression; %s", what.c_str(), compression, neededFormat);
    if (!encoding && data->FirstChildElement("tile"))
        return Zorel::String("%s is XML tiles; %s", what.c_str(), neededFormat);
    if (data->FirstChildElement("chunk"))
        return Zorel::String("%s is stored in chunks (an infinite map); %s", what.c_str(), neededFormat);
    return Zorel::String();
}

// Reads and checks the size and the tile layer; empty on success, else what
// is wrong and what the stage needs instead.
Zorel::String readLayer(const Zorel::String& path, Zorel::XML& xml, StageLayer& layer) {
    if (!Zorel::fileExists(path)) return "the file is missing";
    Element* map = xml.find("map");
    if (!map) return "no map element (not a stage file, or not well-formed)";
    if (Zorel::String problem = checkMapForm(map); !problem.empty()) return problem;
    if (!hasAttribute(map, "width") || !hasAttribute(map, "height"))
        return "the map has no width or height; stages are 1x1 to 48x48 cells";
    layer.width = readCells(map->Attribute("width"));
    layer.height = readCells(map->Attribute("height"));
    if (layer.width < 1 || layer.height < 1 || layer.width > gridSize || layer.height > gridSize) {
        const char* needed =
            layer.width < 1 || layer.height < 1 ? "stages are 1x1 to 48x48 cells" : "stages are at most 48x48 cells";
        return Zorel::String("this map is %sx%s; %s", map->Attribute("width"), map->Attribute("height"), needed);
    }
    const Element* tiles = map->FirstChildElement("layer");
    if (!tiles) {
        for (const Element* group = map->FirstChildElement("group"); group;
             group = group->NextSiblingElement("group")) {
            if (const Element* inside = firstDescendant(group, "layer"))
                return Zorel::String(
                    "%s lies inside %s; stages need their tile layer at the top level, outside any "
                    "group",
                    describe(inside).c_str(), describe(group).c_str());
        }
        return "the map has no tile layer; stages need one tile layer of terrain";
    }
    const Element* data = tiles->FirstChildElement("data");
    if (!data) return Zorel::String("%s has no data; %s", describe(tiles).c_str(), neededFormat);
    if (Zorel::String problem = checkLayerFormat(tiles, data); !problem.empty()) return problem;
    const char* text = data->GetText();
    if (!text) return Zorel::String("%s has no tile data; %s", describe(tiles).c_str(), neededFormat);
    layer.tiles = platform::Base64Decode(text);
    const size_t needed = 4 * static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
    if (layer.tiles.size() < needed)
        return Zorel::String(
            "%s holds %zu bytes of tile data once decoded; this %dx%d map needs %zu (4 a tile): "
            "the data is cut short or is not Base64",
            describe(tiles).c_str(), layer.tiles.size(), layer.width, layer.height, needed);
    return Zorel::String();
}

// One Warn naming the layers and object groups the loader leaves unread:
// every one but the first tile layer and the first object group.
void reportIgnoredLayers(const Zorel::String& path, Zorel::XML& xml) {
    const Element* map = xml.find("map");
    const Element* tiles = map->FirstChildElement("layer");
    const Element* objects = map->FirstChildElement("objectgroup");
    std::vector<Zorel::String> ignored;
    int more = 0;
    for (const Element* child = map->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* name = child->Name();
        if (child == tiles || child == objects) continue;
        if (std::strcmp(name, "layer") && std::strcmp(name, "objectgroup") && std::strcmp(name, "imagelayer") &&
            std::strcmp(name, "group"))
            continue;
        if (static_cast<int>(ignored.size()) < listedIgnoredLayers)
            ignored.push_back(describe(child));
        else
            ++more;
    }
    if (ignored.empty()) return;
    Zorel::String list;
    for (const Zorel::String& entry : ignored) list += (list.empty() ? "" : ", ") + entry;
    if (more) list += Zorel::String(" and %d more", more);
    Zorel::String("Stage %s: only the first tile layer and the first object group are read; ignored: %s", path.c_str(),
                  list.c_str())
        .logWarn();
}

std::uint32_t gidAt(const std::vector<std::uint8_t>& bytes, int t) {
    const std::uint8_t* p = bytes.data() + 4 * t;
    return (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24) & ~flipBits;
}

// An object's gid as the editor writes it, an unsigned 32-bit decimal with
// the mirroring bits; none when the text is no such number.
std::optional<std::uint32_t> readGid(const char* text) {
    while (*text == ' ') ++text;
    if (*text == '+') ++text;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    if (error != std::errc() || end == text) return std::nullopt;
    return value;
}

// An object's tile as a warning names it: "gid 1", or "gid 1 (mirrored)"
// when the editor's mirroring bits are set, never the raw number with them.
Zorel::String gidWords(std::uint32_t written) {
    const std::uint32_t tile = written & ~flipBits;
    return Zorel::String((written & flipBits) != 0 ? "gid %u (mirrored)" : "gid %u", tile);
}

// A pixel position as written (the editor may write a fraction); none when
// the text is no finite number.
std::optional<double> readPixels(const char* text) {
    while (*text == ' ') ++text;
    if (*text == '+') ++text;
    double value = 0;
    auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    if (error != std::errc() || end == text || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

void setStageImageLoader(StageImageLoader loader) { stageImageLoader = loader ? loader : loadSprite; }

bool CMap::loadStage(int newMapNo, int scenario) {
    mapNo = newMapNo;
    Zorel::loaderOptions().asyncLoadMirror = false;
    platform::SetAsyncLoading(0);

    Zorel::DB& table = gameDatabase().map;
    Zorel::String name = table.get(mapNo, "name");
    // Slots past the row's images keep the previous stage's.
    std::vector<Zorel::String> images = table.get(mapNo, "image").split("|");
    for (size_t i = 0; i < images.size() && i < stageImages.size(); ++i)
        stageImages[i] = stageImageLoader(music2Path + images[i]);
    anime = table.get(mapNo, "anime");

    Zorel::String path = mapPath + name + ".tmx";
    Zorel::XML xml(path);
    StageLayer layer;
    Zorel::String problem = readLayer(path, xml, layer);

    clearCells();
    placementSlots.clear();
    spawnRecords.clear();
    if (!problem.empty()) {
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

    reportIgnoredLayers(path, xml);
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

// Markers and units of the first object group. An object the grid cannot
// use (no gid or position, a template, a gid that names no marker and no
// unit, a cell outside the stage's cells) is skipped with a warning naming
// its line.
void CMap::loadObjects(Zorel::XML& xml, int baseLevel, const Zorel::String& path) {
    Zorel::XML::Element* group = xml.find("map")->FirstChildElement("objectgroup");
    if (!group) return;
    for (Zorel::XML::Element* object = group->FirstChildElement("object"); object;
         object = object->NextSiblingElement("object")) {
        const int line = object->GetLineNum();
        auto skip = [&](const Zorel::String& why) {
            Zorel::String("Stage %s: object on line %d %s; skipped", path.c_str(), line, why.c_str()).logWarn();
        };
        if (hasAttribute(object, "template")) {
            skip("is a template instance; templates are not supported (detach it from its template)");
            continue;
        }
        if (!hasAttribute(object, "gid") || !hasAttribute(object, "x") || !hasAttribute(object, "y")) {
            skip("without gid, x or y");
            continue;
        }
        const std::optional<std::uint32_t> written = readGid(object->Attribute("gid"));
        const Zorel::String gidText = written ? gidWords(*written) : Zorel::String("gid %s", object->Attribute("gid"));
        const std::optional<std::uint32_t> gid = written ? std::optional(*written & ~flipBits) : std::nullopt;
        if (!gid || *gid < firstMarkerGid) {
            skip(Zorel::String("has %s, neither a placement marker (66..88) nor a unit (89 and up)", gidText.c_str()));
            continue;
        }
        std::optional<double> left = readPixels(object->Attribute("x"));
        std::optional<double> bottom = readPixels(object->Attribute("y"));
        if (!left || !bottom) {
            skip(Zorel::String("has a position that is no number (x \"%s\", y \"%s\")", object->Attribute("x"),
                               object->Attribute("y")));
            continue;
        }
        // A cell is the pixel position divided by 64, truncated toward zero,
        // so an object up to 63 pixels left of the edge still stands in
        // column 0. A tile object's y is its bottom edge: one lying in row r
        // has its bottom at 64 r + 64 or below.
        const double column = std::trunc(*left / cellPixels);
        const double row = std::trunc(*bottom / cellPixels) - 1;
        if (column < 0 || row < 0) {
            skip(Zorel::String("lies %s the grid (x %s, y %s)", column < 0 ? "left of" : "above",
                               object->Attribute("x"), object->Attribute("y")));
            continue;
        }
        if (column >= width || row >= height) {
            skip(Zorel::String("lies %s the grid (x %s, y %s)", column >= width ? "right of" : "below",
                               object->Attribute("x"), object->Attribute("y")));
            continue;
        }
        const int x = static_cast<int>(column);
        const int y = static_cast<int>(row);
        if (*gid <= lastMarkerGid) {
            placementSlots.push_back({static_cast<int>(*gid - firstMarkerGid), x, y});
            continue;
        }
        SpawnRecord record(charaIds[unitTypeName(*gid)], x, y, baseLevel);
        if (Zorel::XML::Element* properties = object->FirstChildElement("properties")) {
            for (Zorel::XML::Element* property = properties->FirstChildElement("property"); property;
                 property = property->NextSiblingElement("property"))
                record.applyProperty(xml.attribute(property, "name"), xml.attribute(property, "value"));
        }
        if (record.charaId == charaIds[Zorel::String()]) {
            skip(Zorel::String("has %s, which names no unit, and no \"chara\" property", gidText.c_str()));
            continue;
        }
        spawnRecords.push_back(std::move(record));
    }
}
