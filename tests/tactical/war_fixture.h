#pragma once
// A war scene on the tactical test data: the stage fixture's tables, a
// CWar built with recording fakes for its fight scene, talk, campaign, saves
// and music, and helpers that put units on the map. Party units made by the
// test belong to the fixture and outlive the scene, as in the game.
#include <memory>
#include <vector>

#include "support/installed_war.h"
#include "tactical/map.h"
#include "tactical/stage_fixture.h"
#include "tactical/war.h"
#include "tactical/war_fakes.h"
#include "units/chara.h"

class WarTest : public StageTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An open stage of the given size: terrain 1 (step cost 1) everywhere.
    void openStage(int width, int height);
    // A unit of the stage on the list; the scene deletes it.
    CChara* addUnit(int charaId, int x, int y, int side);
    // A party member (side 0), owned by the fixture; on the list when asked.
    CChara* addMember(int charaId, int x, int y, bool listed = true);

    RecordingFight* fight = nullptr;
    RecordingTalk talk;
    RecordingCampaign campaign;
    RecordingSaves saves;
    RecordingMusic music;
    RecordingScreens screens;
    testsupport::InstalledWar war;
    std::vector<std::unique_ptr<CChara>> party;
};
