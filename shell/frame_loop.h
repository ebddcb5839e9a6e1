#pragma once
// The program's one loop: start-up, then one frame after another until the
// window closes or the game asks to quit.
#include <functional>

#include "engine/game_services.h"

// Runs start-up (the program's, game/startup.h), then the frames; returns
// when start-up refuses the command line, the window is closed, the quit flag
// is set or the frame limit of the loop control is reached.
void runMainLoop(const std::function<bool()>& startUp);
// Runs `callback` once the timed callbacks' own counter has advanced `delay`
// frames (delay 0 or 1: the next frame's pass; 0 from inside a callback: the
// same pass).
void addTimedCallback(int delay, std::function<void()> callback);
// Shows the off-screen target letterboxed in the window, flips, and clears
// the target for the next frame.
void presentScreen();
// Saves the picture last presented as the next numbered "ss/NNN.png".
void saveScreenshot();

namespace Zorel {

// How a run that is driven from outside (headless runs, tests) steers the loop.
struct LoopControl {
    // The loop ends after this many frames; negative: no limit.
    int maxFrames = -1;
    // Called after the kit's input is read, with the frame's number (1 for the
    // first); may replace the input of that frame.
    std::function<void(int frame, InputRecords& input)> scriptInput;
};
void setLoopControl(LoopControl control);

// The frame loop's parts, for tests: the input step (1-4), the timed
// callbacks (8) and one whole frame after start-up (false: leave the loop).
void readInput();
void runTimedCallbacks();
bool runFrame();
// Frames run since the loop began.
int framesRun();

}  // namespace Zorel
