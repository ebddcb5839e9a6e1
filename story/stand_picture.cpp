/*
 * Fills one shared cache of two-layer portraits and draws from it, for single calls as well as for
 * the fading portraits of a talk. Loading turns an expression number into a slot, which picks both
 * the cache entry and the file, and sets a flag so that the file is read once until
 * releaseStandPictures clears pictures and flags together. A CCutin holds a current, a previous
 * and a pending picture: requestChange only queues, update applies the change, and draw blends by
 * the frame counts. CCutin::draw takes its current picture straight from the cache, so it must
 * have been loaded beforehand.
 */
#include "story/stand_picture.h"

#include "database/database.h"
#include "database/name_tables.h"
#include "engine/constants.h"
#include "engine/file.h"
#include "engine/game_services.h"
#include "engine/game_vars.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/image.h"

StandPictureCache& standPictures() {
    static StandPictureCache cache;
    return cache;
}

namespace {

// Guards both array dimensions. The casts to size_t further down rely on it, since a negative
// number would become a huge index.
bool inCache(int c, int slot) { return c >= 0 && c < standCharaCount && slot >= 0 && slot < standSlotCount; }

bool ctrlHeld() {
    const auto& keys = Zorel::gameServices().input().keyState;
    return keys[29] || keys[157];
}

// "emoyhosei" of the character's own row; slots from 25 on sit without it.
float expressionOffset(int c, int slot) {
    if (slot >= 25) return 0.0f;
    return static_cast<float>(gameDatabase().cutin.get(c, "emoyhosei").toInt());
}

// The cap matters when a removal begins, where 16 * 16 gives 256. There is no lower bound, so
// callers pass zero or more.
void setBlend(int opacity) { platform::SetBlendMode(17, opacity > 255 ? 255 : opacity); }

}  // namespace

// The mapping is one-to-one for each character, so no two expressions share a slot. Expressions 1,
// 2, 3 go to slots 2, 3, 1 for characters 15 and 99, stay as they are for the swapped group, and
// go to 1, 3, 2 for the others.
int standVariant(int c, int e) {
    const bool narrowOne = c == 15 || c == 99;
    const bool swapped = c == 0 || c == 13 || c == 84 || c == 97;
    const bool tenFirst = c == 0 || c == 19 || c == 32 || c == 84;
    switch (e) {
    case 1:
        return narrowOne ? 2 : 1;
    case 2:
        return swapped ? 2 : 3;
    case 3:
        if (narrowOne) return 1;
        return swapped ? 3 : 2;
    case 10:
        return tenFirst ? 10 : 11;
    case 11:
        return tenFirst ? 11 : 10;
    default:
        return e;
    }
}

// Changes only which files are read; the cache index stays c. A variable that flips after loading
// has no effect until the cache is released.
int standPictureRow(int c) {
    auto& services = Zorel::gameServices();
    if (c == 1 && services.var(numberOf(GameVar::AltLookChara1)) != 0) return 77;
    if (c == 0 && services.var(numberOf(GameVar::AltLookChara0)) != 0) return 78;
    if (c == 32 && services.var(numberOf(GameVar::AltLookAltChara)) != 0) return 83;
    return c;
}

void releaseStandPictures() {
    for (auto& sprite : standPictures().base) sprite = Zorel::Sprite();
    standPictures().baseLoaded.fill(false);
    for (auto& slots : standPictures().expression)
        for (auto& sprite : slots) sprite = Zorel::Sprite();
    for (auto& flags : standPictures().expressionLoaded) flags.fill(false);
}

void loadStandPicture(int c, int e) {
    const int s = standVariant(c, e);
    // Loading is made synchronous before any sprite is created, and neither setting is restored
    // afterwards.
    Zorel::loaderOptions().asyncLoadMirror = false;
    platform::SetAsyncLoading(0);
    if (!inCache(c, s)) {
        if (c < 0 || s < 0) Zorel::String("立ち絵読込中に異常なエラー").logError();
        return;
    }
    const int row = standPictureRow(c);
    if (!standPictures().baseLoaded[static_cast<size_t>(c)]) {
        const Zorel::String file = gameDatabase().cutin.get(row, "base");
        Zorel::String path("%s%s.png", chara2Path.c_str(), file.c_str());
        // The fallback is not tested for existence and the flag is set either way, so a missing
        // file costs one attempt, not one per draw.
        if (!Zorel::fileExists(path)) path = Zorel::String("%s%s.png", charaPath.c_str(), file.c_str());
        standPictures().base[static_cast<size_t>(c)] = Zorel::Sprite(path);
        standPictures().baseLoaded[static_cast<size_t>(c)] = true;
    }
    auto& loaded = standPictures().expressionLoaded[static_cast<size_t>(c)][static_cast<size_t>(s)];
    if (!loaded) {
        const Zorel::String stem = gameDatabase().cutin.get(row, "emo");
        // Files count from 1: slot 0 is the file ending in _1.png.
        const int n = s + 1;
        Zorel::String path("%s%s_%d.png", chara2Path.c_str(), stem.c_str(), n);
        if (!Zorel::fileExists(path)) path = Zorel::String("%s%s_%d.png", charaPath.c_str(), stem.c_str(), n);
        if (!Zorel::fileExists(path)) path = Zorel::String("data/dlc1/chara/%s_%d.png", stem.c_str(), n);
        standPictures().expression[static_cast<size_t>(c)][static_cast<size_t>(s)] = Zorel::Sprite(path);
        loaded = true;
    }
}

std::pair<float, float> standLayerCentres(int c, int slot, float y, float scale) {
    // The point 460 above the base's centre stays put under scaling. With y 640 it lies at 180;
    // scale 2 moves the centre to 1100, which is 2 * 460 below it. With no offset the expression
    // is then at 270, against 225 at scale 1.
    const float y0 = y + (scale - 1.0f) * 460.0f;
    const float h = expressionOffset(c, slot);
    return {y0, y0 + (h - 415.0f) * scale};
}

void drawStandPicture(int c, int slot, int x, int y, float scale) {
    if (!inCache(c, slot)) return;
    const auto [y0, ey] = standLayerCentres(c, slot, static_cast<float>(y), scale);
    if (!standPictures().baseLoaded[static_cast<size_t>(c)] ||
        !standPictures().expressionLoaded[static_cast<size_t>(c)][static_cast<size_t>(slot)])
        loadStandPicture(c, slot);
    standPictures().base[static_cast<size_t>(c)].drawRota(x, static_cast<int>(y0), scale, 0.0f, false);
    standPictures().expression[static_cast<size_t>(c)][static_cast<size_t>(slot)].drawRota(x, static_cast<int>(ey),
                                                                                           scale, 0.0f, false);
}

CCutin::CCutin() { extend = 1.0f; }

void CCutin::setPicture(const Zorel::String& key, int newTag, int e, int newX, int, float scale, bool raw) {
    // Saved before the fields are overwritten, because draw fades the new picture in over this
    // one. For a first picture prevCharaId stays -1 and nothing lies beneath.
    prevCharaId = charaId;
    prevExpression = expression;
    prevX = static_cast<int>(x);
    prevY = static_cast<int>(y);
    prevScale = extend;
    name = key;
    charaId = charadicIds[key];
    requestedExpression = e;
    expression = raw ? e : standVariant(charaId, e);
    if (charaId < 0 || e < 0) Zorel::String("立ち絵読込中に異常なエラー").logError();
    tag = newTag;
    y = 640.0f;
    framesShown = 0;
    changeCountdown = 0;
    x = static_cast<float>(newX);
    extend = scale;
}

bool CCutin::requestChange(const Zorel::String& key, int, int e, int newX, int newY, float scale) {
    pendingName = key;
    pendingTag = 0;
    pendingExpression = e;
    pendingX = newX == -1 ? static_cast<int>(x) : newX;
    pendingY = newY;
    pendingScale = scale;
    // A change waits for one update, a removal for 16, during which draw turns the remaining count
    // into opacity.
    changeCountdown = key.empty() ? 16 : 1;
    if (ctrlHeld()) changeCountdown = 1;
    return key.empty();
}

void CCutin::update() {
    if (removed) return;
    if (changeCountdown > 0 && --changeCountdown == 0) {
        if (pendingName.empty()) {
            removed = true;
            return;
        }
        setPicture(pendingName, pendingTag, pendingExpression, pendingX, 0, pendingScale, false);
    }
    step();
    ++framesShown;
}

void CCutin::draw() {
    if (removed) return;
    if (framesShown < 16) {
        if (prevCharaId >= 0 && prevExpression >= 0)
            drawStandPicture(prevCharaId, prevExpression, prevX, prevY, prevScale);
        // The first update makes framesShown 1, so opacity climbs from 16 to 240 at frame 15; from
        // frame 16 on the picture is drawn in full.
        setBlend(framesShown * 16);
    }
    // Comes after the fade-in's blend, so a removal requested during a fade-in decides the
    // opacity.
    if (pendingName.empty() && changeCountdown > 0) setBlend(changeCountdown * 16);
    if (inCache(charaId, expression)) {
        const auto [y0, ey] = standLayerCentres(charaId, expression, y, extend);
        standPictures().base[static_cast<size_t>(charaId)].drawRotaF(x, y0, extend, 0.0f, false);
        standPictures().expression[static_cast<size_t>(charaId)][static_cast<size_t>(expression)].drawRotaF(
            x, ey, extend, 0.0f, false);
    }
    // Back to full opacity, or whatever is drawn next would inherit the fade.
    Zorel::setDrawBlend(17, 255);
}
