#pragma once
// What the engine reads from the game shell: the settings map, the game
// variables, the frame counter, the system flags and the input records the
// frame loop fills. The shell
// installs its implementation at start-up; until then (and in tests that do
// not install their own) a plain in-memory stand-in answers.
#include <array>
#include <unordered_map>
#include <vector>

#include "engine/string.h"

namespace Zorel {

constexpr int gameVarCount = 1024;

// The five system-flag arrays and their sizes; flag n of the third records
// that background music n has been heard.
constexpr std::array<int, 5> systemFlagSizes = {64, 64, 128, 64, 1024};
constexpr int heardBgmFlags = 2;

// Written by the frame loop before any update; the engine only reads them.
// A key or button is pressed in a frame when it is down now and was not before.
struct InputRecords {
    std::array<bool, 256> keyState{};
    std::array<bool, 256> prevKeyState{};
    std::array<bool, 3> mouseButtons{};  // left, right, middle
    std::array<bool, 3> prevMouseButtons{};
    int mouseX = 0;
    int mouseY = 0;
    int mouseWheel = 0;  // notches turned since the previous frame
};

class GameServices {
public:
    virtual ~GameServices() = default;

    // The setting of that name; a missing name is entered with the value 0.
    virtual int& setting(const String& key) = 0;
    // Game variable `index` (0..gameVarCount - 1).
    virtual int& var(int index) = 0;
    virtual int frameCount() const = 0;
    virtual bool systemFlag(int array, int index) const = 0;
    virtual void setSystemFlag(int array, int index, bool on) = 0;
    virtual InputRecords& input() = 0;
};

// Everything held in memory: the stand-in before the shell installs itself,
// and the base of the tests' fake.
class LocalGameServices : public GameServices {
public:
    LocalGameServices();

    int& setting(const String& key) override { return settings[key]; }
    int& var(int index) override;
    int frameCount() const override { return frames; }
    bool systemFlag(int array, int index) const override;
    void setSystemFlag(int array, int index, bool on) override;
    InputRecords& input() override { return inputRecords; }

    std::unordered_map<String, int> settings;
    std::array<int, gameVarCount> vars{};
    int frames = 0;
    std::array<std::vector<bool>, systemFlagSizes.size()> systemFlags;
    InputRecords inputRecords;

private:
    int outOfRangeVar = 0;
};

GameServices& gameServices();
// Installs the shell's services; null puts the stand-in back.
void setGameServices(GameServices* services);

}  // namespace Zorel
