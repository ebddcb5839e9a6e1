/*
 * Checks the start-up from the command-line word to the loaded configuration: which words are
 * taken, what a refused word leaves untouched, what a Steam start sets in gameEnv, and that
 * program files in the data folder are reported but not unpacked. The fixture cases run against
 * the recording parts and the private game folder of ShellTest.
 */
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "platform/kit.h"
#include "script/host.h"
#include "script/values/base.h"
#include "game/loading.h"
#include "shell/shell_fixture.h"
#include "game/startup.h"

namespace {

namespace fs = std::filesystem;

class StartUpTest : public ShellTest {};

TEST(CommandLineWordTest, OnlyTheThreeWordsAreAccepted) {
    struct Case {
        const char* line;
        CommandLineWord word;
    };
    // Matching is exact: a capital letter, a trailing space, a leading dash or a second word is
    // enough for a refusal.
    const Case cases[] = {
        {"fullscreen", CommandLineWord::Fullscreen}, {"window", CommandLineWord::Window},
        {"steam", CommandLineWord::Steam},           {"Window", CommandLineWord::Refused},
        {"window ", CommandLineWord::Refused},       {"-window", CommandLineWord::Refused},
        {"window steam", CommandLineWord::Refused},  {"", CommandLineWord::Refused},
    };
    for (const Case& c : cases) EXPECT_EQ(readCommandLineWord(c.line), c.word) << '"' << c.line << '"';
}

TEST_F(StartUpTest, ARefusedCommandLineStartsNothing) {
    EXPECT_FALSE(boot("Window"));
    // gameEnv itself exists, since SetUp made it before boot, so the null members show that
    // startUp stopped before creating these objects.
    EXPECT_FALSE(platform::IsKitInitialized());
    EXPECT_EQ(gameEnv->loading, nullptr);
    EXPECT_EQ(gameEnv->game, nullptr);
    EXPECT_EQ(gameEnv->console, nullptr);
}

TEST_F(StartUpTest, SteamStartsWindowedWithTheConfigurationRead) {
    ASSERT_TRUE(boot("steam"));
    EXPECT_TRUE(gameEnv->steam);
    EXPECT_EQ(gameEnv->windowTitle, "Zorel test");
    EXPECT_EQ(gameEnv->patcherName, "zoreltest");
    EXPECT_EQ(gameEnv->version, 7);
    EXPECT_FALSE(gameEnv->dev);
    EXPECT_EQ(gameEnv->screenWidth, 1280);
    EXPECT_EQ(gameEnv->screenHeight, 720);
    EXPECT_EQ(gameEnv->screen.width, 1280);
    EXPECT_EQ(gameEnv->mode, GameMode::Loading);
    EXPECT_EQ(gameEnv->fps, 60);
    EXPECT_NE(gameEnv->loading, nullptr);
    EXPECT_NE(gameEnv->game, nullptr);
    EXPECT_EQ(gameEnv->console, nullptr);
    EXPECT_FALSE(Zorel::logSettings().enabled);
    Zorel::psl host;
    PSL::variable::string order;
    host.get("commonOrder").value()->toString(order);
    EXPECT_EQ(std::string(order.data(), order.length()), "define,common");
}

TEST_F(StartUpTest, NoProgramIsExtractedFromData) {
    developer = true;
    // SetUp has already written the configuration with dev off; running the pair again writes it
    // with developer set.
    TearDown();
    SetUp();
    std::ofstream("data/patcher.dat", std::ios::binary) << "MZ patcher";
    std::ofstream("data/launcher.dat", std::ios::binary) << "MZ launcher";
    // Capture has to begin before boot, and ends before the file checks so that failure messages
    // are printed normally.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(boot("window"));
    runUntilTitle();
    const std::string log = testing::internal::GetCapturedStdout();
    fs::remove("data/patcher.dat");
    fs::remove("data/launcher.dat");
    for (const char* written : {"zoreltest.exe", "velk.exe", "data/_patcher", "data/_launcher", "data/data.txt"}) {
        EXPECT_FALSE(fs::exists(written)) << written;
    }
    EXPECT_NE(log.find("data/patcher.dat is present"), std::string::npos) << log;
    EXPECT_NE(log.find("data/launcher.dat is present"), std::string::npos);
}

}  // namespace
