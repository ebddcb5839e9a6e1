#pragma once
// The party's test data: the database fixture tables with the units' and the
// story's tables laid over them, converted to Shift-JIS into a private
// working folder and loaded the way the game loads them at start-up. Each
// test gets a fresh party installed, a recording toast sink, a clock it can
// set, its own game services and a local war scene.
#include <gtest/gtest.h>

#include <vector>

#include "support/local_war_scene.h"
#include "engine/date.h"
#include "engine/game_services.h"
#include "story/player.h"
#include "units/war_scene.h"

struct RecordedToast {
    Zorel::String text;
    int kind = 0;
    bool operator==(const RecordedToast&) const = default;
};

// The item ids of a bag or a list, in order.
std::vector<int> idsOf(const std::vector<ItemObject>& items);

class PartyTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static ItemObject item(const char* name);
    // A unit of the character, made for the party.
    static CChara* unit(int charaId);

    Zorel::LocalGameServices services;
    LocalWarScene scene;
    CPlayer player;
    std::vector<RecordedToast> toasts;
    Zorel::Date now;
};
