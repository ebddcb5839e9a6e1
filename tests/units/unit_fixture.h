#pragma once
// The units' test data: the database fixture tables with the tables of
// tests/data/units/db laid over them, converted to Shift-JIS into a private
// working folder and loaded the way the game loads them at start-up (tables,
// state and item catalogues, chara data table). Each test gets a fresh local
// war scene and party installed before anything of the test is made.
#include <gtest/gtest.h>

#include <memory>

#include "support/installed_scene.h"
#include "support/local_party.h"
#include "support/local_war_scene.h"
#include "units/party_stock.h"
#include "units/war_scene.h"

namespace UnitFixture {

// Loads everything once per program.
void loadGameData();

}  // namespace UnitFixture

class UnitTest : public testing::Test {
protected:
    void SetUp() override;

    LocalWarScene scene;
    LocalPartyStock party;

private:
    testsupport::ScopedWarScene installedScene{scene};
    testsupport::ScopedPartyStock installedParty{party};
};
