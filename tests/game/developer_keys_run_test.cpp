// The war map's number keys in the real game, on the demo a player runs and
// on the same demo in developer mode: with Sayuri selected on S1_1, key 4
// (HP to 1, MP to 0) and key 9 (the turn to 11) act only in developer mode;
// the player's game keeps her HP and its turn, on the frame as in its state.
#include <gtest/gtest.h>

#include <string>

#include "game_loop_run.h"
#include "platform/testing_gfx.h"
#include "tactical/war.h"
#include "tests/support/build_paths.h"
#include "units/chara.h"

namespace {

// Kit key codes of the number keys 4 and 9.
constexpr int keyFour = 5, keyNine = 10;

struct Demo {
    const char* name;
    std::string (*folder)();
    bool developer;
};

void PrintTo(const Demo& demo, std::ostream* out) { *out << demo.name; }

class NumberKeys : public gamerun::UpdateOnlyRun, public ::testing::WithParamInterface<Demo> {
protected:
    NumberKeys() : UpdateOnlyRun(GetParam().folder()) {}
    CWar& war() { return *gameEnv->war; }
    CChara* sayuri() {
        for (int i = 0; i < war().unitCount(); ++i)
            if (war().unitAt(i)->side == 0 && war().unitAt(i)->charaId == 0) return war().unitAt(i);
        return nullptr;
    }
    // The frame's pixels over a rectangle, one in every four each way.
    std::vector<gamerun::Colour> area(int x1, int y1, int x2, int y2) {
        std::vector<gamerun::Colour> out;
        for (int y = y1; y < y2; y += 4)
            for (int x = x1; x < x2; x += 4) out.push_back(pixel(x, y));
        return out;
    }
    // Red pixels of the HP gauge under the selected unit's panel (bottom left).
    int redHpGauge() {
        int n = 0;
        for (int y = 676; y < 690; ++y)
            for (int x = 112; x < 264; ++x) {
                const gamerun::Colour c = pixel(x, y);
                n += c.r > 150 && c.g < 100 && c.b < 100 ? 1 : 0;
            }
        return n;
    }
    static int changed(const std::vector<gamerun::Colour>& a, const std::vector<gamerun::Colour>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += gamerun::near(a[i], b[i], 12) ? 0 : 1;
        return n;
    }
};

TEST_P(NumberKeys, FourAndNineActOnlyInDeveloperMode) {
    const bool developer = GetParam().developer;
    ASSERT_EQ(gameEnv->dev, developer);
    gamerun::newParty(wiring.parts, {0, 1});
    openFirstStageToPlayer();
    if (HasFatalFailure()) return;
    CChara* unit = sayuri();
    ASSERT_NE(unit, nullptr);
    const int x = unit->pixelX() + 640 - static_cast<int>(war().camera.x);
    const int y = unit->pixelY() + 360 - static_cast<int>(war().camera.y);
    click(x, y);
    ASSERT_EQ(war().currentPhase(), WarPhase::UnitSelected);
    ASSERT_EQ(war().activeUnit, unit);
    const int hp = unit->hp, mp = unit->mp, turn = war().turn;
    ASSERT_GT(hp, 1);
    ASSERT_EQ(turn, 1);
    run(30);
    drawn();
    // The turn's number in the top right corner.
    const std::vector<gamerun::Colour> turnBefore = area(1220, 14, 1280, 56);
    const int gaugeBefore = redHpGauge();
    EXPECT_GT(gaugeBefore, 200) << "her HP gauge full";
    keepShot((std::string("number_keys_") + GetParam().name + "_before.png").c_str());

    press(keyFour);
    press(keyNine);
    run(30);
    drawn();
    keepShot((std::string("number_keys_") + GetParam().name + "_after.png").c_str());
    const int turnPixels = changed(turnBefore, area(1220, 14, 1280, 56));
    const int gaugeAfter = redHpGauge();
    if (developer) {
        EXPECT_EQ(unit->hp, 1);
        EXPECT_EQ(unit->mp, 0);
        EXPECT_EQ(war().turn, 11);
        EXPECT_GT(turnPixels, 5) << "the turn display shows 11";
        EXPECT_LT(gaugeAfter, gaugeBefore / 20) << "her HP gauge all but empty";
    } else {
        EXPECT_EQ(unit->hp, hp);
        EXPECT_EQ(unit->mp, mp);
        EXPECT_EQ(war().turn, turn);
        EXPECT_EQ(turnPixels, 0) << "the turn display still shows 1";
        EXPECT_EQ(gaugeAfter, gaugeBefore) << "her HP gauge still full";
    }
    EXPECT_EQ(war().currentPhase(), WarPhase::UnitSelected);
    EXPECT_EQ(gameEnv->mode, GameMode::War);
}

INSTANTIATE_TEST_SUITE_P(Demos, NumberKeys,
                         ::testing::Values(Demo{"Player", testsupport::demoDir, false},
                                           Demo{"Developer", testsupport::developerDemoDir, true}),
                         [](const ::testing::TestParamInfo<Demo>& info) { return std::string(info.param.name); });

}  // namespace
