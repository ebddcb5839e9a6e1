#include "engine/image_cache.h"

std::unordered_map<Zorel::String, Zorel::Sprite> spriteCache;
std::unordered_map<Zorel::String, std::vector<Zorel::Sprite>> divSpriteCache;

Zorel::Sprite getSprite(const Zorel::String& path) {
    auto found = spriteCache.find(path);
    if (found != spriteCache.end()) return found->second;
    return spriteCache.emplace(path, Zorel::Sprite(path)).first->second;
}

void getDivSprites(Zorel::Sprite* out, const Zorel::String& path, int count, int nx, int ny, int w, int h) {
    auto found = divSpriteCache.find(path);
    if (found == divSpriteCache.end()) {
        std::vector<Zorel::Sprite> cells(count > 0 ? count : 0);
        Zorel::loadDivSpritesInto(path, count, nx, ny, w, h, cells);
        found = divSpriteCache.emplace(path, std::move(cells)).first;
    }
    const std::vector<Zorel::Sprite>& cells = found->second;
    for (int i = 0; i < count && i < static_cast<int>(cells.size()); ++i) out[i] = cells[i];
}
