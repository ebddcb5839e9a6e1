// A stage's talk file as the war map reads its event headers: the bytes are
// the file, every header is parsed, then every trigger fires over a few
// turns. Every kept event must name a game variable or none, and a trigger
// starts at most one scene.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "database/database.h"
#include "engine/game_services.h"
#include "engine/log.h"
#include "fuzz/support/fuzz.h"
#include "tactical/war.h"
#include "tests/support/quiet_war.h"

namespace {

constexpr char mapTable[] =
    "no,name\n"
    "0,stage\n";

class CountingTalk : public testsupport::QuietTalk {
public:
    void start(const Zorel::String&, const Zorel::String&) override { ++starts; }
    int starts = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CountingTalk talk;
    static testsupport::QuietWar services;
    static CWar* war = [] {
        Zorel::logSettings().enabled = false;
        services.talk = &talk;
        return services.build().release();
    }();
    static Zorel::LocalGameServices game;
    Zorel::setGameServices(&game);
    game.vars.fill(0);

    Zorel::fuzz::enterScratch();
    std::filesystem::create_directories("data/db");
    std::filesystem::create_directories("data/scenario");
    Zorel::fuzz::writeFile("data/db/map.csv", mapTable);
    Zorel::fuzz::writeFile("data/scenario/stage.txt", data, size);
    gameDatabase().map.load("data/db/map.csv");

    war->mapId = 0;
    war->parseMapEvents(0);
    for (const MapEvent& event : war->mapEvents)
        if (event.switchVar < -1 || event.switchVar >= Zorel::gameVarCount) std::abort();
    for (int turn = 0; turn < 4; ++turn) {
        war->turn = turn;
        for (int type = 0; type < 8; ++type) {
            talk.starts = 0;
            war->fireMapEvent(type, "boss", -1, "", turn, turn);
            if (talk.starts > 1) std::abort();
        }
    }
    return 0;
}
