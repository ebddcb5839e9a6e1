// The first scenario's talk in the real game on the demo data, headless:
// title, New Game, normal, then clicks, Ctrl and the wheel through
// "prologue1before" after its title card. Checked by the developer log's talk lines and by the pixels
// of screenshots, sampled where the demo's pictures are flat colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_run.h"
#include "tests/support/build_paths.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Colour;
using testsupport::GameRun;
using testsupport::near;
using testsupport::over;

// The title: the intro skipped, New Game, then the normal difficulty; the
// story starts 64 frames after that.
const std::string toTheStory =
    "250 click 640 360\n"
    "350 click 293 353\n"
    "450 click 304 294\n"
    // The first scenario's title card: the click of its second update skips it,
    // and its talk starts when the card's fade has ended.
    "516 click 640 360\n"
    "518 click 640 360\n";
constexpr int storyStart = 590;

GameRun runGame(int frames, const std::string& input) {
    return testsupport::runGame({testsupport::builtProgram("zorel"), testsupport::developerDemoDir(), frames, input});
}

// The script's lines as the game reads them (Shift-JIS, CR LF).
std::vector<std::string> scriptLines() {
    std::ifstream in(fs::path(testsupport::demoDir()) / "data/scenario/prologue1before.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    const std::string all = text.str();
    size_t start = 0;
    for (size_t at; (at = all.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(all.substr(start, at - start));
    if (start < all.size()) lines.push_back(all.substr(start));
    return lines;
}

int lineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

// The demo's colours (tools/demodata/talk_pictures.cpp).
const Colour windowColour = {24, 40, 88};
const Colour schoolColour = {90, 140, 90};
const Colour sayuriBody = {232, 120, 150};
const Colour plateOne = {107, 153, 97};  // plate cell 1: サユリ (speaker 0)
const Colour barColour = {30, 30, 70};

// Through the whole talk: Ctrl up to the choice, the second bar, the wheel
// after the 21st message, Ctrl to the end.
std::string wholeTalkInput() {
    std::ostringstream input;
    input << toTheStory;
    input << storyStart + 70 << " key 29 down\n";
    input << storyStart + 300 << " key 29 up\n";
    input << storyStart + 320 << " click 640 298\n";
    input << storyStart + 330 << " wheel 1\n";
    input << storyStart + 340 << " button right down\n";
    input << storyStart + 341 << " button right up\n";
    input << storyStart + 350 << " key 29 down\n";
    return input.str();
}

TEST(TalkRun, NewGamePlaysTheFirstTalkInScriptOrderToItsEnd) {
    const GameRun run = runGame(storyStart + 600, wholeTalkInput());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;

    const std::vector<std::string> lines = scriptLines();
    const int normalLine = lineStarting(lines, "N:");
    const int hardLine = lineStarting(lines, "H:");
    ASSERT_GT(normalLine, 0);
    ASSERT_GT(hardLine, 0);

    std::vector<int> starts;
    const std::regex talkLine(R"(talk prologue1before line (\d+))");
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), talkLine), end; it != end; ++it)
        starts.push_back(std::stoi((*it)[1]));
    ASSERT_GE(starts.size(), 22u) << run.output;
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_LT(starts[i - 1], starts[i]) << i;
    EXPECT_NE(std::find(starts.begin(), starts.end(), normalLine), starts.end());
    EXPECT_EQ(std::find(starts.begin(), starts.end(), hardLine), starts.end());
    // The second bar goes on at "*back" (the message begins at the label's
    // line), the first would have gone on at "*front".
    const int back = lineStarting(lines, "*back");
    const int front = lineStarting(lines, "*front");
    EXPECT_NE(std::find(starts.begin(), starts.end(), back), starts.end());
    EXPECT_EQ(std::find(starts.begin(), starts.end(), front), starts.end());

    EXPECT_NE(run.output.find("talk backlog 20"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("talk closed 2"), std::string::npos) << run.output;
}

TEST(TalkRun, TheChoiceShowsTwoBars) {
    std::ostringstream input;
    input << toTheStory << storyStart + 70 << " key 29 down\n" << storyStart + 300 << " key 29 up\n";
    input << storyStart + 301 << " mouse 640 600\n";  // no bar hovered
    const GameRun run = runGame(storyStart + 310, input.str());
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.shot.width, 1280);
    EXPECT_TRUE(near(run.shot.at(100, 238), barColour));
    EXPECT_TRUE(near(run.shot.at(100, 298), barColour));
    EXPECT_FALSE(near(run.shot.at(100, 268), barColour));
    EXPECT_FALSE(near(run.shot.at(100, 328), barColour));
}

TEST(TalkRun, MidTalkShowsWindowPlateAndPortrait) {
    const GameRun run = runGame(storyStart + 130, toTheStory);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.shot.width, 1280);
    // The window at (0, 502) over the school background, at opacity 192.
    EXPECT_TRUE(near(run.shot.at(2, 504), over(windowColour, 192, schoolColour)));
    EXPECT_TRUE(near(run.shot.at(40, 498), schoolColour) || !near(run.shot.at(40, 498), windowColour));
    // Speaker サユリ: plate frame 1 centred at (136, 582).
    EXPECT_TRUE(near(run.shot.at(136, 582), plateOne));
    EXPECT_TRUE(near(run.shot.at(136 + 100, 582 + 18), plateOne));
    // サユリ's base centred at (320, 640) under the window, 480 wide.
    EXPECT_TRUE(near(run.shot.at(320, 640), over(windowColour, 192, sayuriBody)));
    EXPECT_TRUE(near(run.shot.at(320 + 230, 640), over(windowColour, 192, sayuriBody)));
    EXPECT_FALSE(near(run.shot.at(320 + 250, 640), over(windowColour, 192, sayuriBody)));
    // The menu's labels: white glyph pixels on the save button.
    int white = 0;
    for (int y = 519; y < 538; ++y)
        for (int x = 1104; x < 1264; ++x) white += near(run.shot.at(x, y), {255, 255, 255}, 40) ? 1 : 0;
    EXPECT_GT(white, 20);
}

}  // namespace
