#pragma once
// The war scene of WarTest driven frame by frame: a game environment for the
// mode changes, and one call per frame with the mouse and keys of that frame.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/local_party.h"
#include "shell/game_env.h"
#include "tactical/war_fixture.h"
#include "units/party_stock.h"

// One frame of input: mouse position, buttons held, wheel notches and the
// keys held.
struct FrameInput {
    int x = 640;
    int y = 360;
    bool left = false;
    bool right = false;
    int wheel = 0;
    std::set<int> keys{};
};

class WarPhaseTest : public WarTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh scene and fresh fakes, for a table of cases in one test.
    void restart();
    // One update of the war map with this frame's input; the talk fake
    // counts its frame first.
    void frame(const FrameInput& input = {});
    // n frames without input.
    void idle(int n);
    // A left or right press on the screen point over a cell, then a frame
    // with the button released.
    void clickCell(int x, int y, bool right = false);
    // The screen point at the centre of a cell with the camera as it is.
    int screenX(int cellX) const;
    int screenY(int cellY) const;
    // The player's free cursor of turn 1, the camera at rest on (640, 360).
    void startPlayerTurn();
    // A map event of the type that fires on any turn, at the label.
    void addEvent(MapEventType type, const char* label);
    WarPhase phase() const { return war->currentPhase(); }
    // The labels the talk fake was started at, in order.
    std::vector<std::string> talkLabels() const;

    std::unique_ptr<GameEnv> env;
    LocalPartyStock stock;
};

// Runs body and returns the log lines it wrote.
template <class Body>
std::string logOf(Body body) {
    return StageFixture::logOf(body);
}
