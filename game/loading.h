#pragma once
// The boot loading scene: fades its picture in, runs load phase 1, shows the
// progress of the asynchronous loads, fades out and runs load phase 2.
#include "engine/sprite.h"
#include "shell/game_env.h"

class CGame;

class CLoading : public CObject<GameEnv> {
public:
    // Loads the picture before switching asynchronous loading on; the load
    // phases are the game's.
    explicit CLoading(CGame& game);
    ~CLoading() override = default;

    void update() override;
    void draw() override;

    Zorel::Sprite picture;
    int counter = 0;
    // The counter at which the asynchronous loads were first seen drained.
    int drainedAt = 0;
    int pendingAtLoad = 0;

private:
    CGame& game;
};

// The frame at which load phase 1 runs, and the fade length.
constexpr int loadingFadeFrames = 32;
