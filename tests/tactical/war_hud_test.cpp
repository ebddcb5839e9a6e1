// What the war map draws over its map: forecast panels, terrain panel, turn
// display and banner, the detail backdrop, the opening card and the closing
// overlays; and a few kept screenshots.
#include <gtest/gtest.h>

#include "engine/color.h"
#include "engine/easing.h"
#include "engine/text.h"
#include "support/headless_kit.h"
#include "support/text_recorder.h"
#include "tactical/map.h"
#include "tactical/war_draw_fixture.h"
#include "tactical/war_draw_parts.h"
#include "units/chara_data.h"

namespace {

using platform::testing::DrawLog;
using platform::testing::DrawRecord;
using testsupport::PixelsAre;

// Checks what a drawn war frame leaves in the draw log, in the recorded texts and in the pixels.
// The tests put units, phase and timers into the scene by hand, draw, and then search the log by
// picture or by operation. The fixture's helpers aim a skill, place the mouse over a cell and
// reduce a log to its forecast panels. Text positions are compared with a reference text sent
// through the same renderer, so the expected numbers are drawing coordinates and not glyph
// positions. Where a test sets a phase, it sets the timer or frame count afterwards, just before
// drawing.
class WarHudTest : public WarDrawTest {
protected:
    // The forecast panels drawn: index into the forecast pictures and x.
    std::vector<std::pair<int, int>> panels(const std::vector<DrawRecord>& log) {
        // Panels stay in drawing order and the tests compare the whole list, so a changed order
        // fails them just as a changed x does.
        std::vector<std::pair<int, int>> found;
        for (const DrawRecord& r : log)
            for (int i = 0; i < 4; ++i)
                if (r.image == CChara::forecastImages[static_cast<size_t>(i)].getHandle())
                    found.push_back({i, static_cast<int>(r.args[0])});
        return found;
    }
    // Where the renderer puts the first glyph of a text drawn at (x, y).
    float referenceX(const char* s, const char* style, float x, float y, int align) {
        // The count before the draw is the index of the text about to be added. That extra text
        // stays in the recorder until the next clear.
        size_t before = texts.texts().size();
        drawTextAt(s, style, x, y, align, -1);
        float at = texts.texts().at(before).x;
        return at;
    }
    void pointMouseAt(int x, int y) {
        game.input().mouseX = WarDraw::cellCentreX(*war, x);
        game.input().mouseY = WarDraw::cellCentreY(*war, y);
    }
    void aim(CChara* active, CChara* target, int skill, WarPhase phase) {
        war->activeUnit = active;
        war->targetUnit = target;
        war->currentSkill = skill;
        war->setPhase(phase);
        // The area is cut down to its middle cell, [24][24], which lies on the target. A test
        // widens it by setting a neighbour afterwards.
        war->scopePattern = {};
        war->scopePattern[24][24] = 2;
    }

    // Both styles that the tests pass to referenceX, warTurnNum and warTerrainNum, are in this
    // list.
    testsupport::TextRecorder texts{{"warTerrainName", "warTerrainLabel", "warTerrainNum", "warTurnLabel", "warTurnNum",
                                     "warTitleConditionRank", "warTitleCondition", "warClearMVP", "warBattleLargeNum",
                                     "warBattleSkill", "warBattleSkillSmall"}};
};

TEST_F(WarHudTest, ForecastSideAndFadeIn) {
    CChara* player = addDressedUnit(0, 2, 2, 0);
    CChara* enemy = addDressedUnit(100, 3, 2, 1);
    CChara* ally = addDressedUnit(1, 4, 2, 2);
    struct Case {
        CChara *actor, *other;
        bool forActor, left;
    };
    // Side 0 goes left against either other side, whether it acts or is acted on, and side 1 goes
    // right against side 2. The flag asks for the actor's panel or for the other unit's, so the
    // same pair gives opposite answers.
    for (Case c : {Case{player, enemy, true, true}, Case{enemy, player, true, false}, Case{player, enemy, false, false},
                   Case{enemy, player, false, true}, Case{player, ally, false, false}, Case{ally, player, false, true},
                   Case{ally, enemy, false, false}}) {
        EXPECT_EQ(war->forecastSide(c.actor, c.other, c.forActor), c.left)
            << c.actor->side << " on " << c.other->side << (c.forActor ? " for the actor" : "");
    }

    int blend = 0, param = 0;
    // fadeInAt also sets the blend parameter, which is why it is read back after each call. At 40
    // the timer is still above the threshold of 32.
    war->phaseTimer = 40;
    EXPECT_EQ(war->fadeInAt(32, 255), 0.0f);
    platform::GetBlendMode(&blend, &param);
    EXPECT_EQ(param, 0) << "drawn invisible until the timer drops below the threshold";
    war->phaseTimer = 24;  // eight frames in: e = 1 - 1/8
    EXPECT_FLOAT_EQ(war->fadeInAt(32, 255), 1.0f);
    platform::GetBlendMode(&blend, &param);
    // 255 * 7/8 = 223.125, cut to 223.
    EXPECT_EQ(param, 223);
    // At zero the fade has arrived at the opacity passed in, here 96 instead of 255.
    war->phaseTimer = 0;
    EXPECT_FLOAT_EQ(war->fadeInAt(32, 96), 0.0f);
    platform::GetBlendMode(&blend, &param);
    EXPECT_EQ(param, 96);
}

TEST_F(WarHudTest, TurnBannerAtOneHundredAndFour) {
    war->setPhase(WarPhase::TurnStart);
    war->side = 1;
    war->phaseTimer = 104;
    std::vector<DrawRecord> log = drawFrame();
    // The dim layer is looked up as the last rectangle, so a rectangle drawn after it would break
    // this test.
    DrawRecord dim = opsOf(log, "DrawRect").back();
    EXPECT_EQ(dim.param, 128);
    EXPECT_EQ(dim.args[2], 1280);
    EXPECT_EQ(dim.args[3], 720);
    DrawRecord plate = drawsOf(log, war->turnBannerPlates[1]).at(0);
    EXPECT_EQ(plate.blend, 18);
    EXPECT_EQ(plate.param, 64);
    // The plate and label start moving at 112, so 104 is frame 8 of 16, where the cubic ease-out
    // stands at 7/8. The scale is then 0.5 + 0.145, and the label's x below is -656 + 1120 = 464.
    EXPECT_FLOAT_EQ(static_cast<float>(plate.args[2]), 0.5f + Zorel::easeOutCubic(8, 16, 0, 0.166f));
    DrawRecord label = drawsOf(log, war->turnBannerLabels[1]).at(0);
    EXPECT_EQ(label.args[0], 640 - 1296 + static_cast<int>(Zorel::easeOutCubic(8, 16, 0, 1280)));
    EXPECT_EQ(label.param, 255);

    struct Case {
        int t, dimming;
    };
    // The dimming gains 8 a frame from 128 down, holds at 128 and loses 8 a frame at the end: (128
    // - 127) * 8 = 8, (128 - 112) * 8 = 128, and 15 * 8 = 120.
    for (Case c : {Case{127, 8}, Case{112, 128}, Case{60, 128}, Case{15, 120}}) {
        war->phaseTimer = c.t;
        EXPECT_EQ(opsOf(drawFrame(), "DrawRect").back().param, c.dimming) << "t " << c.t;
    }
    war->phaseTimer = 104;
    drawFrame();
    keepScreenshot(platform::testing::ReadPixels(platform::kBackBuffer), "war_turn_banner.png");
}

TEST_F(WarHudTest, TurnNumberMovesRightFromTen) {
    war->setPhase(WarPhase::PlayerIdle);
    pointMouseAt(30, 3);  // off the stage: no terrain panel
    // 9 and 10 lie on either side of the step, where the x handed to the renderer goes from 1248
    // to 1250.
    for (auto [turn, x] : {std::pair{9, 1248}, std::pair{10, 1250}}) {
        war->turn = turn;
        texts.clear();
        drawFrame();
        const testsupport::DrawnText* shown = texts.find(std::to_string(turn));
        ASSERT_NE(shown, nullptr) << "turn " << turn;
        // The position is copied first because referenceX records another text, which may move the
        // entry that shown points to.
        float shownX = shown->x;
        EXPECT_FLOAT_EQ(shownX, referenceX(std::to_string(turn).c_str(), "warTurnNum", static_cast<float>(x), 34, 1));
    }
    EXPECT_NE(texts.find("PlayerTurn"), nullptr);
}

TEST_F(WarHudTest, TerrainPanelShowsTheMouseCell) {
    CMap& map = war->grid();
    map.tileIds[cellIndex(3, 3)] = 5;  // defence 5, step cost 4
    map.tileIds[cellIndex(4, 3)] = 3;  // defence 20
    map.tileIds[cellIndex(5, 3)] = 8;  // deep water: impassable on foot
    war->setPhase(WarPhase::PlayerIdle);

    pointMouseAt(3, 3);
    texts.clear();
    drawFrame();
    ASSERT_NE(texts.find("5"), nullptr);
    // Only the single digit gets the shift; the two-digit 20 below is expected at 48 itself.
    EXPECT_FLOAT_EQ(texts.find("5")->x, referenceX("5", "warTerrainNum", 52, 65, 0)) << "4 pixels right of 48";
    EXPECT_NE(texts.find("4"), nullptr);

    pointMouseAt(4, 3);
    texts.clear();
    drawFrame();
    ASSERT_NE(texts.find("20"), nullptr);
    EXPECT_FLOAT_EQ(texts.find("20")->x, referenceX("20", "warTerrainNum", 48, 65, 0));

    pointMouseAt(5, 3);
    texts.clear();
    drawFrame();
    ASSERT_NE(texts.find("--"), nullptr);
    // An impassable cell shows dashes at a position and alignment of their own, and the number 99
    // must not appear in their place.
    EXPECT_FLOAT_EQ(texts.find("--")->x, referenceX("--", "warTerrainNum", 204, 64, 1));
    EXPECT_EQ(texts.find("99"), nullptr);

    // Off the stage: no panel.
    pointMouseAt(30, 3);
    EXPECT_TRUE(drawsOf(drawFrame(), war->terrainPanel).empty());
}

TEST_F(WarHudTest, HealForecastIsOneLeftPanel) {
    CChara* healer = addDressedUnit(0, 2, 2, 0);
    CChara* friendUnit = addDressedUnit(1, 3, 2, 0);
    aim(healer, friendUnit, 5, WarPhase::AttackTarget);
    // Comparing the whole list also shows that no counter panel is drawn for a heal.
    EXPECT_EQ(panels(drawFrame()), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(WarHudTest, HealedTargetSmilesWhenTheHealCoversItsMissingHp) {
    CChara* healer = addDressedUnit(0, 2, 2, 0);
    CChara* friendUnit = addDressedUnit(1, 3, 2, 0);
    aim(healer, friendUnit, 5, WarPhase::AttackTarget);
    const int face = friendUnit->data().faceno;
    // The picture index is row * 100 + face, so face 12 is looked up at 112 and 212. The range
    // check keeps the index inside its own hundred.
    ASSERT_GE(face, 0);
    ASSERT_LT(face, 70);
    auto targetFaces = [&] {
        std::vector<int> rows;
        std::vector<DrawRecord> log = drawFrame();
        // Both rows are searched, so a result of {1} also says that the face of row 2 was not
        // drawn.
        for (int row = 1; row <= 2; ++row)
            if (!drawsOf(log, CChara::faceImages[static_cast<size_t>(row * 100 + face)]).empty()) rows.push_back(row);
        return rows;
    };
    // Only 1 HP is missing, so a heal of 1 or more covers it.
    friendUnit->hp = friendUnit->maxHp() - 1;
    EXPECT_EQ(targetFaces(), std::vector<int>{1});
    // A heal short of the missing HP keeps the face the amounts chose.
    friendUnit->hp = 1;
    int amount = healer->healAmount(5, *friendUnit);
    // Guards the premise: at 1 HP the target lacks maxHp - 1, and a heal reaching that would
    // belong to the case above.
    ASSERT_LT(amount, friendUnit->maxHp() - 1);
    EXPECT_EQ(targetFaces(), std::vector<int>{2}) << "the amount is at least its HP";
}

TEST_F(WarHudTest, CounterPanelOnlyWhenTheAreaHoldsOneUnit) {
    CChara* player = addDressedUnit(0, 5, 5, 0);
    CChara* enemy = addDressedUnit(100, 6, 5, 1);
    aim(player, enemy, -1, WarPhase::AttackTarget);
    // Without this reach there would be no counter to forecast, and the missing panels below would
    // prove nothing.
    ASSERT_TRUE(enemy->canReachTile(5, 5, true, -1));
    EXPECT_EQ(panels(drawFrame()), (std::vector<std::pair<int, int>>{{0, 0}, {1, 680}}));

    addDressedUnit(100, 7, 5, 1);
    // The target stands at (6, 5), so one column right of the middle is (7, 5), where the second
    // enemy was just placed.
    war->scopePattern[25][24] = 2;
    EXPECT_EQ(panels(drawFrame()), (std::vector<std::pair<int, int>>{{0, 0}})) << "two units in the area";

    // The area holds one unit again, so the declined counter is the only reason left for the
    // missing panel.
    war->scopePattern[25][24] = 0;
    enemy->declinedCounter = true;
    EXPECT_EQ(panels(drawFrame()), (std::vector<std::pair<int, int>>{{0, 0}})) << "it will not counter";
}

TEST_F(WarHudTest, CounterChoicePutsTheEnemyOnTheRight) {
    CChara* player = addDressedUnit(0, 5, 5, 0);
    CChara* enemy = addDressedUnit(100, 6, 5, 1);
    aim(enemy, player, -1, WarPhase::CounterChoice);
    // The acting enemy's panel is drawn first yet lands at 680: the side decides the place, not
    // the role.
    EXPECT_EQ(panels(drawFrame()), (std::vector<std::pair<int, int>>{{1, 680}, {0, 0}}));

    // Under Dark a target on a fogged cell gets no forecast.
    war->grid().options[static_cast<int>(MapOption::Dark)] = true;
    // Every cell is seen except (5, 5), where the target stands, so the acting enemy's own cell
    // cannot be the cause.
    for (auto& column : war->visionGrid) column.fill(1);
    war->visionGrid[5][5] = 0;
    EXPECT_TRUE(panels(drawFrame()).empty());
}

TEST_F(WarHudTest, LastChapterVictoryIsAWhiteFadeOnly) {
    war->setPhase(WarPhase::Victory);
    war->phaseTimer = 40;
    // The scenario number picks the ending within the same phase: 36 leaves the letters out, while
    // 3 further down draws each of them once.
    campaign.scenario = 36;
    std::vector<DrawRecord> log = drawFrame();
    for (const Zorel::Sprite& letter : war->winLetters) EXPECT_TRUE(drawsOf(log, letter).empty());
    DrawRecord fade = opsOf(log, "DrawRect").back();
    EXPECT_EQ(fade.args[4], 0xFFFFFF);
    EXPECT_EQ(fade.param, 176);

    campaign.scenario = 3;
    texts.clear();
    war->phaseTimer = 10;
    log = drawFrame();
    for (const Zorel::Sprite& letter : war->winLetters) EXPECT_EQ(drawsOf(log, letter).size(), 1u);
    int mvpLines = 0;
    // rfind from position 0 can match only at the start, so this adds 1 for each text that begins
    // with MVP.
    for (const testsupport::DrawnText& t : texts.texts()) mvpLines += t.text.rfind("MVP", 0) == 0;
    EXPECT_EQ(mvpLines, 1);
}

TEST_F(WarHudTest, DefeatMaskOnlyBelowSixtyFour) {
    war->setPhase(WarPhase::Defeat);
    war->phaseTimer = 64;
    EXPECT_TRUE(opsOf(drawFrame(), "DrawGraphWithBlendMask").empty());
    war->phaseTimer = 63;
    DrawRecord mask = opsOf(drawFrame(), "DrawGraphWithBlendMask").at(0);
    // 252 is 63 * 4; at 64 the same product would be 256, past the 255 in the next argument.
    EXPECT_EQ(mask.args[4], 252);
    EXPECT_EQ(mask.args[5], 255);
    EXPECT_EQ(mask.image, war->transitionPicture);
}

TEST_F(WarHudTest, DetailBackdropCapturesTheScreenOnceOnItsFirstFrame) {
    auto fillScreen = [](int r, int g, int b) {
        // The back buffer is selected each time because the backdrop call before may have left
        // another target selected.
        platform::SelectDrawTarget(platform::kBackBuffer);
        platform::SetBlendMode(0, 255);
        platform::DrawRect(0, 0, 1280, 720, platform::GetColor(r, g, b), 1);
        platform::SetBlendMode(17, 255);
    };
    auto backdropPixel = [&] { return platform::testing::ReadPixels(war->renderTargets[0].getHandle()).at(640, 360); };
    war->setPhase(WarPhase::UnitDetail);
    fillScreen(200, 0, 0);
    // One past phaseFrame counts as the first frame of the phase, the only one that captures.
    war->frameCount = war->phaseFrame + 1;
    WarDraw::drawDetailBackdrop(*war);
    EXPECT_TRUE(testsupport::PixelIs(platform::testing::ReadPixels(war->renderTargets[0].getHandle()), 640, 360,
                                     0xFFC80000, 4));
    std::vector<DrawRecord> blurIn = drawsOf(DrawLog(), war->renderTargets[2]);
    ASSERT_EQ(blurIn.size(), 1u);
    EXPECT_DOUBLE_EQ(blurIn[0].args[2], 4.0);

    fillScreen(0, 200, 0);
    war->frameCount = war->phaseFrame + 2;
    WarDraw::drawDetailBackdrop(*war);
    // The screen is green by now, so a red pixel means the target still holds the first capture.
    EXPECT_EQ(backdropPixel(), 0xFFC80000u) << "not captured again";
    war->frameCount = war->phaseFrame + 11;
    // Drops the draws of the two earlier calls, so the count covers this frame alone.
    platform::testing::ClearDrawLog();
    WarDraw::drawDetailBackdrop(*war);
    EXPECT_EQ(drawsOf(DrawLog(), war->renderTargets[0]).size(), 1u) << "the still after ten frames";

    // Opening the detail screen again captures again.
    fillScreen(0, 200, 0);
    war->setPhase(WarPhase::UnitDetail);
    // The count is back at one past phaseFrame, so this is a first frame again and takes the green
    // screen.
    war->frameCount = war->phaseFrame + 1;
    WarDraw::drawDetailBackdrop(*war);
    EXPECT_TRUE(testsupport::PixelIs(platform::testing::ReadPixels(war->renderTargets[0].getHandle()), 640, 360,
                                     0xFF00C800, 4));
}

TEST_F(WarHudTest, ScreenshotsOfTheMapWithARangeAndOfTheOpeningCard) {
    CChara* unit = addDressedUnit(0, 4, 4, 0);
    addDressedUnit(100, 8, 5, 1);
    addDressedUnit(101, 9, 3, 1);
    war->activeUnit = unit;
    for (int x = 0; x < gridSize; ++x)
        for (int y = 0; y < gridSize; ++y) {
            // Steps from the unit's cell: (6, 4) is 2 away and becomes a move cell, (8, 4) is 4
            // away and becomes an attack cell, and (18, 11) is outside both.
            int d = std::abs(x - 4) + std::abs(y - 4);
            if (d <= 3) war->targetGrid[static_cast<size_t>(x)][static_cast<size_t>(y)] = 1;
            if (d == 4) war->targetGrid[static_cast<size_t>(x)][static_cast<size_t>(y)] = 2;
        }
    war->setPhase(WarPhase::UnitSelected);
    war->frameCount = 200;
    war->hoverStartFrame = 100;
    pointMouseAt(14, 9);
    platform::SelectDrawTarget(platform::kBackBuffer);
    drawFrame();
    platform::testing::Image map = platform::testing::ReadPixels(platform::kBackBuffer);
    keepScreenshot(map, "war_unit_selected.png");
    // Floor far from everything, a move cell, an attack cell, the unit.
    EXPECT_TRUE(PixelsAre(map, {{18 * 64 + 10, 11 * 64 + 10, 0xFF6A8A5A}}));
    // Pixels are packed as 0xAARRGGBB, so shift 16 reads red and shift 0 blue. The marks are
    // judged by which channel is stronger, not by an exact colour.
    auto channel = [](uint32_t c, int shift) { return static_cast<int>((c >> shift) & 255); };
    uint32_t move = map.at(6 * 64 + 10, 4 * 64 + 10);
    EXPECT_GT(channel(move, 0), channel(move, 16)) << "blue move mark";
    uint32_t attack = map.at(8 * 64 + 10, 4 * 64 + 10);
    EXPECT_GT(channel(attack, 16), channel(attack, 0)) << "red attack mark";
    EXPECT_TRUE(PixelsAre(map, {{4 * 64 + 32, 4 * 64 + 32, 0xFF40C0A0}}, 30)) << "the unit's frame";

    war->setPhase(WarPhase::Opening);
    war->openingStep = 0;
    war->phaseTimer = 140;
    drawFrame();
    platform::testing::Image card = platform::testing::ReadPixels(platform::kBackBuffer);
    keepScreenshot(card, "war_opening_card.png");
    // e = easeOutCubic(18, 30): the card's centre is left of the screen's centre.
    int centre = static_cast<int>(1140 * Zorel::easeOutCubic(18, 30, 0, 1) - 500);
    EXPECT_TRUE(PixelsAre(card, {{centre, 360, 0xFFA08040}}, 8));
}

}  // namespace
