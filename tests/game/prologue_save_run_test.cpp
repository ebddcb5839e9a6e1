// The prologue's save loaded from the title, in the real game: the
// walkthrough's first run makes it from the save screen that the talk's
// "＠セーブ" opened (slot 3), a second run in the same game folder loads it
// from the title's Continue. The save resumes the talk after the command, so
// the load shows the talk at its line and not the save screen again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "walkthrough_run.h"

namespace prologue_run {

using Colour = testsupport::Colour;
using testsupport::near;

// The walkthrough saves into slot 3 at 2340 and closes the screen at 2381.
constexpr int saved = 2381;
// The title's Continue, the default folder, slot 3's Load and Yes; the talk
// starts over and shows its first message 65 frames later.
const char* const loadSlot3 =
    "250 click 640 360\n"
    "350 click 163 483\n"
    "440 click 264 84\n"
    "500 click 848 336\n"
    "570 click 576 424\n";
constexpr int talkShown = 760;

// The demo's colours (tools/demodata): the save screen's panel, the talk's
// school background and Sayuri's name plate.
const Colour savePanel = {32, 40, 72};
const Colour school = {90, 140, 90};
const Colour plateSayuri = {107, 153, 97};

// The line of the prologue's second talk that opens the save screen.
int saveCommandLine() {
    std::ifstream in(std::filesystem::path(testsupport::demoDir()) / "data/scenario/prologue2before.txt",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    int index = 0;
    for (size_t start = 0, at; (at = all.find("\r\n", start)) != std::string::npos; start = at + 2, ++index)
        if (all.compare(start, at - start, "＠セーブ") == 0) return index;
    return -1;
}

TEST(PrologueSaveRun, LoadedFromTheTitleResumesTheTalkWithoutItsSaveScreen) {
    const int command = saveCommandLine();
    ASSERT_GE(command, 0) << "the prologue has no save command";
    walkthrough::GameFolder folder("prologue-save");
    const testsupport::GameRun making = folder.play(saved + 10, walkthrough::inputUpTo(saved));
    ASSERT_EQ(making.status, 0) << making.output;

    // The talk save resumes at the line after the command.
    const GameSaveData block(folder.save(3));
    ASSERT_GT(block.size(), 0) << "no save in slot 3\n" << making.output;
    EXPECT_EQ(block.get(SaveLayout::kind, 1), static_cast<int>(SaveKind::Talk));
    EXPECT_EQ(block.text(SaveLayout::talkScript, 16), "prologue2before");
    EXPECT_EQ(block.get(SaveLayout::talkStartLine, 4), command + 1);

    const testsupport::GameRun loading = folder.play(talkShown + 1, loadSlot3);
    ASSERT_EQ(loading.status, 0) << loading.output;
    const testsupport::Shot& shot = loading.shot;
    ASSERT_EQ(shot.width, 1280) << loading.output;
    // The talk: its background, Sayuri's plate in the message window, and no
    // save screen's panel over them.
    for (auto [x, y] : {std::pair{640, 40}, {40, 380}, {700, 200}})
        EXPECT_TRUE(near(shot.at(x, y), school, 4)) << x << "," << y;
    EXPECT_TRUE(near(shot.at(60, 590), plateSayuri, 4));
    for (auto [x, y] : {std::pair{640, 40}, {640, 600}, {60, 590}, {200, 650}, {40, 380}})
        EXPECT_FALSE(near(shot.at(x, y), savePanel, 4)) << x << "," << y;

    // The log shows the resumed message's line.
    EXPECT_NE(loading.output.find("talk prologue2before line " + std::to_string(command + 1)), std::string::npos)
        << loading.output;
}

}  // namespace prologue_run
