// The cut-ins of skills of every kind, played by the war map's real fight
// scene in the game's wiring on a copy of the demo folder: the kind each
// skill gives, how long its cut-in holds the fight, and where the frame
// draws its pictures while the fight approaches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "bindings/battler_natives.h"
#include "game/game.h"
#include "game/wiring.h"
#include "game_loop_run.h"
#include "platform/testing_gfx.h"
#include "story/intermission.h"
#include "story/scenario.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "units/chara.h"

namespace {

using platform::testing::DrawRecord;

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

constexpr int firstKindSkill = 900;  // skill 900 + k has cut-in kind k

class CutinRun : public gamerun::GameLoopRun {
protected:
    void prepare() override {
        // Skills 902 to 906: the fire blade (skill 2) with cut-in kinds 2 to 6.
        std::vector<std::string> skills = splitLines(readFile("data/db/skill.csv"));
        std::string blade;
        for (const std::string& line : skills)
            if (line.rfind("2,", 0) == 0) blade = line;
        ASSERT_FALSE(blade.empty());
        const std::string middle = blade.substr(1, blade.rfind(',') - 1);
        for (int kind = 2; kind <= 6; ++kind)
            skills.push_back(std::to_string(firstKindSkill + kind) + middle + "," + std::to_string(kind));
        std::ofstream("data/db/skill.csv", std::ios::binary) << joinLines(skills);
        // Cut-in picture 2 (the third name), which kinds 3, 4 and 6 show.
        std::vector<std::string> charas = splitLines(readFile("data/db/chara.csv"));
        if (charas[0].find(",cutin3") == std::string::npos) {
            charas[0] += ",cutin3";
            for (size_t i = 1; i < charas.size(); ++i) {
                const bool sayuri = charas[i].rfind("0,", 0) == 0, hyakka = charas[i].rfind("1,", 0) == 0;
                charas[i] += sayuri ? ",sayuri_c2.png" : hyakka ? ",hyakka_c.png" : ",";
            }
        }
        std::ofstream("data/db/chara.csv", std::ios::binary) << joinLines(charas);
    }
    void SetUp() override {
        GameLoopRun::SetUp();
        gamerun::newParty(wiring.parts, {0, 1});
    }
    // Scenario 2's intermission handed over at once: its map S1_1.
    CWar& openFirstMap() { return gamerun::openMap(wiring.parts, 2); }
};

// A picture drawn at (x, y) in the logged frame.
struct Placed {
    int picture;  // cutinPictures index
    double x;
    double y;
};

TEST_F(CutinRun, EachKindHoldsTheFightAndShowsItsPicturesWhileApproaching) {
    CWar& war = openFirstMap();
    ASSERT_EQ(gameEnv->mode, GameMode::War);
    CChara* sayuri = war.firstUnitOfChara(0);
    CChara* hyakka = war.firstUnitOfChara(1);
    CChara* enemy = nullptr;
    for (int i = 0; i < war.unitCount() && !enemy; ++i)
        if (war.unitAt(i)->side == 1) enemy = war.unitAt(i);
    ASSERT_TRUE(sayuri && hyakka && enemy);

    // Each case is sampled at T = 50 frames before the fight goes on.
    struct Case {
        int kind;
        bool partner;
        int hold;  // frames the cut-in holds the fight
        std::vector<Placed> drawn;
        std::vector<int> absent;
    };
    const double slide = (112 - 50) / 3.0 + 608;  // kinds 1, 2, 3 and 6 at T 16..111
    const std::vector<Case> cases = {
        {2, false, 128, {{1, slide, 220}}, {0}},  // the second picture after the cross-fade
        {3, false, 128, {{0, slide, 220}}, {}},   // one picture throughout
        {4, true, 160, {{1, (112 - 18) / 3.0 + 608, 160}, {0, 672 - (112 - 50) / 3.0, 380}}, {}},  // a panel each
        {5, false, 370, {{1, (354 - 50) / 3.0 + 544, 220}}, {0}},                                  // the long one
        {6, false, 128, {{0, slide, 220}}, {}},                                                    // as kind 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        war.fight().resetExchange();
        war.fight().start(sayuri, {enemy}, c.partner ? hyakka : nullptr, nullptr, nullptr, firstKindSkill + c.kind, {});
        war.setPhase(WarPhase::Battle);
        auto* battle = dynamic_cast<CBattle*>(battlerFight());
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(battle->cutinType, c.kind);
        ASSERT_TRUE(runUntil([&] { return battle->phase == int(ExchangePhase::Approach); }, 80));
        EXPECT_EQ(battle->waitTimer, c.hold - 1);
        ASSERT_TRUE(runUntil([&] { return battle->waitTimer == 51; }, 400));
        const std::vector<DrawRecord> log = loggedFrame();
        ASSERT_EQ(battle->waitTimer, 50);
        for (const Placed& p : c.drawn) {
            const auto draws = of(log, battle->cutinPictures[size_t(p.picture)]);
            ASSERT_FALSE(draws.empty()) << "picture " << p.picture;
            bool found = false;
            for (const DrawRecord& r : draws) found = found || (std::abs(r.args[0] - p.x) <= 1 && r.args[1] == p.y);
            EXPECT_TRUE(found) << "picture " << p.picture << " at " << draws.back().args[0] << ","
                               << draws.back().args[1];
        }
        for (int picture : c.absent) EXPECT_TRUE(of(log, battle->cutinPictures[size_t(picture)]).empty());
        if (c.kind == 5) {
            look();
            keepShot("cutin_kind5.png");
        }
        ASSERT_TRUE(runUntil([&] { return battle->waitTimer == 0; }, 60));
        EXPECT_TRUE(of(loggedFrame(), battle->cutinPictures[0]).empty()) << "the cut-in is over";
        war.fight().stop();
        war.setPhase(WarPhase::Opening);
    }
}

}  // namespace
