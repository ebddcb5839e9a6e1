/*
 * Runs a CTalk without a window, on scripts the tests write themselves. SetUp enters the talk's
 * folder, installs the services and builds the talk around the recording parts, which share one
 * call log. A test writes its script before starting the talk, then drives it through the input
 * helpers: each sets its input and runs one frame, which clears it again. TearDown takes
 * everything down before the kit.
 */
#include <filesystem>
#include <fstream>

#include "story/talk_fixture.h"
#include "support/game_tables.h"
#include "support/table_folder.h"

namespace fs = std::filesystem;

namespace {

// The talk's folder, made once; every test works in it with its tables
// loaded (another fixture of this program may have loaded its own since).
void enterTalkFolder() {
    static fs::path folder;
    // The current folder stands for whose tables are loaded, so a fixture that loads other tables
    // must also change folder, or this returns early with the wrong ones.
    if (!folder.empty() && fs::current_path() == folder) return;
    if (folder.empty()) {
        TestSupport::enterTableFolder("talk", {"database", "units", "story", "talk"});
        folder = fs::current_path();
    } else {
        fs::current_path(folder);
    }
    // GoogleTest allows one stdout capture at a time, so this one has to end before a test calls
    // beginLog().
    testing::internal::CaptureStdout();
    TestSupport::loadGameTables();
    testing::internal::GetCapturedStdout();
    fs::create_directories("data/scenario");
}

}  // namespace

bool TalkCallLog::has(const std::string& call) const {
    for (const std::string& c : calls)
        if (c == call) return true;
    return false;
}

void RecordingTalkCampaign::setScenario(int part, int number) {
    log.add("scenario " + std::to_string(part) + " " + std::to_string(number));
}

void RecordingTalkExtras::drawCharacterCard(int chara, int x, int y) {
    log.add("card " + std::to_string(chara) + " " + std::to_string(x) + " " + std::to_string(y));
}

void TalkTest::SetUp() {
    HeadlessKit::SetUp();
    enterTalkFolder();
    Zorel::setGameServices(&services);
    releaseStandPictures();
    talk = std::make_unique<CTalk>(TalkServices{campaign, extras, fight, shell}, player);
}

void TalkTest::TearDown() {
    // A failed ASSERT between beginLog() and endLog() leaves the capture open, and the next
    // CaptureStdout() would abort the program.
    if (capturing) testing::internal::GetCapturedStdout();
    // The talk goes first, while the player and services it was built on still stand.
    talk.reset();
    releaseStandPictures();
    player.reset();
    // Cleared before env is freed, so that the global never points at a deleted object.
    gameEnv = nullptr;
    env.reset();
    Zorel::setGameServices(nullptr);
    HeadlessKit::TearDown();
}

// Binary mode keeps each "\r\n" as written. Lines {"a", ""} give "a\r\n", which reads back as the
// single line "a"; a final empty line survives only with finalNewline.
void TalkTest::script(const std::string& name, const std::vector<std::string>& lines, bool finalNewline) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    if (finalNewline) text += "\r\n";
    std::ofstream("data/scenario/" + name + ".txt", std::ios::binary) << text;
}

void TalkTest::setMode(int mode) {
    // One environment lasts the whole test, so changing the mode midway keeps its other contents.
    if (!env) env = std::make_unique<GameEnv>();
    gameEnv = env.get();
    env->mode = static_cast<GameMode>(mode);
}

void TalkTest::beginLog() {
    testing::internal::CaptureStdout();
    capturing = true;
}

std::string TalkTest::endLog() {
    capturing = false;
    return testing::internal::GetCapturedStdout();
}

void TalkTest::frame() {
    auto& in = services.inputRecords;
    talk->update();
    // Every helper frame starts from released buttons and keys, so that two
    // clicks in a row are two presses.
    in.prevMouseButtons = {};
    in.prevKeyState = {};
    in.mouseButtons = {};
    in.keyState = {};
    in.mouseWheel = 0;
}

void TalkTest::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

void TalkTest::click(int x, int y) {
    services.inputRecords.mouseX = x;
    services.inputRecords.mouseY = y;
    services.inputRecords.mouseButtons[0] = true;
    frame();
}

void TalkTest::rightClick() {
    services.inputRecords.mouseButtons[1] = true;
    frame();
}

void TalkTest::ctrlFrame() {
    services.inputRecords.keyState[29] = true;
    frame();
}

void TalkTest::wheel() {
    services.inputRecords.mouseWheel = 1;
    frame();
}

// Checking `active` ends the loop for a talk that closes during its lead-in.
void TalkTest::leadIn() {
    while (talk->frameCount <= 65 && talk->active) frame();
}

// The lead-in shows "q", and the empty line ends that message, so the click reads on from `line`.
// The capture opens only after the lead-in, which keeps output from loading and the first message
// out of the result.
std::string TalkTest::readAfterQuestion(const std::string& line, const std::vector<std::string>& after) {
    std::vector<std::string> lines = {"q", "", line};
    lines.insert(lines.end(), after.begin(), after.end());
    script("t", lines);
    talk->start("t", "");
    leadIn();
    beginLog();
    click();
    return endLog();
}
