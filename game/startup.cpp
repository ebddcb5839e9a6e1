/*
 * Brings the program from its command line to the loading screen. startUp() sets up the window,
 * then the archives, the configuration, the database and the engine, and last builds the top-level
 * game and its loading scene. The steps share gameEnv, which must exist beforehand, and their
 * order matters: readConfiguration() fills in the developer flag and the screen size that
 * prepareConsole() and createScreen() use.
 */
#include "game/startup.h"

#include "archive/layer.h"
#include "database/database.h"
#include "database/text_table.h"
#include "engine/file.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/system_report.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/window.h"
#include "script/host.h"
#include "script/values/base.h"
#include "game/game.h"
#include "shell/game_env.h"
#include "shell/services.h"
#include "game/loading.h"

namespace {

// The settings, game variables, flags and input of the environment, as the
// libraries ask for them; the teardown of the environment takes them out.
Zorel::ShellServices shellServices;

// An absent value becomes an empty string. The text is copied by its length, so the result does
// not depend on the local buffer.
Zorel::String textOf(const PSL::variable& value) {
    PSL::variable::string out;
    value.value()->toString(out);
    return out.absent() ? Zorel::String() : Zorel::String(std::string(out.data(), out.length()));
}

// Runs after the file layer and archive use are switched on, so the script can be read through
// them.
void readConfiguration() {
    Zorel::psl host;
    host.load("data/psl/zorel.psl");
    gameEnv->windowTitle = textOf(host.get("title"));
    gameEnv->patcherName = textOf(host.get("code"));
    gameEnv->version = host.get("ver").value()->toInt();
    gameEnv->dev = host.get("dev").value()->toBool();
    gameEnv->screenWidth = host.get("width").value()->toInt();
    gameEnv->screenHeight = host.get("height").value()->toInt();
    Zorel::loaderOptions().debugLoader = host.get("debugLoader").value()->toBool();
}

// In developer mode the log is on, the title is marked and the console opens;
// scripts may then read its input.
void prepareConsole() {
    if (gameEnv->dev) {
        platform::SetDirectInputEnabled(0);
        Zorel::logSettings().enabled = true;
        gameEnv->console = new Zorel::Debug;
        Zorel::psl::standardInput = true;
    } else {
        Zorel::logSettings().enabled = false;
    }
    applyWindowTitle();
}

// Asynchronous loading is off while the screen is made, so that its handle is ready when it
// becomes the draw target. The loader's flag and the platform's setting change together and must
// agree.
void createScreen() {
    Zorel::loaderOptions().asyncLoadMirror = false;
    platform::SetAsyncLoading(0);
    gameEnv->screen = Zorel::Sprite(gameEnv->screenWidth, gameEnv->screenHeight, false);
    Zorel::loaderOptions().asyncLoadMirror = true;
    platform::SetAsyncLoading(1);
    platform::SelectDrawTarget(gameEnv->screen.getHandle());
}

}  // namespace

void applyWindowTitle() {
    const Zorel::String title = gameEnv->dev ? gameEnv->windowTitle + " [Test]" : gameEnv->windowTitle;
    platform::SetWindowTitle(title.c_str());
}

// An empty line, other capitals or an extra space all end in Refused: "Window" does not match
// "window".
CommandLineWord readCommandLineWord(const Zorel::String& commandLine) {
    if (commandLine == "fullscreen") return CommandLineWord::Fullscreen;
    if (commandLine == "window") return CommandLineWord::Window;
    if (commandLine == "steam") return CommandLineWord::Steam;
    return CommandLineWord::Refused;
}

bool startUp(const GameParts& parts) {
    Zorel::setGameServices(&shellServices);
    platform::SetDirectInputEnabled(0);
    platform::SetLogFileOutput(0);
    platform::ChangeWindowMode(1);
    platform::SetWindowStylePreset(9);
    gameEnv->steam = false;
    switch (readCommandLineWord(gameEnv->commandLine)) {
    case CommandLineWord::Fullscreen:
        platform::ChangeWindowMode(0);
        break;
    // Nothing to do, since window mode was already chosen above.
    case CommandLineWord::Window:
        break;
    case CommandLineWord::Steam:
        gameEnv->steam = true;
        break;
    case CommandLineWord::Refused:
        // Leaves before any file is read; gameEnv->game and the mode are not touched.
        return false;
    }
    // The archive key comes from the environment or zorel.cfg, never from here.
    archive::datInstallFileLayer();
    platform::SetUseArchives(1);
    platform::SetArchiveFileExtension("dat");
    readConfiguration();
    gameDatabase().load("");
    // Takes its rows from the database, so it must follow the load.
    loadTextTable(gameDatabase().text);
    prepareConsole();
    platform::SetWindowIconResource(101);
    platform::SetScreenMode(1280, 720, 32, 60);
    platform::SetWindowResizable(1, 0);
    platform::SetPremultipliedAlphaLoad(1);
    Zorel::initEngine();
    Zorel::loadCommonScripts();
    // The loading scene needs the game object now, but gameEnv->game is set only at the end, once
    // the rest is ready.
    auto* game = new CGame(parts);
    gameEnv->loading = new CLoading(*game);
    Zorel::String("コマンドライン: %s", gameEnv->commandLine.c_str()).logInfo();
    createScreen();
    platform::SetSamplingFilter(1);
    platform::SetCursorVisible(1);
    Zorel::psl::bindHook = parts.effects->scriptNatives();
    platform::SetColorKeyEnabled(0);
    gameEnv->fps = 60;
    gameEnv->frameCount = 0;
    gameEnv->quit = false;
    gameEnv->game = game;
    gameEnv->mode = GameMode::Loading;
    return true;
}
