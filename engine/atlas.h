#pragma once
// The texture atlas of the font folder: one picture holding many named
// rectangles, described by "atlus.xml". Loaded in two steps around the
// kit's asynchronous loading: the XML and the picture first, the rectangles
// once every pending load has finished.
#include <map>

#include "engine/sprite.h"
#include "engine/string.h"

struct AtlasEntry {
    Zorel::String atlasKey;
    int x = 0, y = 0, w = 0, h = 0;
};

struct AtlasStore {
    // atlas key (font folder + the atlas file's path) -> the whole picture
    std::map<Zorel::String, Zorel::Sprite> images;
    // group (the font folder) -> sprite name (font folder + "n") -> rectangle
    std::map<Zorel::String, std::map<Zorel::String, AtlasEntry>> entries;
    // group -> sprite name -> the rectangle cut from its picture
    std::map<Zorel::String, std::map<Zorel::String, Zorel::Sprite>> sprites;
};
AtlasStore& atlasStore();

void loadTextureAtlas(const Zorel::String& path);
// Cuts every rectangle of a group; one reaching outside its picture is
// refused with a log line.
void registerAtlasSprites(Zorel::String group, std::map<Zorel::String, AtlasEntry> entries);
// Divided cells of a sheet, from the atlas when it holds the sheet, else
// from the sheet's own file (with the line "No Exist Atlus: " + path).
void getDivSpritesFromAtlas(const Zorel::String& path, int count, int nx, int ny, int w, int h, Zorel::Sprite* out);
