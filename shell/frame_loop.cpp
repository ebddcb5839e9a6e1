/*
 * Drives the program frame by frame once start-up has succeeded. Each pass of runFrame reads the
 * input, lets a script replace it, pumps window messages, advances the counters, runs the
 * callbacks that are due, and then updates and draws the loading object or the game. Drawing goes
 * to an off-screen target, which presentScreen scales into the window and selects again for the
 * next frame. The environment must exist before the loop runs.
 */
#include "shell/frame_loop.h"

#include <cstdio>

#include "engine/color.h"
#include "engine/file.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/window.h"
#include "shell/game_env.h"
#include "shell/services.h"

namespace Zorel {
namespace {

constexpr int screenshotKey = platform::key::P;
constexpr int lastScreenshotNumber = 999;

LoopControl control;
int frameNumber = 0;
// The start of the current measuring second and the frames counted in it.
int secondStart = 0;
int framesThisSecond = 0;

// Called before the current frame is counted, so the frame that closes a second belongs to the
// next one.
void measureFrameRate() {
    const int now = platform::GetMillisecondTimer();
    if (now >= secondStart + 1000) {
        gameEnv->fps = framesThisSecond;
        framesThisSecond = 0;
        secondStart = now;
    }
}

// The number of a screenshot name "NNN.png"; -1 for any other name.
int screenshotNumber(const String& name) {
    const size_t dot = name.rfind('.');
    // A dot position below 3 would make dot - 3 wrap around, as size_t is unsigned. Only the three
    // characters before the dot are read, so a folder in front does no harm: "ss/042.png" gives
    // 42.
    if (dot == String::npos || name.compare(dot + 1, String::npos, "png") != 0 || dot < 3) return -1;
    int number = 0;
    for (size_t i = dot - 3; i < dot; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

}  // namespace

void setLoopControl(LoopControl given) { control = std::move(given); }

int framesRun() { return frameNumber; }

void readInput() {
    InputRecords& in = inputState();
    // The old state must be saved before the new one is read; a push is found by comparing the
    // two.
    in.prevMouseButtons = in.mouseButtons;
    const int buttons = platform::ReadMouseButtons();
    for (int i = 0; i < 3; ++i) in.mouseButtons[static_cast<size_t>(i)] = (buttons >> i) & 1;
    platform::ReadMousePosition(&in.mouseX, &in.mouseY);
    in.mouseWheel = platform::ReadMouseWheel(1);
    in.prevKeyState = in.keyState;
    char keys[256] = {};
    platform::ReadKeyboardState(keys);
    for (size_t i = 0; i < 256; ++i) in.keyState[i] = keys[i] != 0;
}

// Walks the list by position: a due entry runs and is removed, so its position
// is examined again; the length is read again after every call, so entries a
// callback appends are examined in the same pass.
void runTimedCallbacks() {
    std::vector<TimedCallback>& list = gameEnv->timedCallbacks;
    for (size_t i = 0; i < list.size();) {
        if (gameEnv->callbackClock < list[i].due) {
            ++i;
            continue;
        }
        // The callback leaves the list before it runs, since it may append entries and so
        // reallocate the list. One that adds itself again must use a delay of at least 1: with 0
        // it is due at once and the pass never ends.
        std::function<void()> callback = std::move(list[i].callback);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        if (callback) callback();
    }
}

bool runFrame() {
    readInput();
    ++frameNumber;
    if (control.scriptInput) control.scriptInput(frameNumber, inputState());
    if (platform::PumpWindowMessages() != 0) return false;
    measureFrameRate();
    ++gameEnv->frameCount;
    ++gameEnv->callbackClock;
    ++framesThisSecond;
    // Callbacks run before the mode is tested, so a mode set by one already decides which object
    // gets this frame.
    runTimedCallbacks();
    if (gameEnv->mode == static_cast<int>(GameMode::Loading)) {
        if (CObject<GameEnv>* loading = gameEnv->loading) {
            loading->update();
            loading->draw();
        }
    } else if (CObject<GameEnv>* game = gameEnv->game) {
        game->update();
        game->draw();
    }
    if (isKeyPushed(screenshotKey)) saveScreenshot();
    if (gameEnv->quit) return false;
    presentScreen();
    return true;
}

}  // namespace Zorel

void runMainLoop(const std::function<bool()>& startUp) {
    using namespace Zorel;
    if (!startUp()) return;
    // Measuring starts after start-up, so its duration does not count towards the first second.
    secondStart = platform::GetMillisecondTimer();
    framesThisSecond = 0;
    frameNumber = 0;
    while (control.maxFrames < 0 || frameNumber < control.maxFrames) {
        if (!runFrame()) break;
    }
}

void addTimedCallback(int delay, std::function<void()> callback) {
    gameEnv->timedCallbacks.push_back({gameEnv->callbackClock + delay, std::move(callback)});
}

void presentScreen() {
    int clientWidth = 0, clientHeight = 0;
    platform::GetClientAreaSize(&clientWidth, &clientHeight);
    const int width = gameEnv->screenWidth, height = gameEnv->screenHeight;
    platform::SelectDrawTarget(platform::kBackBuffer);
    Zorel::Box(0, 0, clientWidth, clientHeight).draw(Zorel::Black, true);
    if (width > 0 && height > 0) {
        const float widthRatio = static_cast<float>(clientWidth) / static_cast<float>(width);
        const float heightRatio = static_cast<float>(clientHeight) / static_cast<float>(height);
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        const float clientAspect = static_cast<float>(clientWidth) / static_cast<float>(clientHeight);
        // The smaller ratio wins, so the whole picture fits. A 1280 x 720 screen in a 1000 x 1000
        // client area has aspect 1.78 against 1, takes the width ratio 0.78, and leaves black bars
        // above and below.
        const float scale = aspect > clientAspect ? widthRatio : heightRatio;
        gameEnv->screen.drawRota(clientWidth / 2, clientHeight / 2, scale, 0.0f, false);
    }
    platform::PresentScreen();
    // The off-screen target must be selected before the clearing, which would otherwise blacken
    // the back buffer.
    platform::SelectDrawTarget(gameEnv->screen.getHandle());
    Zorel::Box(0, 0, width, height).draw(Zorel::Black, true);
}

// Only names of three digits count; at 999 nothing is written, so no
// screenshot is ever overwritten.
void saveScreenshot() {
    using namespace Zorel;
    int highest = 0;
    // The next number follows the highest one, so gaps stay: 001 and 007 lead to 008, and an empty
    // folder to 001.
    for (const String& name : listFiles("ss/???.png", false)) highest = std::max(highest, screenshotNumber(name));
    if (highest >= lastScreenshotNumber) {
        String("screenshot not saved: ss holds number 999").logWarn();
        return;
    }
    int clientWidth = 0, clientHeight = 0;
    platform::GetClientAreaSize(&clientWidth, &clientHeight);
    platform::SelectDrawTarget(platform::kBackBuffer);
    platform::SaveDrawTargetPng(0, 0, clientWidth, clientHeight, String("ss/%03d.png", highest + 1).c_str());
    platform::SelectDrawTarget(gameEnv->screen.getHandle());
}
