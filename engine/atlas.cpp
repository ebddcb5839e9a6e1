/*
 * Reads an atlas description into rectangles, later cuts them into sprites, and serves divided
 * sheets from those sprites. All three steps meet in the static `atlasStore`: `loadTextureAtlas`
 * fills `images` and `entries`, `registerAtlasSprites` fills `sprites` from entries passed to it,
 * and `getDivSpritesFromAtlas` reads `sprites`. A sheet asked for before registration is therefore
 * loaded from its own file.
 */
#include "engine/atlas.h"

#include <cstdint>

#include "engine/constants.h"
#include "engine/xml.h"
#include "platform/image.h"

AtlasStore& atlasStore() {
    static AtlasStore state;
    return state;
}

void loadTextureAtlas(const Zorel::String& path) {
    Zorel::XML xml(path);
    Zorel::XML::Element* root = xml.find("TextureAtlas");
    if (!root) return;
    // Every entry carries this key, which is how `registerAtlasSprites` finds the picture to cut
    // from.
    const Zorel::String atlasKey = fontPath + path;
    atlasStore().images[atlasKey] = Zorel::Sprite(fontPath + xml.attribute(root, "imagePath"));
    std::map<Zorel::String, AtlasEntry>& group = atlasStore().entries[fontPath];
    // One pass over the sprites, in file order: a later name replaces an earlier one.
    for (Zorel::XML::Element* sprite = root->FirstChildElement("sprite"); sprite;
         sprite = sprite->NextSiblingElement("sprite")) {
        AtlasEntry entry{atlasKey, xml.attribute(sprite, "x").toInt(), xml.attribute(sprite, "y").toInt(),
                         xml.attribute(sprite, "w").toInt(), xml.attribute(sprite, "h").toInt()};
        group[fontPath + xml.attribute(sprite, "n")] = entry;
    }
}

namespace {

// A rectangle that does not lie inside its atlas picture would cut pixels
// that are not there.
bool insideAtlas(const AtlasEntry& entry, const Zorel::Sprite& image) {
    int width = 0, height = 0;
    // The picture's size must be readable here, so its loading has to be finished before entries
    // are registered; otherwise they are refused.
    if (platform::GetGraphDimensions(image.getHandle(), &width, &height) != 0) return false;
    // The sums are taken in 64 bits: two large ints from the file must not wrap.
    return entry.x >= 0 && entry.y >= 0 && entry.w > 0 && entry.h > 0 && int64_t{entry.x} + entry.w <= int64_t{width} &&
           int64_t{entry.y} + entry.h <= int64_t{height};
}

}  // namespace

void registerAtlasSprites(Zorel::String group, std::map<Zorel::String, AtlasEntry> entries) {
    for (const auto& [name, entry] : entries) {
        const Zorel::Sprite& image = atlasStore().images[entry.atlasKey];
        if (!insideAtlas(entry, image)) {
            Zorel::String("Atlus entry outside its image: " + name).logWarn();
            continue;
        }
        atlasStore().sprites[group][name] = Zorel::Sprite(image, entry.x, entry.y, entry.w, entry.h);
    }
}

void getDivSpritesFromAtlas(const Zorel::String& path, int count, int nx, int ny, int w, int h, Zorel::Sprite* out) {
    auto group = atlasStore().sprites.find(fontPath);
    // `nx` is the divisor for the column and row below, so zero must not reach the loop.
    if (group != atlasStore().sprites.end() && nx > 0) {
        auto sheet = group->second.find(path);
        if (sheet != group->second.end()) {
            // Cells run left to right, then down: with nx = 4 and 32 x 32 cells, i = 5 is column
            // 1, row 1, cut at (32, 32). `out` needs room for `count` sprites.
            for (int i = 0; i < count; ++i) out[i] = Zorel::Sprite(sheet->second, (i % nx) * w, (i / nx) * h, w, h);
            return;
        }
    }
    Zorel::String("No Exist Atlus: " + path).logInfo();
    Zorel::loadDivSprites(path, count, nx, ny, w, h, out);
}
