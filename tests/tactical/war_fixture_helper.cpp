/*
 * Builds a war scene wired to the fixture's recorders; the helpers then size its map and add
 * units, so SetUp must run first.
 */
#include "tactical/war_fixture.h"

void WarTest::SetUp() {
    StageTest::SetUp();
    auto recorder = std::make_unique<RecordingFight>();
    // Taken before the move below leaves recorder null; the pointer does not own the fight.
    fight = recorder.get();
    war = testsupport::installWar(std::make_unique<CWar>(std::move(recorder)));
    fight->war = war.get();
    WarServiceSet services;
    services.talk = &talk;
    services.party = &campaign;
    services.campaign = &campaign;
    services.options = &screens;
    services.title = &screens;
    services.saves = &saves;
    services.music = &music;
    war->setServices(services);
}

void WarTest::TearDown() {
    // The war goes first, while the party members its unit list may point to still exist.
    war.reset();
    party.clear();
    StageTest::TearDown();
}

void WarTest::openStage(int width, int height) {
    CMap& grid = war->grid();
    grid.clearCells();
    grid.width = width;
    grid.height = height;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) grid.tileIds[cellIndex(x, y)] = 1;
}

CChara* WarTest::addUnit(int charaId, int x, int y, int side) {
    auto* unit = new CChara(charaId, 0, x, y, side);
    war->units.push_back(unit);
    return unit;
}

CChara* WarTest::addMember(int charaId, int x, int y, bool listed) {
    party.push_back(std::make_unique<CChara>(charaId, 0, x, y, 0));
    // Stays valid as party grows, since reallocation moves the unique_ptrs and not the units.
    CChara* member = party.back().get();
    campaign.members.push_back(member);
    if (listed) war->units.push_back(member);
    return member;
}
