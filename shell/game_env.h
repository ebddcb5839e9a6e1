#pragma once
// The one global game environment, the base of every scene and game object,
// and the mode numbers that select the running screen.
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/game_services.h"
#include "engine/sprite.h"
#include "engine/string.h"

namespace Zorel {
class Debug;
}

// The scene and game-object classes the environment owns; each is defined by
// the part of the game that builds it.
class CEffect;
class CTitle;
class CGallery;
class CMovie;
class CEnding;
class CScenario;
class CTalk;
class CIntermission;
class CPlayer;
class CSkill;
class CWar;
class CSave;
class CConfig;
class CToast;
class CChara;

// The value of GameEnv::mode: the screen the frame runs.
enum class GameMode : int {
    Loading = 0,
    Title = 1,
    Gallery = 2,
    Story = 3,
    Intermission = 4,
    War = 5,
    Ending = 6,
    // Developer mode only: the effect viewer.
    EffectViewer = 7,
};

// The base of every scene, screen and game object: driven once per frame by
// update and draw, both doing nothing here. Owners may delete through the base.
template <typename Env>
class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
    virtual ~CObject() = default;

    virtual void update() {}
    virtual void draw() {}
};

// Deferred work run by the frame loop once its own counter reaches `due`.
struct TimedCallback {
    long long due = 0;
    std::function<void()> callback;
};

constexpr int stringVarCount = 32;
constexpr int storyFlagCount = 5;
constexpr int dlcFlagCount = 8;

struct GameEnv {
    GameEnv();
    GameEnv(const GameEnv&) = delete;
    GameEnv& operator=(const GameEnv&) = delete;
    ~GameEnv();

    // Stores n in mode; nothing else. Switching the screen never creates or
    // destroys a scene.
    void setMode(int n) { mode = n; }

    // The top-level scene (game/game.h) and the fourteen persistent scene
    // objects.
    CObject<GameEnv>* game = nullptr;
    CEffect* effect = nullptr;
    CTitle* title = nullptr;
    CGallery* gallery = nullptr;
    CMovie* movie = nullptr;
    CEnding* ending = nullptr;
    CScenario* scenario = nullptr;
    CTalk* talk = nullptr;
    CIntermission* intermission = nullptr;
    CPlayer* player = nullptr;
    CSkill* skill = nullptr;
    CWar* war = nullptr;
    CSave* save = nullptr;
    CConfig* config = nullptr;
    CToast* toast = nullptr;

    int mode = 0;  // a GameMode value
    int fps = 0;
    // Frames since start-up: the play time that new games and loads reset.
    int frameCount = 0;
    Zorel::String windowTitle;
    Zorel::String patcherName;
    int version = 0;
    bool dev = false;
    int screenWidth = 0;
    int screenHeight = 0;
    bool steam = false;
    std::array<bool, dlcFlagCount> dlc{};
    bool quit = false;
    Zorel::Debug* console = nullptr;
    // The boot loading scene (game/loading.h).
    CObject<GameEnv>* loading = nullptr;
    Zorel::Sprite screen;
    Zorel::String commandLine;
    std::unordered_map<Zorel::String, int> settings;
    Zorel::String userName;
    std::array<Zorel::String, 2> bannerNames;
    Zorel::String bannerLink;
    std::array<int, Zorel::gameVarCount> vars{};
    std::array<Zorel::String, stringVarCount> strVars;
    std::array<bool, storyFlagCount> storyFlags{};
    int maxScenario = 0;
    // Five flag arrays of 64, 64, 128, 64 and 1024 entries: the second holds
    // one has-joined flag per character, the third the heard music numbers.
    std::array<std::vector<bool>, Zorel::systemFlagSizes.size()> systemFlags;
    std::vector<TimedCallback> timedCallbacks;
    // The timed callbacks' own monotonic counter, advanced with frameCount but
    // never reset by a new game or a load.
    long long callbackClock = 0;
};

// The one environment; valid from the entry until the teardown.
extern GameEnv* gameEnv;
