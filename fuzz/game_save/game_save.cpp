// A game save block as the loader meets it: written as the save chunk of a
// picture and loaded through the file, which runs the checks, the unit
// records and the restore of every kind. A refused block must leave the
// running game as it was; an accepted one, saved again and reloaded, must
// give the same block a second time.
#include <array>
#include <cstdlib>
#include <vector>

#include "tests/support/local_war_scene.h"
#include "engine/game_services.h"
#include "fuzz/support/fuzz.h"
#include "platform/file.h"
#include "tests/support/memory_saves.h"
#include "saves/save_game.h"
#include "saves/save_picture.h"
#include "shell/game_env.h"
#include "story/player.h"
#include "units/chara.h"
#include "units/war_scene.h"

namespace {

// A running game: one party member and a few variables set.
struct World {
    World() {
        gameEnv = &env;
        setWarScene(&scene);
        setPartyStock(&player);
        env.mode = GameMode::Story;
        env.vars[3] = 7;
        env.frameCount = 99;
        player.addMember(new CChara(1, 5, 2, 2, 0));
        talk.script = "running";
        music.track = 4;
    }
    ~World() {
        war.clearUnits();
        player.reset();
        setPartyStock(nullptr);
        setWarScene(nullptr);
        gameEnv = nullptr;
    }
    SaveParts parts() { return {&player, &talk, &intermission, &scenario, &war, &music, {}}; }

    // What a refused load must not change.
    bool sameAsAtStart() const {
        return env.mode == GameMode::Story && env.vars[3] == 7 && env.frameCount == 99 && player.party.size() == 1 &&
               player.party[0]->charaId == 1 && talk.script == "running" && music.track == 4 && war.list.empty();
    }

    GameEnv env;
    LocalWarScene scene;
    CPlayer player;
    MemoryTalk talk;
    MemoryIntermission intermission;
    MemoryScenario scenario;
    MemoryWar war;
    MemoryMusic music;
};

Zorel::Bytes savedBlock(GameSaves& saves) {
    GameSaveData block;
    Zorel::String reason;
    if (!saves.buildBlock("default", block, reason)) std::abort();
    block.bytes.resize(static_cast<size_t>(block.usedLength));
    return block.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 300000) return 0;
    Zorel::fuzz::enterScratch();
    platform::fs::MakeDirectory("save");
    platform::fs::MakeDirectory("save/default");
    Zorel::Bytes block(data, data + size);
    scrambleSaveBytes(block);
    if (!writeSaveFile("save/default/00.png", blankPng(16, 9), block)) return 0;

    World world;
    GameSaves saves(world.parts());
    if (!saves.loadGame("default", 0)) {
        if (!world.sameAsAtStart()) std::abort();
        return 0;
    }
    // An accepted block, saved and loaded once more, comes back the same.
    Zorel::Bytes first = savedBlock(saves);
    GameSaveData again(first);
    if (!validateGameSave(again, "default").empty()) std::abort();
    saves.applyBlock("default", again);
    if (savedBlock(saves) != first) std::abort();
    return 0;
}
