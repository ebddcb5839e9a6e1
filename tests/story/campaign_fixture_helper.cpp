/*
 * Builds the campaign fixture and its input helpers. SetUp starts the kit on top of the party
 * fixture, then makes a scenario and an intermission over the same fakes, so a test can drive
 * either and read what was recorded. Input is set frame by frame: mouse() writes one frame's
 * state, and idle() steps an object with no button held.
 */
#include "platform/kit.h"
#include "story/campaign_fixture.h"
#include "units/chara.h"

void FakeWar::loadMap(int id, const std::vector<CChara*>& units) {
    ++loads;
    mapId = id;
    unitIds.clear();
    for (const CChara* unit : units) unitIds.push_back(unit->charaId);
}

void CampaignTest::SetUp() {
    PartyTest::SetUp();
    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
    ASSERT_EQ(platform::InitializeKit(), 0);
    scenario = std::make_unique<CScenario>(player, links());
    intermission = std::make_unique<CIntermission>(*scenario, player, links());
}

void CampaignTest::TearDown() {
    // The intermission was built on the scenario, so it is destroyed first.
    intermission.reset();
    scenario.reset();
    platform::ShutdownKit();
    PartyTest::TearDown();
}

CampaignLinks CampaignTest::links() { return {talk, saves, war, shell}; }

void CampaignTest::mouse(int x, int y, int button) {
    Zorel::InputRecords& in = services.inputRecords;
    in.prevMouseButtons = in.mouseButtons;
    in.mouseButtons = {};
    if (button >= 0) {
        // Clearing the previous state makes this a fresh press even if the last call pressed the
        // same button.
        in.prevMouseButtons[static_cast<size_t>(button)] = false;
        in.mouseButtons[static_cast<size_t>(button)] = true;
    }
    in.mouseX = x;
    in.mouseY = y;
}

void CampaignTest::idle(CObject<GameEnv>& object, int frames) {
    for (int i = 0; i < frames; ++i) {
        mouse(services.inputRecords.mouseX, services.inputRecords.mouseY, -1);
        object.update();
    }
}

void CampaignTest::party(std::initializer_list<int> ids) {
    for (int id : ids) player.addMember(unit(id));
}

void CampaignTest::enterIntermission(int scenarioNumber) {
    scenario->scenario = scenarioNumber;
    intermission->enter(scenario->getImback(), scenario->getMax(), scenario->getForce(), scenario->getNg(),
                        scenario->getShop(), false);
    // Runs the callbacks queued so far, whatever their delay.
    shell.runTimed();
    mouse(0, 0, -1);
    idle(*intermission, 32);
}
