#pragma once
// Lets go of every picture the units share (and the picture caches), so that
// no handle outlives the kit when a fixture shuts it down.
#include <array>

#include "engine/image_cache.h"
#include "units/chara.h"

namespace TestSupport {

template <size_t N>
void clearSprites(std::array<Zorel::Sprite, N>& sprites) {
    sprites.fill({});
}

inline void releaseSharedUnitPictures() {
    clearSprites(CChara::infoWindowImages);
    clearSprites(CChara::forecastImages);
    clearSprites(CChara::gaugeImages);
    clearSprites(CChara::smallGaugeImages);
    clearSprites(CChara::detailImages);
    clearSprites(CChara::attributeIcons);
    clearSprites(CChara::faceImages);
    clearSprites(CChara::stateIcons);
    clearSprites(CChara::turnIcons);
    clearSprites(CChara::emotionImages);
    clearSprites(CChara::newMarkImages);
    clearSprites(CChara::setButtonImages);
    for (auto& sheet : CChara::ailmentImages) clearSprites(sheet);
    CChara::emotionCanvas = {};
    CChara::screenCanvas = {};
    imageCache().sprites.clear();
    imageCache().divSprites.clear();
}

}  // namespace TestSupport
