#include <unistd.h>

#include <fstream>

#include "shell/settings.h"
#include "shell/shell_fixture.h"
#include "support/memory_limit.h"

namespace {

using ShellFixture::readGameFile;

void writeConfigFile(const std::string& bytes) { std::ofstream("config.dat", std::ios::binary) << bytes; }

class SettingsTest : public ShellTest {};

TEST_F(SettingsTest, WithoutASettingsFileTheDefaultsStay) {
    setDefaultSettings();
    EXPECT_FALSE(loadConfig());
    EXPECT_EQ(gameEnv->settings.size(), 23u);
    for (const SettingSpec& spec : settingTable) EXPECT_EQ(gameEnv->settings[spec.key], spec.defaultValue) << spec.key;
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
