#pragma once
// The game wired and started on a copy of the demo data in developer mode
// (its log on), headless, run to its title; its frame work ends at the test's
// end.
#include <gtest/gtest.h>

#include "game/startup.h"
#include "game/wiring.h"
#include "platform/kit.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"
#include "shell/game_env.h"
#include "shell/services.h"
#include "support/build_paths.h"
#include "support/demo_folder.h"

class StartedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        createGameEnv("window");
        ASSERT_TRUE(startUp(wiring.parts));
        for (int frame = 0; frame < 400 && gameEnv->mode == GameMode::Loading; ++frame) Zorel::runFrame();
        ASSERT_EQ(gameEnv->mode, GameMode::Title);
    }
    void TearDown() override {
        { CFrameWork teardown; }
        Zorel::inputState() = {};
    }

    const GameParts& parts() const { return wiring.parts; }

    testsupport::DemoFolder folder{testsupport::developerDemoDir()};
    GameWiring wiring;
};
