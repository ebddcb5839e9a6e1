#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "shell/settings.h"
#include "shell/shell_fixture.h"
#include "support/memory_limit.h"

namespace {

using ShellFixture::readGameFile;

void writeConfigFile(const std::string& bytes) { std::ofstream("config.dat", std::ios::binary) << bytes; }

class SettingsTest : public ShellTest {};

// Every setting as the file format fixes it: its byte in "config.dat", its
// key, the largest value the reader keeps and its default. Written out here
// rather than taken from settingTable, so a row moved or changed there shows.
struct FileRow {
    int byte;
    const char* key;
    int cap;
    int defaultValue;
};
// clang-format off
const FileRow fileRows[] = {
    {0, "bgmVol", 100, 50},      {1, "seVol", 100, 50},      {2, "voiceVol", 100, 50},    {3, "textType", 2, 0},
    {4, "textSpeed", 4, 1},      {5, "gridAlpha", 255, 128}, {6, "gridColor", 1, 0},      {7, "animeOff", 1, 0},
    {8, "cutinOff", 1, 0},       {9, "wheelFocus", 2, 0},    {10, "menuScroll", 1, 1},    {11, "clickScroll", 1, 0},
    {12, "scrollSlow", 30, 0},   {13, "rightNorev", 1, 0},   {14, "buyDialogOff", 1, 0},  {15, "mouseFixed", 1, 0},
    {16, "doNonActive", 1, 0},   {17, "drawFPS", 1, 1},      {18, "clickEffect", 1, 1},   {19, "onlyAbleEquip", 1, 1},
    {20, "no99Range", 1, 0},     {21, "useSet", 1, 0},       {22, "useOldFont", 1, 0},
};
// clang-format on

TEST_F(SettingsTest, WithoutASettingsFileTheDefaultsStay) {
    setDefaultSettings();
    EXPECT_FALSE(loadConfig());
    EXPECT_EQ(gameEnv->settings.size(), 23u);
    for (const FileRow& row : fileRows) EXPECT_EQ(gameEnv->settings[row.key], row.defaultValue) << row.key;
    EXPECT_EQ(gameEnv->settings["bgmVol"], 50);
    EXPECT_EQ(gameEnv->settings["gridAlpha"], 128);
    EXPECT_EQ(gameEnv->settings["drawFPS"], 1);
    EXPECT_EQ(gameEnv->settings["menuScroll"], 1);
    EXPECT_EQ(gameEnv->settings["onlyAbleEquip"], 1);
}

TEST_F(SettingsTest, TheFileIsWrittenInTableOrderWithItsTailZero) {
    setDefaultSettings();
    gameEnv->settings["useOldFont"] = 1;
    gameEnv->settings["scrollSlow"] = 300;  // only the low byte is kept
    ASSERT_TRUE(saveConfig());
    const std::string bytes = readGameFile("config.dat");
    ASSERT_EQ(bytes.size(), 32u);
    const std::string expected{50, 50, 50, 0, 1, char(128), 0, 0, 0, 0, 1, 0, 44, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1};
    EXPECT_EQ(bytes.substr(0, 23), expected);
    EXPECT_EQ(bytes.substr(23), std::string(9, '\0'));
}

// Each key is written at its own byte: distinct values show a key moved.
TEST_F(SettingsTest, EachSettingIsWrittenAtItsByte) {
    setDefaultSettings();
    for (const FileRow& row : fileRows) gameEnv->settings[row.key] = 100 + row.byte;
    ASSERT_TRUE(saveConfig());
    const std::string bytes = readGameFile("config.dat");
    ASSERT_EQ(bytes.size(), 32u);
    for (const FileRow& row : fileRows) EXPECT_EQ(uint8_t(bytes[row.byte]), 100 + row.byte) << row.key;
}

// Each byte is read into its key and capped at that key's limit: kept just
// under and at the limit, cut to it just past it. The tail bytes 23..31 are
// no settings, whatever they hold.
TEST_F(SettingsTest, EachByteIsReadIntoItsKeyCappedAtItsLimit) {
    struct Case {
        const char* name;
        int (*byte)(const FileRow&);
        int (*value)(const FileRow&);
    };
    const Case cases[] = {
        {"under the limit", [](const FileRow& r) { return r.cap - 1; }, [](const FileRow& r) { return r.cap - 1; }},
        {"at the limit", [](const FileRow& r) { return r.cap; }, [](const FileRow& r) { return r.cap; }},
        {"past the limit", [](const FileRow& r) { return std::min(r.cap + 1, 255); },
         [](const FileRow& r) { return r.cap; }},
        {"a full byte", [](const FileRow&) { return 255; }, [](const FileRow& r) { return r.cap; }},
    };
    for (const Case& c : cases) {
        std::string bytes(32, char(0xff));
        for (const FileRow& row : fileRows) bytes[row.byte] = char(c.byte(row));
        writeConfigFile(bytes);
        setDefaultSettings();
        EXPECT_TRUE(loadConfig()) << c.name;
        EXPECT_EQ(gameEnv->settings.size(), 23u) << c.name;
        for (const FileRow& row : fileRows)
            EXPECT_EQ(gameEnv->settings[row.key], c.value(row)) << c.name << ": " << row.key;
    }
}

TEST_F(SettingsTest, FileBytesAreCappedPerKey) {
    struct Case {
        int byte;
        const char* key;
        int value;
    };
    const Case cases[] = {{0, "bgmVol", 100},  {12, "scrollSlow", 30}, {5, "gridAlpha", 200},
                          {4, "textSpeed", 4}, {9, "wheelFocus", 2},   {22, "useOldFont", 1}};
    std::string bytes(32, '\0');
    bytes[0] = char(250);
    bytes[12] = 45;
    bytes[5] = char(200);
    bytes[4] = 9;
    bytes[9] = 7;
    bytes[22] = char(255);
    writeConfigFile(bytes);
    setDefaultSettings();
    EXPECT_TRUE(loadConfig());
    for (const Case& c : cases) EXPECT_EQ(gameEnv->settings[c.key], c.value) << c.key;
    EXPECT_EQ(gameEnv->settings["drawFPS"], 0);  // a zero byte is a value like any other
}

TEST_F(SettingsTest, AShortFileLeavesTheSettingsItLacks) {
    writeConfigFile(std::string{10, 20});
    setDefaultSettings();
    EXPECT_TRUE(loadConfig());
    EXPECT_EQ(gameEnv->settings["bgmVol"], 10);
    EXPECT_EQ(gameEnv->settings["seVol"], 20);
    EXPECT_EQ(gameEnv->settings["voiceVol"], 50);
    EXPECT_EQ(gameEnv->settings["gridAlpha"], 128);
    EXPECT_EQ(gameEnv->settings.size(), 23u);

    writeConfigFile("");  // an empty file is there, and changes nothing
    setDefaultSettings();
    EXPECT_TRUE(loadConfig());
    for (const FileRow& row : fileRows) EXPECT_EQ(gameEnv->settings[row.key], row.defaultValue) << row.key;
}

// Only the file's 32 bytes are read: a 2,000 MiB file (sparse, so it costs
// no disk) used to be read whole.
TEST_F(SettingsTest, OnlyTheFormatsBytesOfAHugeFileAreRead) {
    writeConfigFile(std::string{11, 22});
    ASSERT_EQ(truncate("config.dat", off_t{2000} << 20), 0);
    EXPECT_TRUE(support::RunsWithinMemory(64, [] {
        setDefaultSettings();
        return loadConfig() && gameEnv->settings["bgmVol"] == 11 && gameEnv->settings["seVol"] == 22 &&
               gameEnv->settings["voiceVol"] == 0;
    }));
}

}  // namespace
