#pragma once
// The unit's battle actor as the unit sees it: a divided image of 32 cells
// the map sprite borrows its walking frames from, a position, the hit-shake
// timer and the state-icon pop-up. The fight scene gives it its motion and
// drawing; here it only holds what the unit reads and writes.
#include <array>

#include "engine/sprite.h"
#include "shell/game_env.h"

class CChara;

class CBattler : public CObject<GameEnv> {
public:
    CBattler(CChara* owner, bool enemy) : owner(owner), enemy(enemy) {}
    ~CBattler() override = default;

    // Loads the actor's pictures and motion settings (nothing to load yet).
    void init() {}
    // Places the actor for its unit's side.
    void resetForSide(int) {}
    // Shows a state icon over the actor for a number of frames.
    void showStateIcon(const Zorel::Sprite& icon, int frames) {
        stateIcon = icon;
        stateIconTimer = frames;
    }

    CChara* owner;
    bool enemy;
    std::array<Zorel::Sprite, 32> cells;
    float x = 0;
    float y = 0;
    int shakeTimer = 0;
    Zorel::Sprite stateIcon;
    int stateIconTimer = 0;
};
