// The options' "useOldFont" in the real game, as a player meets it: the
// settings file holds it at 1 and the demo a player runs (no developer mode)
// starts with it. The glyph sheets then come from their own files instead of
// the font atlas, and the game must read the same: the first talk's message
// and the frame rate drawn, pixel for pixel as with the atlas, and no line
// about a picture that could not be loaded.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "shell/settings.h"
#include "walkthrough_run.h"

namespace old_font_run {

// The walkthrough clicks the prologue's title card away at 518 (and holds
// Ctrl from 660, which these runs leave out); the first talk shows its first
// message by 760.
constexpr int lastInput = 640;
constexpr int messageShown = 760;

// The settings file of a player who ticked the box: every setting at its
// default but "useOldFont".
void writeSettings(const std::filesystem::path& folder, int useOldFont) {
    std::string bytes(configFileSize, '\0');
    for (size_t i = 0; i < settingTable.size(); ++i)
        bytes[i] = static_cast<char>(std::string(settingTable[i].key) == "useOldFont" ? useOldFont
                                                                                      : settingTable[i].defaultValue);
    std::ofstream(folder / configFileName, std::ios::binary) << bytes;
}

testsupport::GameRun firstMessage(const std::string& name, int useOldFont) {
    walkthrough::GameFolder folder(name, testsupport::demoDir());
    writeSettings(folder.path(), useOldFont);
    return folder.play(messageShown + 1, walkthrough::inputUpTo(lastInput));
}

// White text pixels in a box of the screenshot.
int whitePixels(const testsupport::Shot& shot, int x1, int y1, int x2, int y2) {
    int count = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            const testsupport::Colour c = shot.at(x, y);
            count += c.r > 200 && c.g > 200 && c.b > 200;
        }
    return count;
}

TEST(OldFontRun, TheSheetFilesDrawTheTalkAsTheAtlasDoesWithoutAWarning) {
    const testsupport::GameRun atlas = firstMessage("atlas-font", 0);
    const testsupport::GameRun sheets = firstMessage("old-font", 1);
    ASSERT_EQ(atlas.status, 0) << atlas.output;
    ASSERT_EQ(sheets.status, 0) << sheets.output;
    ASSERT_EQ(atlas.shot.width, 1280) << atlas.output;
    ASSERT_EQ(sheets.shot.width, 1280) << sheets.output;

    // The message's line, 北の丘の見張り小屋に、知らない旗が立っている。, white
    // at the top of the window, and the frame rate in the bottom-right
    // corner are there.
    EXPECT_GT(whitePixels(sheets.shot, 280, 525, 840, 562), 300) << "no text in the message window";
    int grey = 0;
    for (int y = 690; y < 720; ++y)
        for (int x = 1180; x < 1280; ++x) grey += testsupport::near(sheets.shot.at(x, y), {128, 128, 128}, 5);
    EXPECT_GT(grey, 20) << "no frame rate";

    // The same pixels as with the atlas, over the whole screen but the frame
    // rate, whose figure is measured by the clock; a glyph drawn scaled is
    // sampled from a picture of another size, which may round a channel one
    // step the other way.
    int differing = 0;
    std::string where;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            if (x >= 1100 && y >= 680) continue;
            const testsupport::Colour a = atlas.shot.at(x, y), b = sheets.shot.at(x, y);
            if (testsupport::near(a, b, 1)) continue;
            if (++differing <= 8)
                where += " (" + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.r) + "," +
                         std::to_string(a.g) + "," + std::to_string(a.b) + " / " + std::to_string(b.r) + "," +
                         std::to_string(b.g) + "," + std::to_string(b.b) + ")";
        }
    EXPECT_EQ(differing, 0) << where;

    // Nothing about a picture: no warning, no error.
    for (const char* line : {"[Warn]", "[Error]", "not divided", "not loaded"})
        EXPECT_EQ(sheets.output.find(line), std::string::npos) << line << "\n" << sheets.output;
}

}  // namespace old_font_run
