// Drawing the fight and its overlay, checked through the kit's draw log.
#include <gtest/gtest.h>

#include "fight_fixture.h"

namespace {

namespace pt = platform::testing;

class FightDrawTest : public FightTest {
protected:
    std::vector<pt::DrawRecord> logged(bool overlay) {
        pt::ClearDrawLog();
        pt::EnableDrawLog(true);
        if (overlay)
            battle->drawOverlay();
        else
            battle->draw();
        pt::EnableDrawLog(false);
        return pt::DrawLog();
    }
    static std::vector<pt::DrawRecord> of(const std::vector<pt::DrawRecord>& log, const Zorel::Sprite& image) {
        std::vector<pt::DrawRecord> out;
        for (const pt::DrawRecord& r : log)
            if (r.image == image.getHandle()) out.push_back(r);
        return out;
    }
    void fight() {
        a = &unit(0, 5, 5, 0);
        t = &unit(1, 6, 5, 1);
        FightSupport none;
        battle->start(a, {t}, &none, -1, false, -1, true);
    }
    CChara* a = nullptr;
    CChara* t = nullptr;
};

TEST_F(FightDrawTest, NothingIsDrawnBeforeTheFirstFrame) {
    fight();
    battle->sequenceFrames = 0;
    EXPECT_TRUE(logged(false).empty());
    EXPECT_TRUE(logged(true).empty());
}

TEST_F(FightDrawTest, TheBackdropPansFromZeroToMinus640WithItsCopy1276Apart) {
    fight();
    battle->backgroundBase = Zorel::Sprite(16, 16, true);
    battle->sequenceFrames = 1;
    struct Case {
        int total;
        double first;
        double second;
    };
    for (Case c : {Case{0, 0, 1276}, Case{60, -640, 636}, Case{200, -640, 636}}) {
        battle->totalFrames = c.total;
        std::vector<pt::DrawRecord> draws = of(logged(false), battle->backgroundBase);
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_DOUBLE_EQ(draws[0].args[0], c.first) << c.total;
        EXPECT_DOUBLE_EQ(draws[1].args[0], c.second) << c.total;
        EXPECT_EQ(draws[0].target, battle->stage.getHandle()) << "composed off screen";
    }
}

TEST_F(FightDrawTest, OnlyHorizonsOneToThreeDraw) {
    fight();
    battle->sequenceFrames = 1;
    for (auto& h : battle->horizons) h = Zorel::Sprite(8, 8, true);
    for (int value : {0, 1, 2, 3, 4, 420, -1}) {
        war.horizonValue = value;
        std::vector<pt::DrawRecord> log = logged(false);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(of(log, battle->horizons[static_cast<size_t>(i)]).size(), value == i + 1 ? 1u : 0u) << value;
    }
}

TEST_F(FightDrawTest, TheSkillPlateStandsAt182OrAt62InQuickDisplay) {
    fight();
    battle->skillBanner = Zorel::Sprite(32, 8, true);
    battle->skill = 1;
    battle->sequenceFrames = 60;
    battle->phase = static_cast<int>(ExchangePhase::Impact);
    std::vector<pt::DrawRecord> plate = of(logged(false), battle->skillBanner);
    ASSERT_EQ(plate.size(), 1u);
    EXPECT_EQ(plate[0].args[1], 182);
    battle->phase = static_cast<int>(ExchangePhase::Approach);
    EXPECT_TRUE(of(logged(false), battle->skillBanner).empty()) << "no plate while approaching";
    battle->phase = static_cast<int>(ExchangePhase::Impact);
    battle->skill = -1;
    EXPECT_TRUE(of(logged(false), battle->skillBanner).empty()) << "a normal attack has no plate";
    battle->skill = 1;
    battle->quick = true;
    EXPECT_TRUE(of(logged(false), battle->skillBanner).empty());
    plate = of(logged(true), battle->skillBanner);
    ASSERT_EQ(plate.size(), 1u);
    EXPECT_EQ(plate[0].args[1], 62);
}

TEST_F(FightDrawTest, TheTargetsHpRollsDownOverThirtyFrames) {
    fight();
    battle->attackerIndex = 0;
    battle->damage = 30;
    battle->phase = static_cast<int>(ExchangePhase::Aftermath);
    t->setHp(100);
    struct Case {
        int wait;
        int shown;
    };
    for (Case c : {Case{60, 130}, Case{45, 115}, Case{31, 101}, Case{30, 100}, Case{0, 100}}) {
        battle->waitTimer = c.wait;
        EXPECT_EQ(battle->shownHp(1), c.shown) << c.wait;
        EXPECT_EQ(battle->shownHp(0), a->hp);
    }
}

TEST_F(FightDrawTest, TheClosingFadeDarkensAsTheCountdownRuns) {
    fight();
    battle->sequenceFrames = 1;
    battle->totalFrames = 100;
    struct Case {
        int timer;
        int opacity;
    };
    for (Case c : {Case{31, 7}, Case{1, 247}}) {
        battle->endTimer = c.timer;
        bool found = false;
        for (const pt::DrawRecord& r : logged(true))
            if (r.op == "DrawRect" && static_cast<int>(r.args[2]) == 1280 && r.param == c.opacity) found = true;
        EXPECT_TRUE(found) << c.timer;
    }
}

TEST_F(FightDrawTest, KindOneSlidesItsFirstPictureIn) {
    fight();
    battle->sequenceFrames = 1;
    battle->cutinType = 1;
    battle->phase = static_cast<int>(ExchangePhase::Approach);
    battle->cutinPictures[0] = Zorel::Sprite(8, 8, true);
    battle->cutinPictures[1] = Zorel::Sprite(8, 8, true);
    struct Case {
        int wait;
        double x;
    };
    for (Case c : {Case{128, -32}, Case{112, 608}}) {
        battle->waitTimer = c.wait;
        std::vector<pt::DrawRecord> draws = of(logged(true), battle->cutinPictures[0]);
        ASSERT_EQ(draws.size(), 1u) << c.wait;
        EXPECT_DOUBLE_EQ(draws[0].args[0], c.x) << c.wait;
        EXPECT_DOUBLE_EQ(draws[0].args[1], 220);
        EXPECT_TRUE(of(logged(true), battle->cutinPictures[1]).empty());
    }
    battle->phase = static_cast<int>(ExchangePhase::Strike);
    EXPECT_TRUE(of(logged(true), battle->cutinPictures[0]).empty()) << "only while approaching";
}

TEST_F(FightDrawTest, TheStageIsTheLogicalScreenWhateverTheWindow) {
    EXPECT_EQ(battle->stage.width, 1280);
    EXPECT_EQ(battle->stage.height, 720);
    fight();
    battle->sequenceFrames = 1;
    std::vector<pt::DrawRecord> pasted = of(logged(false), battle->stage);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].args[0], 640);
    EXPECT_EQ(pasted[0].args[1], 360);
}

}  // namespace
