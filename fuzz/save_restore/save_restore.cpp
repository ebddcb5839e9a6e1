// A game save block loaded into the real scenes: written as the save chunk
// of a picture and loaded through the file into a real party, the real talk
// scene and a real war map, then the restored scene runs for a few hundred
// frames with clicks and Ctrl, drawn now and then. A refused block leaves
// the party and the map as they were; an accepted talk resumes at a line of
// its script. Nothing that a save holds may make the restored game read
// outside its tables, use a freed unit, overflow or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/game_services.h"
#include "fuzz/support/fuzz.h"
#include "fuzz/support/map_world.h"
#include "platform/file.h"
#include "saves/save_game.h"
#include "saves/save_picture.h"
#include "saves/talk_state.h"
#include "saves/war_state.h"
#include "shell/game_env.h"
#include "story/player.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "tests/support/memory_saves.h"
#include "tests/support/talk_fakes.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/party_stock.h"

namespace {

constexpr int framesPerInput = 200;

// The script every talk save falls back on, and one a save may name.
constexpr char fallbackScript[] = "one\r\n\r\n*a\r\ntwo\r\n＠ジャンプ、*a\r\n\r\nthree\r\n";
constexpr char namedScript[] = "＠背景、../../secret\r\nfirst\r\n\r\nsecond\r\n\r\n";

class MapShell final : public testsupport::QuietTalkShell {
public:
    bool warCameraMoving() override { return false; }
    void clearWarTargets() override {
        if (war) war->clearTargets();
    }
    CWar* war = nullptr;
};

// The running game: two members on a map, a talk of its own.
struct World : Zorel::fuzz::MapWorld {
    World(CPlayer& player, CTalk& talk) : MapWorld(player), talkState(talk) {
        warState = std::make_unique<WarSaveState>(*war);
        talkOverMap.talk = &talk;
        for (int id : {0, 1}) player.addMember(new CChara(id, 5, 16 + id, 20, 0));
        for (CChara* member : player.party) war->units.push_back(member);
    }
    SaveParts parts(CPlayer& player) {
        return {&player, &talkState, &intermission, &scenario, warState.get(), &music, {}};
    }

    TalkSaveState talkState;
    MemoryIntermission intermission;
    MemoryScenario scenario;
    MemoryMusic music;
    std::unique_ptr<WarSaveState> warState;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Zorel::fuzz::startHeadlessKit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 300000) return 0;
    static Zorel::LocalGameServices game;
    static GameEnv env;
    static CPlayer player;
    static MapShell shell;
    static testsupport::QuietTalkCampaign campaign;
    static testsupport::QuietTalkExtras extras;
    static testsupport::QuietTalkFight fight;
    static CTalk* talk = nullptr;
    Zorel::setGameServices(&game);
    gameEnv = &env;
    game.vars.fill(0);
    game.inputRecords = {};
    env.mode = GameMode::Title;
    env.vars.fill(0);
    setPartyStock(&player);
    player.reset();

    Zorel::fuzz::enterScratch();
    platform::fs::MakeDirectory("save");
    platform::fs::MakeDirectory("save/default");
    std::filesystem::create_directories("data/scenario");
    Zorel::fuzz::writeFile("data/scenario/s1_1before.txt", fallbackScript);
    Zorel::fuzz::writeFile("data/scenario/talk.txt", namedScript);
    Zorel::fuzz::writeFile("secret.png", "outside the data folder");
    Zorel::Bytes block(data, data + size);
    scrambleSaveBytes(block);
    if (!writeSaveFile("save/default/00.png", blankPng(16, 9), block)) return 0;

    if (!talk) talk = new CTalk({campaign, extras, fight, shell}, player);
    {
        World world(player, *talk);
        shell.war = world.war.get();
        GameSaves saves(world.parts(player));
        const std::vector<CChara*> partyBefore = player.party;
        const std::vector<CChara*> mapBefore = world.war->units;
        if (!saves.loadGame("default", 0)) {
            if (player.party != partyBefore || world.war->units != mapBefore || talk->active) std::abort();
        } else {
            if (talk->active && (talk->currentLine < 0 || talk->currentLine > static_cast<int>(talk->lines.size())))
                std::abort();
            auto& in = game.inputRecords;
            for (int frame = 0; frame < framesPerInput; ++frame) {
                in.prevMouseButtons = in.mouseButtons;
                in.prevKeyState = in.keyState;
                in.mouseButtons = {};
                in.keyState = {};
                in.mouseButtons[0] = frame % 2 == 0;
                in.keyState[29] = frame % 5 < 2;
                if (talk->active) talk->update();
                world.war->update();
                if (frame % 50 == 0) {
                    world.war->draw();
                    if (talk->active) talk->draw();
                }
            }
        }
        talk->clearCharacters();
        shell.war = nullptr;
        world.war->clearUnits();
        player.reset();
    }
    setPartyStock(nullptr);
    gameEnv = nullptr;
    return 0;
}
