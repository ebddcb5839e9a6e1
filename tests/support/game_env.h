#pragma once
// The environment as the program makes it before start-up, with the shell's
// game services installed over it as start-up installs them: for fixtures
// that drive the shell's screens without starting the game. The teardown of
// the environment (CFrameWork) takes the services out again.
#include "engine/game_services.h"
#include "shell/framework.h"
#include "shell/services.h"

namespace testsupport {

inline void createGameEnvWithServices(const char* commandLine) {
    static Zorel::ShellServices services;
    createGameEnv(commandLine);
    Zorel::setGameServices(&services);
}

}  // namespace testsupport
