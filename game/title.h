#pragma once
// The title screen: a slowly scrolling background, the intro in which the
// heroine slides in with a trail of fading copies, the logo, the banner and
// two diamond menus (the main menu and the difficulty choice); it ends by
// fading into a new game or into the gallery.
#include <array>
#include <memory>

#include "engine/push_object.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "game/parts.h"
#include "shell/dia_menu.h"
#include "shell/game_env.h"

enum class TitleState : int { Waiting = 0, MainMenu = 1, Difficulty = 2 };
enum class TitleTransition : int { NewGame = 0, Gallery = 1 };

class CTitle : public CObject<GameEnv> {
public:
    // New games, loads and the gallery go through the parts.
    explicit CTitle(const GameParts& parts);
    ~CTitle() override;

    void update() override;
    void draw() override;

    void setState(int next);
    // Back to the start of the intro, with both menus hidden.
    void reset();

    int introFrames = 0;
    int transitionTarget = 0;
    int transitionFrames = 0;
    bool awaitingResume = false;
    // A suspend save failed to load: the load screen opens once its failure
    // dialog has been answered.
    bool loadScreenPending = false;
    int state = 0;
    int previousState = 0;
    int stateFrames = 0;
    int hoverSince = 0;
    int lastHover = -1;
    Zorel::Sprite background;
    std::array<Zorel::Sprite, 4> logos;
    std::array<Zorel::Sprite, 2> heroines;
    std::array<Zorel::Sprite, 2> banners;
    int whiteImage = -1;
    int cloudMask = -1;
    Zorel::Sprite square;
    std::unique_ptr<Zorel::PushRect> bannerArea;
    std::unique_ptr<CDiaMenu> mainMenu;
    std::unique_ptr<CDiaMenu> rankMenu;
    Zorel::RandomGen randomGen;
    // The latest scheduled reset of each menu; a close withdraws it.
    int mainMenuRequest = 0;
    int rankMenuRequest = 0;

private:
    const GameParts& parts;

    void handleResumeAnswer();
    void openLoadScreenAfterFailedResume();
    void endTransition();
    void startNewGame();
    void updateWaiting();
    void updateMainMenu();
    void updateDifficulty();
    void scheduleReset(CDiaMenu* menu, int delay);
    int& pendingReset(const CDiaMenu* menu);
    void closeMenu(CDiaMenu* menu, int item);

    void drawBackground();
    void drawHeroine(int width, int height);
    void drawLogo();
    void drawDifficultyPanel(int width, int height);
    void drawTransition(int width, int height);
};

// The key codes of the developer keys of the title.
constexpr int titleResetKey = 19;  // R
constexpr int titleSpeedKey = 31;  // S
