#pragma once
// The saves' test bench: the database, units and story fixture tables (with
// a chara.csv that also knows character 255) in a private working folder
// with the save folders, a fresh environment and party per test, and fakes
// of the talk scene, the intermission, the scenario, the war map and the
// music that hold their state in plain fields (support/memory_saves.h).
#include <gtest/gtest.h>

#include "support/local_war_scene.h"
#include "engine/game_services.h"
#include "saves/save_game.h"
#include "shell/game_env.h"
#include "story/player.h"
#include "support/memory_saves.h"
#include "units/chara.h"
#include "units/war_scene.h"

class SaveTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A unit of the character at the cell, for the party (side 0) or the map.
    static CChara* unit(int charaId, int x, int y, int side);
    // Joins the party (which owns it).
    CChara* member(int charaId, int x = 1, int y = 1);
    // On the war list (the fake war owns it when it is not the party's).
    CChara* onMap(CChara* unit);
    SaveParts parts();
    // The saved block of the live state, unscrambled.
    GameSaveData blockOf(const Zorel::String& folder);

    Zorel::LocalGameServices services;
    LocalWarScene scene;
    GameEnv env;
    CPlayer player;
    MemoryTalk talk;
    MemoryIntermission intermission;
    MemoryScenario scenario;
    MemoryWar war;
    MemoryMusic music;
    GameSaves saves{parts()};
};

// The bytes of a file; empty when it is missing.
Zorel::Bytes fileBytes(const char* path);
void writeBytes(const char* path, const Zorel::Bytes& bytes);
