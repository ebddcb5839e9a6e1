#include "tactical/war_fixture.h"
#include "units/chara_data.h"

namespace {

// In scenario 35 music 27 starts fast and speeds up as character 84 falls
// below 60 % of its HP; the last such unit listed sets the rate.
TEST_F(WarTest, TheBossMusicFollowsTheWeakenedBoss) {
    const Zorel::MusicSpeedRule& tempo = war->tempoRule();
    campaign.scenario = 35;
    EXPECT_EQ(tempo.startRate(27), 52920);
    EXPECT_EQ(tempo.startRate(26), Zorel::MusicSpeedRule::keepRate);
    getCharaData(84) = getCharaData(100);  // the boss: a copy of a fixture character
    CChara* boss = addUnit(84, 1, 1, 1);
    CChara* other = addUnit(100, 2, 1, 1);
    boss->hp = boss->maxHp() * 60 / 100;
    EXPECT_EQ(tempo.frameRate(27), Zorel::MusicSpeedRule::keepRate) << "at 60 % nothing changes";
    boss->hp = boss->maxHp() * 30 / 100;
    other->hp = 0;
    const int percent = boss->hp * 100 / boss->maxHp();
    EXPECT_EQ(tempo.frameRate(27), static_cast<int>((100 - percent) * 22050 / 100.0 + 44100.0));
    boss->hp = 0;
    EXPECT_EQ(tempo.frameRate(27), 66150);
    EXPECT_EQ(tempo.frameRate(26), Zorel::MusicSpeedRule::keepRate);

    campaign.scenario = 34;
    EXPECT_EQ(tempo.startRate(27), Zorel::MusicSpeedRule::normalRate);
    EXPECT_EQ(tempo.frameRate(27), Zorel::MusicSpeedRule::keepRate);
    getCharaData(84) = CharaData();
}

}  // namespace
