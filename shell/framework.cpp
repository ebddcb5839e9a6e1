#include "shell/framework.h"

#include "engine/font.h"
#include "engine/game_services.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/text_style.h"
#include "platform/kit.h"
#include "script/host.h"
#include "shell/game_env.h"

void createGameEnv(const Zorel::String& commandLine) {
    gameEnv = new GameEnv;
    gameEnv->commandLine = commandLine;
}

CFrameWork::~CFrameWork() {
    if (gameEnv) {
        delete gameEnv->game;
        gameEnv->game = nullptr;
        // The console opened at start-up goes with the game even when
        // developer mode was switched off while playing.
        if (gameEnv->console) {
            delete gameEnv->console;
            gameEnv->console = nullptr;
            Zorel::psl::standardInput = false;
        }
        delete gameEnv->loading;
        gameEnv->loading = nullptr;
        Zorel::setGameServices(nullptr);
        delete gameEnv;
        gameEnv = nullptr;
    }
    Zorel::psl::destroyCache();
    // The fonts and the text pictures hold pictures of the kit that ends
    // here: a kit started later gets its fonts registered anew.
    fontRegistry().fonts.clear();
    textStyles().table.clear();
    clearTextCache();
    platform::ShutdownKit();
}
