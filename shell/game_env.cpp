/*
 * Defines the global environment pointer and starts every system flag as false.
 */
#include "shell/game_env.h"

GameEnv* gameEnv = nullptr;

GameEnv::GameEnv() {
    for (size_t i = 0; i < systemFlags.size(); ++i) {
        systemFlags[i].assign(Zorel::systemFlagSizes[i], false);
    }
}

GameEnv::~GameEnv() = default;
