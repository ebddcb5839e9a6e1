// The one word of the command line, as the program starts the game with it
// on the demo data: "window", "fullscreen" and "steam" each start the game up
// to its title, "steam" also marking the player as the store's user; any
// other word (compared whole and case-sensitively) is refused before
// anything is built.
#include <gtest/gtest.h>

#include <string>

#include "game/startup.h"
#include "game/wiring.h"
#include "platform/kit.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"
#include "shell/game_env.h"
#include "shell/services.h"
#include "support/build_paths.h"
#include "support/demo_folder.h"

namespace {

struct Start {
    const char* word;
    bool started;
    bool steam;
    const char* userName;
};

TEST(CommandLineRun, EachWordStartsTheGameAsItSaysOrIsRefused) {
    const Start starts[] = {
        {"window", true, false, ""},         // a window, as a player starts it
        {"fullscreen", true, false, ""},     // the whole screen
        {"steam", true, true, "SteamUser"},  // the store's start
        {"Window", false, false, ""},        // compared case-sensitively
        {"steam ", false, false, ""},        // and whole
        {"", false, false, ""},              // no word at all
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(std::string("\"") + start.word + "\"");
        testsupport::DemoFolder folder{testsupport::demoDir()};
        GameWiring wiring;
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        createGameEnv(start.word);
        EXPECT_EQ(startUp(wiring.parts), start.started);
        if (start.started) {
            for (int frame = 0; frame < 400 && gameEnv->mode == GameMode::Loading; ++frame) Zorel::runFrame();
            EXPECT_EQ(gameEnv->mode, GameMode::Title);
        } else {
            EXPECT_EQ(gameEnv->game, nullptr) << "nothing is built for a refused word";
        }
        EXPECT_EQ(gameEnv->steam, start.steam);
        EXPECT_EQ(std::string(gameEnv->userName.c_str()), start.userName);
        { CFrameWork teardown; }
        Zorel::inputState() = {};
    }
}

}  // namespace
