/*
 * Keeps sprites in two maps keyed by path alone, inside one function-local static built on first
 * use. A lookup that misses loads the picture, stores it and answers from the map.
 */
#include "engine/image_cache.h"

ImageCache& imageCache() {
    static ImageCache state;
    return state;
}

Zorel::Sprite getSprite(const Zorel::String& path) {
    auto found = imageCache().sprites.find(path);
    if (found != imageCache().sprites.end()) return found->second;
    return imageCache().sprites.emplace(path, Zorel::Sprite(path)).first->second;
}

void getDivSprites(Zorel::Sprite* out, const Zorel::String& path, int count, int nx, int ny, int w, int h) {
    auto found = imageCache().divSprites.find(path);
    if (found == imageCache().divSprites.end()) {
        // A negative count would become a huge size_t, so it makes an empty list instead.
        std::vector<Zorel::Sprite> cells(count > 0 ? count : 0);
        Zorel::loadDivSpritesInto(path, count, nx, ny, w, h, cells);
        found = imageCache().divSprites.emplace(path, std::move(cells)).first;
    }
    const std::vector<Zorel::Sprite>& cells = found->second;
    for (int i = 0; i < count && i < static_cast<int>(cells.size()); ++i) out[i] = cells[i];
}
