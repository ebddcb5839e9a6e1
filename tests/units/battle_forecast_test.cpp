// The battle forecast panel: which panel, which numbers, and when nothing
// is drawn.
#include <gtest/gtest.h>

#include "database/name_tables.h"
#include "database/skills.h"
#include "support/text_recorder.h"
#include "units/chara.h"
#include "units/unit_codes.h"
#include "units/unit_draw_fixture.h"

namespace {

using platform::testing::DrawLog;
using platform::testing::DrawRecord;

// Drives drawBattleForecast with two adjacent level 10 units of opposite sides and reads the
// result back from the draw log and the text recorder. A true first argument puts the panel at x
// 0, false at x 680; with 360 as the last argument its top edge is at 344.
class ForecastTest : public UnitDrawTest {
protected:
    // The forecast panels drawn, as indexes into the forecast pictures with
    // their top-left corner.
    struct Panel {
        int index;
        double x, y;
        bool operator==(const Panel&) const = default;
    };
    // Matches are collected in draw order and draws of other pictures are skipped, so a test can
    // compare the whole vector and also catch an extra panel.
    static std::vector<Panel> panels() {
        std::vector<Panel> found;
        for (const DrawRecord& r : DrawLog())
            for (int i = 0; i < 4; ++i)
                if (r.image == CChara::forecastImages[static_cast<size_t>(i)].getHandle())
                    found.push_back({i, r.args[0], r.args[1]});
        return found;
    }

    testsupport::TextRecorder texts{{"warBattleLargeNum", "warBattleSkill", "warBattleSkillSmall"}};
    CChara attacker{0, 10, 4, 4, 0};
    CChara enemy{1, 10, 5, 4, 1};
};

TEST_F(ForecastTest, CoupleAttacksDrawNothing) {
    for (int skill : {1002, 1010, 1020}) {
        EXPECT_EQ(attacker.drawBattleForecast(true, skill, &enemy, nullptr, false, 360), 0) << skill;
        EXPECT_TRUE(DrawLog().empty()) << skill;
    }
    EXPECT_TRUE(texts.texts().empty());
}

TEST_F(ForecastTest, WeaponAttackShowsItsDamageAndTheSecondHit) {
    int expected = attacker.calcDamage(-1, enemy, {.initiator = true});
    EXPECT_EQ(attacker.drawBattleForecast(true, -1, &enemy, nullptr, false, 360), expected);
    EXPECT_EQ(panels(), (std::vector<Panel>{{0, 0, 344}}));
    EXPECT_NE(texts.find(std::to_string(expected)), nullptr);
    EXPECT_EQ(texts.find("*1"), nullptr) << "one hit shows no count";

    // Set only after the single-hit check. Both logs keep growing until cleared, so they are
    // emptied before the second draw.
    attacker.abilityTotals[static_cast<size_t>(abilityIds["DoubleAttack"])] = 1;
    texts.clear();
    platform::testing::ClearDrawLog();
    attacker.drawBattleForecast(false, -1, &enemy, nullptr, false, 360);
    EXPECT_EQ(panels(), (std::vector<Panel>{{1, 680, 344}}));
    EXPECT_NE(texts.find("*2"), nullptr);
}

TEST_F(ForecastTest, HealUsesTheLeftPanelPictureOnEitherSide) {
    const int heal = 4;  // a Heal skill of the fixture
    ASSERT_EQ(getSkillType(heal), skillKindIds["Heal"]);
    // The side changes before healAmount is asked, so the expected amount and the panel are worked
    // out from the same target.
    enemy.side = 0;
    int amount = attacker.healAmount(heal, enemy);
    EXPECT_EQ(attacker.drawBattleForecast(false, heal, &enemy, nullptr, false, 360), amount);
    EXPECT_EQ(panels(), (std::vector<Panel>{{0, 680, 344}}));
    EXPECT_NE(texts.find(std::to_string(amount)), nullptr);

    platform::testing::ClearDrawLog();
    EXPECT_EQ(attacker.drawBattleForecast(true, heal, nullptr, nullptr, false, 360), 0) << "no target, no forecast";
    EXPECT_TRUE(DrawLog().empty());
}

TEST_F(ForecastTest, FullEmotionPulsesTheNumberUnlessTheTargetRefusesCriticals) {
    // Emotion 100 is where isCritical starts to hold. The pulse is read from the text's param:
    // frame 10 gives 10 x 4 = 40, while a steady number has 255.
    attacker.emotion = 100;
    attacker.frameCounter = 10;
    attacker.drawBattleForecast(true, -1, &enemy, nullptr, false, 360);
    ASSERT_FALSE(texts.texts().empty());
    EXPECT_EQ(texts.texts()[0].param, 40) << "frame counter x 4";

    enemy.abilityTotals[static_cast<size_t>(abilityIds["NoRevCri"])] = 1;
    texts.clear();
    int damage = attacker.drawBattleForecast(true, -1, &enemy, nullptr, false, 360);
    EXPECT_EQ(damage, attacker.calcDamage(-1, enemy, {.initiator = true}));
    EXPECT_EQ(texts.texts()[0].param, 255);
}

// The partner's panel is picture 2, drawn 8 to the left of the main one and 74 below it (344 + 74
// = 418). Its number is the partner's own damage with skill 1000, written with a plus sign.
TEST_F(ForecastTest, PartnerAddsItsLinkAttackPanel) {
    CChara partner(2, 10, 4, 5, 0);
    attacker.drawBattleForecast(true, -1, &enemy, &partner, false, 360);
    EXPECT_EQ(panels(), (std::vector<Panel>{{0, 0, 344}, {2, -8, 418}}));
    int link = partner.calcDamage(1000, enemy, {.initiator = true});
    EXPECT_NE(texts.find("+" + std::to_string(link)), nullptr);
}

}  // namespace
