#pragma once
// Each picture file (or divided picture) loaded once and handed out as
// shared Sprites. Nothing is evicted or reloaded.
#include <unordered_map>
#include <vector>

#include "engine/sprite.h"
#include "engine/string.h"

struct ImageCache {
    std::unordered_map<Zorel::String, Zorel::Sprite> sprites;
    std::unordered_map<Zorel::String, std::vector<Zorel::Sprite>> divSprites;
};
ImageCache& imageCache();

// The cached Sprite of a file, loaded on the first call.
Zorel::Sprite getSprite(const Zorel::String& path);
// The first count cells of the file's cached list (made by the first call
// with that call's sizes). A count beyond the cached list fills only the
// cells it holds.
void getDivSprites(Zorel::Sprite* out, const Zorel::String& path, int count, int nx, int ny, int w, int h);
