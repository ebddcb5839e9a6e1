// How a unit looks on the war map: the pictures every unit and unit window
// shares, the walking frames a unit borrows from its battle actor, its place
// on the screen, the map draw with its motions, tints, ailment marks and
// change display, and the HP, MP and emotion gauges.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "database/database.h"
#include "engine/constants.h"
#include "engine/file.h"
#include "engine/game_services.h"
#include "engine/image_cache.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/window.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/unit_codes.h"

std::array<Zorel::Sprite, 2> CChara::infoWindowImages;
std::array<Zorel::Sprite, 4> CChara::forecastImages;
// Slot 0 is the frame, 1 the HP fill and 2 the MP fill, so drawGauge() picks a fill with kind + 1.
// Slot 3 is the heart of the emotion gauge.
std::array<Zorel::Sprite, 4> CChara::gaugeImages;
std::array<Zorel::Sprite, 3> CChara::smallGaugeImages;
std::array<Zorel::Sprite, 3> CChara::detailImages;
std::array<Zorel::Sprite, 24> CChara::attributeIcons;
std::array<Zorel::Sprite, 300> CChara::faceImages;
std::array<Zorel::Sprite, 9> CChara::turnIcons;
std::array<Zorel::Sprite, 2> CChara::emotionImages;
Zorel::Sprite CChara::emotionCanvas;
std::array<Zorel::Sprite, 2> CChara::newMarkImages;
std::array<Zorel::Sprite, 2> CChara::setButtonImages;
Zorel::Sprite CChara::screenCanvas;
std::array<std::array<Zorel::Sprite, 15>, 7> CChara::ailmentImages;

namespace {

constexpr int battlerCellCount = 32;
constexpr int maxWalkFrames = 8;
// The curves in draw() and drawBody() are written for this length: 64 - 2 * t and 512 - 16 * t
// both reach 0 at t = 32. Changing it means changing them too.
constexpr int motionFrames = 32;
constexpr int stoneRows = 50;

enum MapMotion : int { None = 0, Hop = 1, Flash = 2, HealFlash = 3, Blink = 4 };
enum GaugeKind : int { HpGauge = 0, MpGauge = 1, EmotionGauge = 2 };

// Picture handles 0 and 1 are never valid; -1 is a failed load.
bool hasImage(const Zorel::Sprite& sprite) { return sprite.getHandle() > 1; }

// Blend mode and tint stay set until changed, so code that alters the blend calls this before it
// hands over to other drawing.
void normalBlend() { platform::SetBlendMode(17, 255); }

// File numbers start at 1, so slot 0 holds number 1. The format must take the folder first and the
// number second.
void loadWhole(Zorel::Sprite* slots, int count, const char* format) {
    for (int i = 0; i < count; ++i) slots[i] = Zorel::Sprite(Zorel::String(format, systemPath.c_str(), i + 1));
}

// A cell of the battle actor's divided picture; a number outside its 32
// cells is an empty frame.
Zorel::Sprite battlerCell(const CBattler* battler, int n) {
    if (!battler || n < 0 || n >= battlerCellCount) return {};
    return battler->frames[static_cast<size_t>(n)];
}

float radians(float degrees) { return degrees / 180.0f * std::numbers::pi_v<float>; }

}  // namespace

void CChara::loadSharedImages() {
    loadWhole(infoWindowImages.data(), 2, "%swarchara%d.png");
    loadWhole(forecastImages.data(), 4, "%swarcalc%d.png");
    // The gauge files count from 0, unlike those that loadWhole() reads.
    for (int i = 0; i < 4; ++i) gaugeImages[i] = Zorel::Sprite(systemPath + Zorel::String("gauge%d.png", i));
    for (int i = 0; i < 3; ++i) smallGaugeImages[i] = Zorel::Sprite(systemPath + Zorel::String("gauge%ds.png", i));
    loadWhole(detailImages.data(), 3, "%scharadetail%d.png");
    Zorel::loadDivSprites(systemPath + "attri.png", 8, 8, 1, 48, 48, attributeIcons.data());
    // Each sheet has 70 faces but starts at a multiple of 100, so the second fills slots 100 to
    // 169 and slots 170 to 199 stay empty.
    for (int sheet = 0; sheet < 3; ++sheet)
        Zorel::loadDivSprites(system3Path + Zorel::String("face%d.png", sheet + 1), 70, 10, 7, 192, 256,
                              faceImages.data() + sheet * 100);
    // The same icon number works at three sizes: add 0 for 144 pixels, 128 for 36 and 256 for 24.
    // Each sheet fills the first 64 slots of its block.
    Zorel::loadDivSprites(system2Path + "state.png", 64, 8, 8, 144, 144, stateIcons.data());
    Zorel::loadDivSprites(system2Path + "state2.png", 64, 8, 8, 36, 36, stateIcons.data() + 128);
    Zorel::loadDivSprites(system2Path + "state3.png", 64, 8, 8, 24, 24, stateIcons.data() + 256);
    loadWhole(turnIcons.data(), 9, "%sturnicon/%d.png");
    loadWhole(emotionImages.data(), 2, "%semotion%d.png");
    emotionCanvas = Zorel::Sprite(144, 144, true);
    Zorel::loadDivSprites(system3Path + "new2.png", 2, 1, 2, 144, 24, newMarkImages.data());
    Zorel::loadDivSprites(system3Path + "setbutton.png", 2, 2, 1, 32, 32, setButtonImages.data());
    int w = 0, h = 0;
    platform::GetClientAreaSize(&w, &h);
    screenCanvas = Zorel::Sprite(w, h, true);
    // This order must match the ailments array in drawBody(), which uses the same index. It
    // differs from the order in UnitCodes, where Stone comes before Freeze.
    static constexpr const char* ailments[7] = {"venom", "burn", "freeze", "stone", "terror", "dizzy", "seal"};
    for (size_t k = 0; k < 7; ++k)
        Zorel::loadDivSprites(system3Path + ailments[k] + ".png", 15, 5, 3, 96, 96, ailmentImages[k].data());
}

void CChara::loadStatusPicture() {
    Zorel::DB& chara = gameDatabase().chara;
    statusPicture = getSprite(system2Path + chara.get(charaId, hasAltVoice() ? "status2" : "status"));
}

// Needs the battle actor for its cells; without one every frame is empty. The status picture is
// requested before asynchronous loading is switched off, and the switch stays off afterwards.
void CChara::loadWalkFrames() {
    loadStatusPicture();
    Zorel::loaderOptions().asyncLoadMirror = false;
    platform::SetAsyncLoading(0);
    Zorel::DB& chara = gameDatabase().chara;
    std::vector<Zorel::String> pieces = chara.get(charaId, "walk").split("|");
    walkFrameTicks = 18;
    // The walk column lists cell numbers split by "|": "0|1|2|1" gives a cycle of four. Entries
    // past the eighth are dropped, and a bad number stays in the cycle as an empty frame.
    walkFrameCount = std::min(static_cast<int>(pieces.size()), maxWalkFrames);
    walkFrames.fill({});
    for (int i = 0; i < walkFrameCount; ++i)
        walkFrames[static_cast<size_t>(i)] = battlerCell(battler, pieces[static_cast<size_t>(i)].toInt());
    moveSprite = battlerCell(battler, chara.get(charaId, "movemotion").toInt());
    // Dropping the grey copy makes drawStoneFrame() build a new one from the new frames.
    stoneCopy = {};
    stoneSource = -1;
}

// The client area is the logical 1280 x 720 screen whatever the window's
// size, so a unit stays on its cell in any window.
int CChara::screenX(int offset) const {
    int w = 0, h = 0;
    platform::GetClientAreaSize(&w, &h);
    return static_cast<int>(static_cast<float>(pixelX() + w / 2 + offset) - warScene().cameraX());
}

// A frame taller than a 64 pixel cell is raised by half the excess, so its feet stay at the cell's
// bottom: a height of 144 gives a lift of 40. The first walking frame decides, so the unit doesn't
// jitter as frames change.
int CChara::screenY(int offset) const {
    int w = 0, h = 0;
    platform::GetClientAreaSize(&w, &h);
    int lift = hasImage(walkFrames[0]) ? (walkFrames[0].height - 64) / 2 : 0;
    return static_cast<int>(static_cast<float>(pixelY() + h / 2 + offset) - warScene().cameraY() -
                            static_cast<float>(lift));
}

void CChara::setMapMotion(int kind, int direction) {
    mapMotionKind = kind;
    mapMotionDir = direction;
    mapMotionTimer = motionFrames;
}

void CChara::draw() {
    int dx = 0, dy = 0;
    if (mapMotionKind == Hop) {
        int t = mapMotionTimer;
        // Goes out and back by up to 32 pixels: t = 32 gives 0, t = 24 gives 16, t = 16 gives 32
        // and t = 0 gives 0 again.
        int d = t < 16 ? 2 * t : 64 - 2 * t;
        static constexpr int stepX[4] = {1, 0, -1, 0};
        static constexpr int stepY[4] = {0, 1, 0, -1};
        // Directions 0 to 3 are right, down, left and up; with another value the unit stays in
        // place.
        if (mapMotionDir >= 0 && mapMotionDir < 4) {
            dx = stepX[mapMotionDir] * d;
            dy = stepY[mapMotionDir] * d;
        }
    }
    int sx = screenX(dx);
    int sy = screenY(dy);
    // A dead unit whose last motion has ended is gone from the map; only its
    // change display and icon pop-up finish.
    if (!(mapMotionKind == None && hp <= 0)) drawBody(sx, sy);
    drawChangeDisplay(sx, sy);
}

// Later choices of frame override earlier ones: actor cell 0, the walking cycle, the moving
// picture while the queue holds something, then the still first frame for a unit that is done.
void CChara::drawBody(int x, int y) {
    const UnitCodes::States& s = UnitCodes::states();
    Zorel::Sprite frame = battlerCell(battler, 0);
    // The count checks also guard the division and the remainder against zero. With 18 ticks and
    // four frames, counter 40 shows frame 2.
    if (hasImage(walkFrames[0]) && walkFrameCount > 0 && walkFrameTicks > 0)
        frame = walkFrames[static_cast<size_t>((frameCounter / walkFrameTicks) % walkFrameCount)];
    if (!queue.empty()) frame = moveSprite;
    if (done) {
        platform::SetDrawTint(128, 128, 128);
        frame = walkFrames[0];
    }
    // Comes after the grey tint so that a frozen unit is blue even when it is done.
    if (stateTurns(s.freeze) > 0) platform::SetDrawTint(128, 192, 255);

    // Hides the body for two timer values out of every four: 3 and 2 are hidden, 1 and 0 are
    // shown.
    bool blinkedOut = mapMotionKind == Blink && (mapMotionTimer / 2) % 2 == 1;
    if (!blinkedOut) {
        if (warpTimer > 0) {
            int f = warpTimer;
            // Strength is 240 at f = 60, 0 at f = 30 and 232 at f = 1, so the unit vanishes at the
            // midpoint and returns.
            platform::SetBlendMode(17, f < 30 ? 240 - 8 * f : 8 * f - 240);
        }
        if (stateTurns(s.stone) > 0)
            drawStoneFrame(frame, x, y);
        else
            frame.drawRota(x, y, 1.0f, 0.0f, flipX);
        // Draws the frame again over itself, strongest at t = 16 and fading to 0 at t = 32 and t =
        // 0.
        if (mapMotionKind == Flash || mapMotionKind == HealFlash) {
            int t = mapMotionTimer;
            platform::SetBlendMode(18, t < 16 ? 16 * t : 512 - 16 * t);
            frame.drawRota(x, y, 1.0f, 0.0f, flipX);
        }
        normalBlend();
        for (State countdown : {State::EnemyBomb, State::EnemyFire}) {
            int turns = stateTurns(numberOf(countdown));
            // There are pictures for 1 to 9 turns only, so a longer countdown shows no number.
            if (turns >= 1 && turns <= 9) turnIcons[static_cast<size_t>(turns - 1)].drawRota(x, y, 1.0f, 0.0f, false);
        }
        normalBlend();
    }
    // The tint is cleared first so the ailment marks keep their own colours. They sit outside the
    // blink test and stay visible while the body is hidden.
    platform::SetDrawTint(255, 255, 255);
    const int ailments[7] = {s.venom, s.burn, s.freeze, s.stone, s.terror, s.dizzy, s.seal};
    for (size_t k = 0; k < 7; ++k) {
        if (stateTurns(ailments[k]) <= 0) continue;
        int lower = ailments[k] == s.freeze ? 16 : 0;
        // Fifteen pictures of three counts each make a loop of 45.
        ailmentImages[k][static_cast<size_t>((frameCounter / 3) % 15)].drawRota(x, y + lower, 1.0f, 0.0f, false);
    }
}

// A petrified unit turns to stone from the feet up: the frame's top in
// colour, its bottom 50 rows from a grey copy of the first walking frame.
// The copy is made once per picture and kept.
void CChara::drawStoneFrame(const Zorel::Sprite& frame, int x, int y) {
    int w = frame.width, h = frame.height;
    int flip = flipX ? 1 : 0;
    // Both parts are placed by their centres. For h = 144 the top 94 rows are centred at y - 25
    // and end at y + 22, just where the bottom 50, centred at y + 47, begin.
    platform::DrawSubGraphRotated(x, y - stoneRows / 2, 0, 0, w, h - stoneRows, 1.0, 0.0, frame.getHandle(), 1, flip);
    const Zorel::Sprite& first = walkFrames[0];
    if (!hasImage(first)) return;
    if (stoneSource != first.getHandle() || stoneCopy.empty()) {
        stoneCopy = Zorel::Sprite(first.width, first.height, true);
        // Taking the saturation down by 255 leaves the copy grey.
        platform::ApplyGraphFilterCopy(first.getHandle(), stoneCopy.getHandle(), platform::Filter::Hsb, 0, -255, 0);
        stoneSource = first.getHandle();
    }
    platform::DrawSubGraphRotated(x, y + h / 2 - stoneRows / 2, 0, h - stoneRows, w, stoneRows, 1.0, 0.0,
                                  stoneCopy.getHandle(), 1, flip);
}

// The gauge sliding from the old value to the new one, the small state icon
// of an icon flash, and the pop-up of a new state's icon.
void CChara::drawChangeDisplay(int x, int y) const {
    int u = gaugeTimer;
    if (u > 0 && (gaugeKind == HpGauge || gaugeKind == MpGauge) && u <= 60) {
        int value = gaugeKind == HpGauge ? hp : mp;
        int max = gaugeKind == HpGauge ? maxHp() : maxMp();
        // The value is already the new one and gaugeDelta is new minus old. Going from 100 to 70,
        // u = 60 shows 100, u = 45 shows 85, and from u = 30 down it rests at 70.
        int shown = u > 30 ? value - gaugeDelta * (u - 30) / 30 : value;
        drawGauge(x - 32, y + 40, shown, max, gaugeKind, true);
    } else if (u > 0 && gaugeKind == 2 && gaugeIcon >= 0 && gaugeIcon < 128) {
        platform::SetBlendMode(17, 8 * u);
        stateIcons[static_cast<size_t>(256 + gaugeIcon)].drawRota(x, y, 1.0f, 0.0f, false);
        normalBlend();
    }
    int t = iconPopTimer;
    if (t > 0 && iconPopIndex >= 0 && iconPopIndex < 128) {
        platform::SetBlendMode(17, 8 * t);
        // The icon shrinks and fades as t falls: t = 60 draws the 144 pixel picture at about 64
        // pixels, and near 0 it approaches 32.
        stateIcons[static_cast<size_t>(iconPopIndex)].drawRota(x, y, static_cast<float>(t) / 270.0f + 0.222f, 0.0f,
                                                               false);
        normalBlend();
    }
}

// Ratios are clamped to 0..1; a maximum of 0 or below (MP has no lower
// limit) shows the frame with an empty fill.
void CChara::drawGauge(int x, int y, int value, int max, int kind, bool small) const {
    float ratio = max > 0 ? std::clamp(static_cast<float>(value) / static_cast<float>(max), 0.0f, 1.0f) : 0.0f;
    if (kind == HpGauge || kind == MpGauge) {
        const Zorel::Sprite* images = small ? smallGaugeImages.data() : gaugeImages.data();
        int span = small ? 65 : 149;
        images[0].draw(x, y, 1.0f, 0.0f, false);
        if (max > 0) {
            // The added 1 keeps one column visible at a value of 0; a full large bar is 150 wide.
            int width = static_cast<int>(ratio * static_cast<float>(span) + 1.0f);
            images[kind + 1].drawRect(x, y, 0, 0, width, small ? 5 : 10, 1.0f, 0.0f, false);
        }
        return;
    }
    // The emotion gauge has no small form, so that request draws nothing.
    if (kind != EmotionGauge || small) return;
    const Zorel::Sprite& heart = gaugeImages[3];
    int p = static_cast<int>(ratio * 100.0f);
    platform::SetDrawTint(0, 0, 0);
    platform::SetBlendMode(17, 128);
    heart.draw(x, y, 1.0f, 0.0f, false);
    platform::SetDrawTint(255, 255, 255);
    normalBlend();
    // Fills from the bottom up over the dark heart: p = 30 draws rows 70 to 99 at y + 70.
    heart.drawRect(x, y + 100 - p, 0, 100 - p, 110, p, 1.0f, 0.0f, false);
    // The ratio is cut down to a whole percent, so only a full gauge glows. The glow pulses once
    // every 60 counts, and three passes strengthen it.
    if (p == 100) {
        platform::SetBlendMode(
            18, static_cast<int>(std::sin(radians(static_cast<float>(frameCounter * 6))) * 128.0f + 128.0f));
        for (int i = 0; i < 3; ++i) heart.draw(x, y, 1.0f, 0.0f, false);
    }
    normalBlend();
}
