#pragma once
// The battle tests' data: the database and unit fixture tables with the
// tables of tests/data/battle/db laid over them, converted to Shift-JIS into a
// private working folder and loaded as start-up loads them, the skill records
// built from them. Each test gets a fresh local war scene and party.
#include <gtest/gtest.h>

#include "support/local_party.h"
#include "support/local_war_scene.h"
#include "units/party_stock.h"
#include "units/war_scene.h"

namespace BattleFixture {

// Loads everything once per program.
void loadGameData();

// Error lines logged while `action` runs.
template <class Action>
std::string loggedBy(Action action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

}  // namespace BattleFixture

class BattleTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    LocalWarScene scene;
    LocalPartyStock party;
};
