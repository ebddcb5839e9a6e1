#pragma once
// Stand pictures: a character's large standing portrait in two layers, a base
// picture (body) and an expression picture (face) laid over it. All pictures
// come from one cache of 128 characters with 32 expression slots each, filled
// on demand from cutin.csv's "base" and "emo" files and emptied when the talk
// scene loads a script. CCutin is one portrait of the talk scene: it fades
// from one picture to the next in 16 frames and fades out when removed.
//
// The character number is a charadicIds value and cutin.csv's row; characters
// 1, 0 and 32 take their files from rows 77, 78 and 83 while game variable
// 109, 110 or 120 is set ("emoyhosei" always comes from the character's own
// row). A number or slot outside the cache loads and draws nothing.
#include <array>

#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/moving_object.h"

constexpr int standCharaCount = 128;
constexpr int standSlotCount = 32;

// The slot that holds expression e of character c.
int standVariant(int c, int e);
// The cutin.csv row whose files character c shows now.
int standPictureRow(int c);

// The cache.
struct StandPictureCache {
    std::array<Zorel::Sprite, standCharaCount> base;
    std::array<bool, standCharaCount> baseLoaded{};
    std::array<std::array<Zorel::Sprite, standSlotCount>, standCharaCount> expression;
    std::array<std::array<bool, standSlotCount>, standCharaCount> expressionLoaded{};
};
StandPictureCache& standPictures();

// Releases every cached picture and clears every flag.
void releaseStandPictures();
// Loads the base of c and the picture of slot standVariant(c, e).
void loadStandPicture(int c, int e);
// Both layers centred on x (the base's centre at y + (scale - 1) * 460),
// loading on demand.
void drawStandPicture(int c, int slot, int x, int y, float scale);
// Where the layers of a picture drawn at y with this scale are centred: the
// base at .first, the expression at .second.
std::pair<float, float> standLayerCentres(int c, int slot, float y, float scale);

class CCutin : public CMovingObject {
public:
    CCutin();
    ~CCutin() override = default;

    void update() override;
    void draw() override;

    // Shows a new picture at once; it fades in over the previous one. y is
    // not read (the portrait stands at 640). raw: e is already a slot.
    void setPicture(const Zorel::String& key, int tag, int e, int x, int y, float scale, bool raw);
    // Queues a change (at the next update) or, with an empty key, the
    // removal (a 16-frame fade; at once with Ctrl held). x -1 keeps the
    // current x. Returns whether it is a removal.
    bool requestChange(const Zorel::String& key, int unused, int e, int x, int y, float scale);
    Zorel::String getName() const { return name; }
    int getExpression() const { return requestedExpression; }
    // The removal has run its course: the owner erases and deletes it.
    bool isRemoved() const { return removed; }

    int charaId = -1;
    Zorel::String name;
    int expression = -1;
    int requestedExpression = -1;
    int tag = 0;
    int prevCharaId = -1;
    int prevExpression = -1;
    int prevX = 0;
    int prevY = 0;
    float prevScale = 1.0f;
    Zorel::String pendingName;
    int pendingTag = 0;
    int pendingExpression = 0;
    int pendingX = 0;
    int pendingY = 0;
    float pendingScale = 1.0f;
    int framesShown = 0;
    int changeCountdown = 0;

private:
    bool removed = false;
};
