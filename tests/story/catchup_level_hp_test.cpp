// The intermission's catch-up levels raise the maxima of a party the
// intermission has just rested: HP and MP rise with them, so that every
// screen shows the figures the map will start the unit with.
#include "story/campaign_fixture.h"
#include "units/chara.h"

namespace {

using CatchUpHpTest = CampaignTest;

// S1_1's base level is 20.
TEST_F(CatchUpHpTest, LevelledMembersStayAtTheirMaxima) {
    party({0, 1});
    CChara& levelled = *player.party[0];
    CChara& untouched = *player.party[1];
    levelled.level = 4;
    untouched.level = 20;
    enterIntermission(2);
    ASSERT_EQ(levelled.hp, levelled.maxHp()) << "the intermission rests the party";
    const int restedHp = levelled.hp, restedMp = levelled.mp;
    const int untouchedHp = untouched.hp;
    idle(*intermission, 32);  // frame 63
    ASSERT_EQ(levelled.level, 20);
    ASSERT_GT(levelled.maxHp(), restedHp) << "the levels raise the maximum";
    EXPECT_EQ(levelled.hp, levelled.maxHp());
    EXPECT_EQ(levelled.mp, levelled.maxMp());
    EXPECT_GE(levelled.mp, restedMp);
    EXPECT_EQ(untouched.hp, untouchedHp);
    EXPECT_EQ(untouched.hp, untouched.maxHp());
}

}  // namespace
