// Drawing the fight and its overlay, checked through the kit's draw log.
#include <gtest/gtest.h>

#include "battle/skill.h"
#include "engine/easing.h"
#include "fight_fixture.h"
#include "shell/menu.h"

namespace {

namespace pt = platform::testing;

// A test freezes the scene by hand: fight() starts it, the test writes timers and phase straight
// into the battle, and logged() draws once with no update in between. The records of one picture
// are then picked out with of().
class FightDrawTest : public FightTest {
protected:
    // Clearing first and switching the log off again leaves the records of this one draw call
    // alone, so several calls within a test do not add up.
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
    // Matches by sprite handle and keeps the drawing order, so the size is the number of times the
    // picture was drawn and index 0 is its first copy.
    static std::vector<pt::DrawRecord> of(const std::vector<pt::DrawRecord>& log, const Zorel::Sprite& image) {
        std::vector<pt::DrawRecord> out;
        for (const pt::DrawRecord& r : log)
            if (r.image == image.getHandle()) out.push_back(r);
        return out;
    }
    // Puts both units on neighbouring tiles, a in fight slot 0 and t in slot 1. Tests must call it
    // before they write battle fields, since start() sets up the fight they change.
    void fight() {
        a = &unit(0, 5, 5, 0);
        t = &unit(1, 6, 5, 1);
        FightSupport none;
        battle->start(a, {t}, &none, -1, {.noCounter = true});
    }
    CChara* a = nullptr;
    CChara* t = nullptr;
};

TEST_F(FightDrawTest, NothingIsDrawnBeforeTheFirstFrame) {
    fight();
    // Zero silences both draw() and drawOverlay(), so the other drawing tests set a frame count
    // above zero before they look for pictures.
    battle->sequenceFrames = 0;
    EXPECT_TRUE(logged(false).empty());
    EXPECT_TRUE(logged(true).empty());
}

TEST_F(FightDrawTest, TheBackdropPansFromZeroToMinus640WithItsCopy1276Apart) {
    fight();
    // A sprite made here gives the backdrop a handle of its own for of() to find.
    battle->backgroundBase = Zorel::Sprite(16, 16, true);
    battle->sequenceFrames = 1;
    struct Case {
        int total;
        double first;
        double second;
    };
    // The pan runs from 0 to -640 by frame 60 and then holds, as frame 200 shows. The second copy
    // keeps its distance: -640 + 1276 = 636.
    for (Case c : {Case{0, 0, 1276}, Case{60, -640, 636}, Case{200, -640, 636}}) {
        battle->totalFrames = c.total;
        std::vector<pt::DrawRecord> draws = of(logged(false), battle->backgroundBase);
        // The assertion has to stop the test here, because the lines below index two records.
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_DOUBLE_EQ(draws[0].args[0], c.first) << c.total;
        EXPECT_DOUBLE_EQ(draws[1].args[0], c.second) << c.total;
        EXPECT_EQ(draws[0].target, battle->stage.getHandle()) << "composed off screen";
    }
}

TEST_F(FightDrawTest, OnlyHorizonsOneToThreeDraw) {
    fight();
    battle->sequenceFrames = 1;
    // Each horizon needs a separate sprite, otherwise the handles would not tell which one was
    // drawn.
    for (auto& h : battle->horizons) h = Zorel::Sprite(8, 8, true);
    // Values count from 1 while the array counts from 0: value 3 draws horizons[2], and 0, 4, 420
    // and -1 draw none.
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
    // The plate is gone although skill and banner are unchanged, so the phase alone decides here.
    battle->phase = static_cast<int>(ExchangePhase::Approach);
    EXPECT_TRUE(of(logged(false), battle->skillBanner).empty()) << "no plate while approaching";
    battle->phase = static_cast<int>(ExchangePhase::Impact);
    battle->skill = -1;
    EXPECT_TRUE(of(logged(false), battle->skillBanner).empty()) << "a normal attack has no plate";
    // Skill and phase are back at the values that showed the plate, which leaves the quick flag as
    // the single difference for the next checks.
    battle->skill = 1;
    battle->quick = true;
    EXPECT_TRUE(of(logged(false), battle->skillBanner).empty());
    // In quick display the plate moves from draw() to drawOverlay(), so the same banner is looked
    // for in the other log.
    plate = of(logged(true), battle->skillBanner);
    ASSERT_EQ(plate.size(), 1u);
    EXPECT_EQ(plate[0].args[1], 62);
}

TEST_F(FightDrawTest, TheTargetsHpRollsDownOverThirtyFrames) {
    fight();
    // Slot 0 strikes, which makes slot 1 the one whose shown HP rolls.
    battle->attackerIndex = 0;
    battle->damage = 30;
    battle->phase = static_cast<int>(ExchangePhase::Aftermath);
    // These 100 HP are what is left after the hit; the display starts at 100 + 30 and comes down
    // to them.
    t->setHp(100);
    struct Case {
        int wait;
        int shown;
    };
    // The shown HP is the real HP plus the wait above 30: 45 gives 100 + 15 = 115. From 30
    // downwards nothing is added, so the roll ends before the wait does.
    for (Case c : {Case{60, 130}, Case{45, 115}, Case{31, 101}, Case{30, 100}, Case{0, 100}}) {
        battle->waitTimer = c.wait;
        EXPECT_EQ(battle->shownHp(1), c.shown) << c.wait;
        // The striker's slot shows its real HP at each of these waits.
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
    // The expected opacity is 255 - 8 * timer: 255 - 248 = 7 at 31 and 255 - 8 = 247 at 1.
    for (Case c : {Case{31, 7}, Case{1, 247}}) {
        battle->endTimer = c.timer;
        bool found = false;
        // The whole log is searched, because the overlay may draw other rectangles; 1280 in
        // args[2] picks the one as wide as the stage.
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
    // The second picture is loaded as well, so its absence below means it was not drawn rather
    // than that there was nothing to draw.
    battle->cutinPictures[1] = Zorel::Sprite(8, 8, true);
    struct Case {
        int wait;
        double x;
    };
    // The picture travels 640 to the right while the wait falls by 16, from -32 at 128 to 608 at
    // 112.
    for (Case c : {Case{128, -32}, Case{112, 608}}) {
        battle->waitTimer = c.wait;
        std::vector<pt::DrawRecord> draws = of(logged(true), battle->cutinPictures[0]);
        ASSERT_EQ(draws.size(), 1u) << c.wait;
        EXPECT_DOUBLE_EQ(draws[0].args[0], c.x) << c.wait;
        EXPECT_DOUBLE_EQ(draws[0].args[1], 220);
        EXPECT_TRUE(of(logged(true), battle->cutinPictures[1]).empty());
    }
    // The wait stays at 112, a value that has just shown the picture, so the phase change alone
    // removes it.
    battle->phase = static_cast<int>(ExchangePhase::Strike);
    EXPECT_TRUE(of(logged(true), battle->cutinPictures[0]).empty()) << "only while approaching";
}

TEST_F(FightDrawTest, StateIconsFadeAndShrinkWithTheirTimer) {
    fight();
    battle->sequenceFrames = 1;
    a->battler->showStateIcon(Zorel::Sprite(8, 8, true), 40);
    struct Case {
        int timer;
        int opacity;
        double scale;
    };
    // Opacity is six times the timer, 40 * 6 = 240, and the scale is timer / 120 + 0.666, which
    // starts at almost 1 and ends near two thirds.
    for (Case c : {Case{40, 240, 40 / 120.0 + 0.666}, Case{1, 6, 1 / 120.0 + 0.666}, Case{0, 0, 0}}) {
        a->battler->stateIconTimer = c.timer;
        std::vector<pt::DrawRecord> icon = of(logged(false), a->battler->stateIcon);
        // A run-out timer leaves no record, so the loop must move on before icon[0] is read.
        if (c.timer == 0) {
            EXPECT_TRUE(icon.empty());
            continue;
        }
        ASSERT_EQ(icon.size(), 1u) << c.timer;
        EXPECT_EQ(icon[0].param, c.opacity);
        // The scale is compared with a tolerance because it is a fraction that does not come out
        // exact in floating point.
        EXPECT_NEAR(icon[0].args[2], c.scale, 1e-5);
        EXPECT_EQ(icon[0].args[0], a->battler->x);
    }
}

TEST_F(FightDrawTest, KindFourShowsOnePanelPerParticipantEvenPanelsFromTheLeft) {
    fight();
    CChara& partner = unit(1, 4, 5, 0);
    // fight() starts with two units, so the partner is written into slot 2 directly to get a
    // second panel.
    battle->fighters[2] = &partner;
    battle->sequenceFrames = 1;
    battle->cutinType = 4;
    battle->phase = static_cast<int>(ExchangePhase::Approach);
    battle->cutinPictures[0] = Zorel::Sprite(8, 8, true);
    battle->cutinPictures[1] = Zorel::Sprite(8, 8, true);
    // Two panels: panel 0 (picture 1, y 160) while T is 159..32, panel 1
    // (picture 0, y 380) while T is 127..0.
    struct Case {
        int wait;
        size_t even;
        size_t odd;
    };
    // One wait from each stretch: 159 lies in the first panel's time alone, 127 in both, and 31 in
    // the second panel's alone.
    for (Case c : {Case{159, 1, 0}, Case{127, 1, 1}, Case{31, 0, 1}}) {
        battle->waitTimer = c.wait;
        std::vector<pt::DrawRecord> log = logged(true);
        // The names follow the panel number, not the picture index: the even panel uses picture 1
        // and the odd one picture 0.
        std::vector<pt::DrawRecord> even = of(log, battle->cutinPictures[1]);
        std::vector<pt::DrawRecord> odd = of(log, battle->cutinPictures[0]);
        ASSERT_EQ(even.size(), c.even) << c.wait;
        ASSERT_EQ(odd.size(), c.odd) << c.wait;
        if (!even.empty()) {
            EXPECT_EQ(even[0].args[1], 160);
        }
        if (!odd.empty()) {
            EXPECT_EQ(odd[0].args[1], 380);
        }
    }
    // 127 is the first frame of the odd panel. Its path starts from 1312, which is 32 beyond the
    // right edge of the 1280 wide stage, and the ease takes up to 640 off that.
    battle->waitTimer = 127;
    std::vector<pt::DrawRecord> odd = of(logged(true), battle->cutinPictures[0]);
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_NEAR(odd[0].args[0], 1312 - 640 * Zorel::easeOutCubic(1, 16, 0, 1), 1e-3)
        << "odd panels enter from the right";
}

TEST_F(FightDrawTest, TheStageIsTheLogicalScreenWhateverTheWindow) {
    // The size is checked before fight() runs, so it comes with the constructed battle and does
    // not depend on start().
    EXPECT_EQ(battle->stage.width, 1280);
    EXPECT_EQ(battle->stage.height, 720);
    fight();
    battle->sequenceFrames = 1;
    std::vector<pt::DrawRecord> pasted = of(logged(false), battle->stage);
    // The composed stage is pasted once, with its position at 640, 360, the middle of 1280 by 720.
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].args[0], 640);
    EXPECT_EQ(pasted[0].args[1], 360);
}

// The menu places a skill's detail window by the height the skill code
// measures; without the skill code installed it measures nothing.
TEST_F(FightDrawTest, TheMenuMeasuresDetailWindowsThroughTheInstalledSkills) {
    constexpr int coupleSkill = 4;
    constexpr int flavouredSkill = 45;
    for (int skill : {coupleSkill, flavouredSkill}) EXPECT_EQ(menuSkillView().detailWindowHeight(skill), 0) << skill;
    // The menu is given the address of this local object, so it has to be taken out again before
    // the test returns.
    CSkill skills;
    installSkillMenuView(&skills);
    for (int skill : {coupleSkill, flavouredSkill}) {
        int height = menuSkillView().detailWindowHeight(skill);
        EXPECT_EQ(height, CSkill::detailWindowHeight(skill)) << skill;
        // Without this the equality above would also hold if both sides measured 0.
        EXPECT_GT(height, 0) << skill;
    }
    // Uninstalling brings the height back to 0 and keeps later tests from reaching a CSkill that
    // no longer exists.
    installSkillMenuView(nullptr);
    EXPECT_EQ(menuSkillView().detailWindowHeight(coupleSkill), 0);
}

}  // namespace
