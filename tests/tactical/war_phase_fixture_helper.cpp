/*
 * Drives the war scene with scripted input, one update per frame call. SetUp puts a game
 * environment and a party stock behind global pointers, TearDown removes them, and restart runs
 * both around newly made fakes. Clicks are turned from cells into screen points and go through
 * frame as a press and a release.
 */
#include "support/local_party.h"
#include "tactical/war_phase_fixture.h"

void WarPhaseTest::SetUp() {
    WarTest::SetUp();
    env = std::make_unique<GameEnv>();
    gameEnv = env.get();
    setPartyStock(&stock);
}

void WarPhaseTest::TearDown() {
    setPartyStock(nullptr);
    WarTest::TearDown();
    // The global pointer is cleared before the environment it points to is destroyed.
    gameEnv = nullptr;
    env.reset();
}

void WarPhaseTest::restart() {
    TearDown();
    game = Zorel::LocalGameServices();
    talk = RecordingTalk();
    campaign = RecordingCampaign();
    saves = RecordingSaves();
    music = RecordingMusic();
    screens = RecordingScreens();
    stock = LocalPartyStock();
    party.clear();
    SetUp();
}

void WarPhaseTest::frame(const FrameInput& input) {
    Zorel::InputRecords& in = game.inputRecords;
    // The last frame's buttons and keys are kept before the new ones arrive, so a press can be
    // told from a held button.
    in.prevMouseButtons = in.mouseButtons;
    in.prevKeyState = in.keyState;
    in.mouseButtons = {input.left, input.right, false};
    in.mouseX = input.x;
    in.mouseY = input.y;
    in.mouseWheel = input.wheel;
    in.keyState.fill(false);
    for (int key : input.keys) in.keyState[static_cast<size_t>(key)] = true;
    talk.step();
    war->update();
}

void WarPhaseTest::idle(int n) {
    for (int i = 0; i < n; ++i) frame();
}

// With the camera at 640, cell 3 has its centre at 3 * 64 + 32 = 224.
int WarPhaseTest::screenX(int cellX) const { return cellX * 64 + 32 + 640 - static_cast<int>(war->camera.x); }
int WarPhaseTest::screenY(int cellY) const { return cellY * 64 + 32 + 360 - static_cast<int>(war->camera.y); }

void WarPhaseTest::clickCell(int x, int y, bool right) {
    war->clampCamera();  // as the frame's prologue will
    FrameInput press;
    press.x = screenX(x);
    press.y = screenY(y);
    press.left = !right;
    press.right = right;
    frame(press);
    FrameInput release;
    release.x = press.x;
    release.y = press.y;
    frame(release);
}

void WarPhaseTest::startPlayerTurn() {
    // Queued camera moves are dropped first, or they could carry the camera away from (640, 360).
    war->camera.queue.clear();
    war->camera.x = 640;
    war->camera.y = 360;
    war->side = 0;
    war->turn = 1;
    war->setPhase(WarPhase::PlayerIdle);
}

std::vector<std::string> WarPhaseTest::talkLabels() const {
    std::vector<std::string> labels;
    for (const RecordingTalk::Start& start : talk.starts) labels.emplace_back(start.label.c_str());
    return labels;
}

void WarPhaseTest::addEvent(MapEventType type, const char* label) {
    MapEvent event;
    event.type = static_cast<int>(type);
    event.label = label;
    war->mapEvents.push_back(event);
}
