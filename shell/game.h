#pragma once
// The top-level scene: hands each frame to the modal dialog, a playing movie
// or the scene of the current mode with the overlays of every mode, answers
// F12 (back to the title) and, in developer mode, F5 (reload), and composes
// the layers of the frame.
#include "shell/game_env.h"

class CGame : public CObject<GameEnv> {
public:
    CGame() = default;
    // Saves the settings and deletes the fourteen scene objects.
    ~CGame() override;

    void update() override;
    void draw() override;

    // Load phase 1: resets the game state and creates everything the game
    // keeps for its whole run.
    static void loadResources();
    // Load phase 2: what needs the loaded data; then the title.
    static void finishLoading();
    // Banner names and pictures, and the user name.
    static void fetchBanners();

private:
    void updateScene();
    void drawScene();
    void returnToTitle();
    void reloadData();
};

// Key codes the top-level scene answers in every screen.
constexpr int returnToTitleKey = 88;  // F12
constexpr int reloadKey = 63;         // F5, developer mode only
