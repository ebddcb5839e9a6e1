// A talk script as the talk scene plays it: the bytes are the script, which
// is loaded and run for a few hundred frames with clicks, Ctrl, the choice
// bars and the backlog, drawn now and then. It must end cleanly whatever the
// script holds: no hang, no read or write outside the game's tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "database/database.h"
#include "engine/game_services.h"
#include "engine/log.h"
#include "fuzz/support/fuzz.h"
#include "platform/kit.h"
#include "story/talk.h"

namespace {

constexpr char cutinTable[] =
    "no,base,emo,emoyhosei,name,id,nameno,talky\n"
    "0,a_base,a_emo,12,A,Sayuri,0,40\n"
    "1,b_base,b_emo,8,B,Hyakka,1,36\n";

constexpr int framesPerInput = 300;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::PlatformOptions options;
    options.headless = true;
    options.syncLoads = true;
    options.pace60 = false;
    options.audio = platform::AudioBackend::Null;
    platform::ConfigurePlatform(options);
    platform::InitializeKit();
    Zorel::logEnabled = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Zorel::LocalGameServices game;
    Zorel::setGameServices(&game);
    game.vars.fill(0);
    game.settings.clear();
    game.inputRecords = {};

    Zorel::fuzz::enterScratch();
    std::filesystem::create_directories("data/db");
    std::filesystem::create_directories("data/scenario");
    Zorel::fuzz::writeFile("data/db/cutin.csv", cutinTable);
    Zorel::fuzz::writeFile("data/scenario/fuzz.txt", data, size);
    gameDatabase.cutin.load("data/db/cutin.csv");

    static CTalk* talk = new CTalk();
    talk->start("fuzz", size > 0 && data[0] == '*' ? "*a" : "");
    auto& in = game.inputRecords;
    for (int frame = 0; frame < framesPerInput && talk->active; ++frame) {
        in.prevMouseButtons = in.mouseButtons;
        in.prevKeyState = in.keyState;
        in.mouseButtons = {};
        in.keyState = {};
        in.mouseWheel = 0;
        in.mouseX = 640;
        in.mouseY = frame % 4 == 0 ? 238 : 298;  // the bars of two choices
        in.mouseButtons[0] = frame % 2 == 0;
        in.keyState[29] = frame % 7 < 3;
        if (frame % 50 == 25) in.mouseWheel = 1;
        if (frame % 50 == 30) in.mouseButtons[1] = true;
        talk->update();
        if (frame % 64 == 0) talk->draw();
    }
    talk->clearCharacters();
    return 0;
}
