#pragma once
// The top-level scene: hands each frame to the modal dialog, a playing movie
// or the scene of the current mode with the overlays of every mode, answers
// F12 (back to the title) and, in developer mode, F5 (reload), and composes
// the layers of the frame. It reaches every part through the parts it was
// built with (game/parts.h).
#include <array>
#include <functional>

#include "game/parts.h"
#include "shell/game_env.h"

class CGame : public CObject<GameEnv> {
public:
    explicit CGame(const GameParts& parts);
    // Saves the settings (when load phase 1 has read them) and deletes the
    // fourteen scene objects.
    ~CGame() override;

    void update() override;
    void draw() override;

    // Load phase 1: resets the game state and creates everything the game
    // keeps for its whole run.
    void loadResources();
    // Load phase 2: what needs the loaded data; then the title.
    void finishLoading();

    const GameParts& parts() const { return p; }

private:
    // One mode's scene: whether the talk layer runs over it, and its update
    // and draw (empty: the mode has none of its own).
    struct ModeScene {
        bool talkOver = false;
        std::function<void()> update;
        std::function<void()> draw;
    };

    void updateScene();
    void drawScene();
    void returnToTitle();
    void reloadData();
    // The scene of the current mode; modes outside the table run none.
    const ModeScene* currentScene() const;

    GameParts p;
    std::array<ModeScene, gameModeCount> scenes;
    // Load phase 1 has read the settings file: only then are the settings
    // the player's, and worth writing back when the game ends.
    bool settingsLoaded = false;
};

// Key codes the top-level scene answers in every screen.
constexpr int returnToTitleKey = 88;  // F12
constexpr int reloadKey = 63;         // F5, developer mode only
