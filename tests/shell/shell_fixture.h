#pragma once
// The test game folder: the scripts of tests/data/shell, the database fixture
// converted to Shift-JIS and a generated loading picture, copied once per
// test program into a private folder that becomes the working folder. Each
// test starts from a fresh environment with recording parts to start with.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "shell/game_env.h"
#include "game/parts.h"

namespace ShellFixture {

// The private game folder, created on the first call and made current.
std::filesystem::path gameFolder();
// Writes an opaque picture of one colour (0xRRGGBB) into the game folder.
void writePicture(const std::string& path, int width, int height, unsigned rgb);
// Rewrites data/psl/zorel.psl with the developer flag given.
void writeConfiguration(bool dev);
// The whole content of a file of the game folder ("" when missing).
std::string readGameFile(const std::string& path);
// Runs the zorel program from `folder` (the game folder when empty); its exit
// status, with its standard error in `errors`.
int runProgram(const std::string& arguments, std::string* errors = nullptr, const std::filesystem::path& folder = {});

// Every call the shell makes into the parts, in order, as "part.call".
class Recorder {
public:
    std::vector<std::string> calls;
    void note(const std::string& call) { calls.push_back(call); }
    // The calls whose names start with the prefix, in order.
    std::vector<std::string> matching(const std::string& prefix) const;
};

// Recording fakes of every part; created scene objects are dummy addresses
// in their slots of the environment that only the fakes themselves read.
GameParts recordingParts(Recorder& recorder);

struct PartState {
    bool dialogOpen = false;
    bool moviePlaying = false;
    bool talkActive = false;
    bool inBattle = false;
    std::set<int> medals;
    int difficulty = 0;
};
// What the recording fakes answer.
PartState& partState();

}  // namespace ShellFixture

// A fresh environment in the game folder, headless kit settings stored,
// recording parts made; the teardown runs the program's teardown.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Start-up with the command line word; the kit's loads are then stepped
    // by hand (RunLoaderOnce).
    bool boot(const char* word = "window");
    // Frames until the mode leaves 0 (finishing every load), at most `limit`.
    int runUntilTitle(int limit = 400);
    // Holds or releases a key in the input of the frames run from now on.
    void setKey(int code, bool down) { heldKeys[static_cast<size_t>(code)] = down; }

    ShellFixture::Recorder recorder;
    // The recording parts start-up builds the game with.
    GameParts parts;
    // The configuration script's developer flag for this test.
    bool developer = false;
    std::array<bool, 256> heldKeys{};
};
