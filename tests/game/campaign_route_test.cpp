// The campaign's route from a new game to the first map in the real game on
// a copy of the demo folder, run frame by frame with scripted mouse and keys,
// each step checked at the frame it happens: the cards' skip (a press in a
// card's first update is the one that started it, a press in its second
// skips it), the opening movie and the advance after it, the third card's P
// screenshot with its chapter label and title in place, the intermission's
// stage picture, the sortie's faces and right clicks at the limit, and the
// battle entry's ticket question, after whose first button the map opens
// with the members chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game_loop_run.h"
#include "shell/dialog.h"
#include "shell/input_script.h"
#include "story/intermission.h"
#include "story/movie.h"
#include "story/player.h"
#include "story/scenario.h"
#include "story/talk.h"
#include "support/game_run.h"
#include "tactical/war.h"
#include "units/chara.h"

namespace fs = std::filesystem;

namespace {

using gamerun::Colour;
using gamerun::keyCtrl;
using gamerun::near;

// The newest P screenshot (ss/NNN.png); empty when there is none.
testsupport::Shot newestScreenshot() {
    std::vector<fs::path> shots;
    if (fs::exists("ss"))
        for (const auto& entry : fs::directory_iterator("ss")) shots.push_back(entry.path());
    if (shots.empty()) return {};
    return testsupport::readShot(*std::max_element(shots.begin(), shots.end()));
}

bool sameColour(const testsupport::Colour& pixel, Colour expected) {
    return near({pixel.r, pixel.g, pixel.b}, expected, 10);
}

// The first and last pixel of that colour on row y between x1 and x2.
std::pair<int, int> rowExtent(const testsupport::Shot& shot, int y, int x1, int x2, Colour colour) {
    int first = -1, last = -1;
    for (int x = x1; x < x2; ++x)
        if (sameColour(shot.at(x, y), colour)) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}
std::pair<int, int> columnExtent(const testsupport::Shot& shot, int x, int y1, int y2, Colour colour) {
    int first = -1, last = -1;
    for (int y = y1; y < y2; ++y)
        if (sameColour(shot.at(x, y), colour)) {
            if (first < 0) first = y;
            last = y;
        }
    return {first, last};
}

class CampaignRoute : public gamerun::GameLoopRun {
protected:
    // The game's log is read from standard output, where the test's own
    // failure messages go too: those are passed on to standard error.
    void startLog() {
        testing::internal::CaptureStdout();
        capturing = true;
    }
    std::string endLog() {
        if (!capturing) return {};
        capturing = false;
        const std::string log = testing::internal::GetCapturedStdout();
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("[Info]", 0) != 0 && line.rfind("[Dev]", 0) != 0) std::cerr << line << '\n';
        return log;
    }
    void TearDown() override {
        endLog();
        GameLoopRun::TearDown();
    }
    bool capturing = false;

    CScenario& scenario() { return *gameEnv->scenario; }
    CIntermission& intermission() { return *gameEnv->intermission; }

    // Ctrl held and a click every third frame on the second choice bar
    // (which also moves a talk on) until the condition holds.
    template <class Condition>
    bool skipTalkUntil(Condition done, int limit) {
        keys[keyCtrl] = true;
        mouseX = 1056;
        mouseY = 298;
        int frame = 0;
        for (; frame < limit && !done(); ++frame) {
            left = frame % 3 == 0;
            run(1);
        }
        left = false;
        keys[keyCtrl] = false;
        return done();
    }
    void pressP() { press(Zorel::keyCodeByName("P")); }

    // Faces of the sortie: member i's centre, and a point of its face above
    // its name (the faces are diamonds that do not cover each other).
    static constexpr int faceX(int i) { return 48 + 30 * (i % 2); }
    static constexpr int faceY(int i) { return 48 + 30 * i; }
    static constexpr std::pair<int, int> faceSample[3] = {{48, 32}, {78, 62}, {48, 92}};
    static constexpr Colour faceColour = {232, 200, 168};
    bool faceFull(int i) { return near(pixel(faceSample[i].first, faceSample[i].second), faceColour, 6); }
    bool faceFaded(int i) {
        const Colour c = pixel(faceSample[i].first, faceSample[i].second);
        return !near(c, faceColour, 40) && c.r > 40;  // half over the dark menu background
    }
    bool selected(int member) {
        const auto& chosen = intermission().sortieSelection;
        const auto found = chosen.find(gameEnv->player->party[size_t(member)]->charaId);
        return found != chosen.end() && found->second;
    }
};

TEST_F(CampaignRoute, NewGameToTheFirstMapAtTheIssuesPoints) {
    startLog();

    // ---- New game; card 0 -------------------------------------------------
    click(293, 353);  // ニューゲーム
    run(100);
    click(304, 294);  // the first difficulty
    CTitle& title = *gameEnv->title;
    ASSERT_TRUE(runUntil([&] { return title.transitionFrames == 1; }, 100));
    // The frame that ends the title's fade starts the card and runs its first
    // update: a press there does not skip it.
    mouseX = 640;
    mouseY = 360;
    left = true;
    run(1);
    left = false;
    ASSERT_EQ(gameEnv->mode, GameMode::Story);
    EXPECT_EQ(scenario().scenario, 0);
    EXPECT_EQ(scenario().cardTimer, cardFrames - 1);
    run(1);
    EXPECT_EQ(scenario().cardTimer, cardFrames - 2);
    EXPECT_EQ(scenario().cardFade, 0);
    click(640, 360);  // a later press does
    EXPECT_EQ(scenario().cardTimer, 0);
    EXPECT_GT(scenario().cardFade, 0);

    // ---- The first talk's ＠終了: op1_1, then the 96-frame advance ---------------
    ASSERT_TRUE(skipTalkUntil([&] { return wiring.parts.movie->playing(); }, 3000)) << "the opening never played";
    // The advance started with the talk's end and waits while the movie plays.
    const int advance = scenario().advanceCountdown;
    EXPECT_GE(advance, advanceFrames - 1);
    run(60);
    EXPECT_EQ(scenario().advanceCountdown, advance);
    pressP();  // mid-movie
    const testsupport::Shot movie = newestScreenshot();
    ASSERT_EQ(movie.width, 1280);
    EXPECT_TRUE(sameColour(movie.at(40, 40), {40, 60, 120}));  // op1_1's own colour
    // Once the movie has ended the advance runs its remaining frames.
    int frames = 0;
    for (int limit = 0; limit < 400 && scenario().scenario == 0; ++limit) {
        run(1);
        frames += wiring.parts.movie->playing() ? 0 : 1;
    }
    EXPECT_EQ(frames, advance);

    // ---- Card 1: set at the end of a frame, so its first update is the next
    // frame's; a press in the second skips it --------------------------------
    ASSERT_EQ(scenario().scenario, 1);
    EXPECT_EQ(scenario().cardTimer, cardFrames);
    run(1);
    EXPECT_EQ(scenario().cardTimer, cardFrames - 1);
    left = true;
    run(1);
    left = false;
    EXPECT_EQ(scenario().cardTimer, 0);
    EXPECT_GT(scenario().cardFade, 0);
    EXPECT_TRUE(fs::exists("save/__stagesave/01.png"));

    // ---- The second talk (the third member joins) and card 2 ---------------
    ASSERT_TRUE(runUntil([&] { return gameEnv->talk->active; }, 100));
    ASSERT_TRUE(skipTalkUntil([&] { return scenario().advanceCountdown > 0; }, 3000)) << "the second talk never ended";
    ASSERT_TRUE(runUntil([&] { return scenario().scenario == 2; }, 120));
    EXPECT_TRUE(fs::exists("save/__stagesave/02.png"));
    ASSERT_EQ(gameEnv->player->party.size(), 3u);
    // Label and title have reached their places once t is 96 or less.
    ASSERT_TRUE(runUntil([&] { return scenario().cardTimer <= 95; }, 300));
    pressP();
    ASSERT_GT(scenario().cardTimer, 0);
    const testsupport::Shot card = newestScreenshot();
    ASSERT_EQ(card.width, 1280);
    const Colour labelGround = {48, 32, 96}, titleGround = {96, 24, 24};
    const auto [labelLeft, labelRight] = rowExtent(card, 530, 900, 1280, labelGround);
    const auto [labelTop, labelBottom] = columnExtent(card, 1040, 480, 640, labelGround);
    EXPECT_NEAR((labelLeft + labelRight) / 2.0, 1142, 1.0) << labelLeft << ".." << labelRight;
    EXPECT_NEAR((labelTop + labelBottom) / 2.0, 556, 1.0) << labelTop << ".." << labelBottom;
    EXPECT_GT(labelRight - labelLeft, 200);
    const auto [titleLeft, titleRight] = rowExtent(card, 604, 400, 1280, titleGround);
    const auto [titleTop, titleBottom] = columnExtent(card, 500, 590, 720, titleGround);
    EXPECT_NEAR((titleLeft + titleRight) / 2.0, 872, 1.0) << titleLeft << ".." << titleRight;
    EXPECT_NEAR((titleTop + titleBottom) / 2.0, 639, 1.0) << titleTop << ".." << titleBottom;
    EXPECT_GT(titleRight - titleLeft, 740);

    // ---- The first chapter's talk ends in the intermission ------------------
    click(640, 360);  // the card's rest skipped
    ASSERT_TRUE(runUntil([&] { return gameEnv->talk->active; }, 100));
    ASSERT_TRUE(skipTalkUntil([&] { return gameEnv->mode == GameMode::Intermission; }, 3000))
        << "the chapter's talk never ended";
    // The stage picture (cell "no" - 2 = 0) fades in from frame 64, whole from 80.
    const Colour stageGround = {40, 120, 160};
    ASSERT_TRUE(runUntil([&] { return intermission().frameCount == 62; }, 100));
    EXPECT_FALSE(near(pixel(20, 480), stageGround, 10));
    ASSERT_TRUE(runUntil([&] { return intermission().frameCount == 80; }, 30));
    keepShot("intermission.png");
    for (const auto& [x, y] : {std::pair{20, 480}, std::pair{236, 480}, std::pair{20, 700}, std::pair{236, 700}})
        EXPECT_TRUE(near(pixel(x, y), stageGround, 6)) << x << ',' << y;
    EXPECT_FALSE(near(pixel(270, 480), stageGround, 10));  // the picture ends at x = 256
    EXPECT_FALSE(near(pixel(20, 450), stageGround, 10));   // and starts at y = 464

    // ---- Sortie: Sayuri forced, at most 2, Sayuri and Hyakka chosen --------
    run(20);
    click(1023, 377);  // 出撃選択
    ASSERT_EQ(intermission().subMode, IntermissionScreen::Sortie);
    EXPECT_EQ(intermission().sortieMax, 2);
    // Nothing reacts in the first 16 frames.
    run(4);
    rightClick(faceX(1), faceY(1));
    EXPECT_TRUE(selected(1));
    run(16);
    keepShot("sortie.png");
    EXPECT_TRUE(faceFull(0));
    EXPECT_TRUE(faceFull(1));
    EXPECT_TRUE(faceFaded(2));
    struct Step {
        int member;
        std::vector<bool> after;  // members 0, 1, 2 chosen
        const char* what;
    };
    for (const Step& step :
         {Step{2, {true, true, false}, "the third stays off at the limit"}, Step{1, {true, false, false}, "Hyakka off"},
          Step{2, {true, false, true}, "the third on"}, Step{0, {true, false, true}, "Sayuri is forced"}}) {
        rightClick(faceX(step.member), faceY(step.member));
        EXPECT_EQ((std::vector<bool>{selected(0), selected(1), selected(2)}), step.after) << step.what;
    }
    EXPECT_EQ(intermission().selectedCount(), 2);
    mouseX = 640;
    mouseY = 700;
    run(1);
    keepShot("sortie_chosen.png");
    EXPECT_TRUE(faceFull(0));
    EXPECT_TRUE(faceFaded(1));
    EXPECT_TRUE(faceFull(2));
    EXPECT_GT(brightPixels(128, 20, 330, 52), 40);  // 出撃選択 2/2

    // ---- Battle: the ticket question, then 64 frames to the map -------------
    rightClick(640, 600);  // back to the main menu
    ASSERT_EQ(intermission().subMode, IntermissionScreen::Main);
    run(30);
    ASSERT_GT(gameEnv->player->tickets[0] + gameEnv->player->tickets[1] + gameEnv->player->tickets[2] +
                  gameEnv->player->tickets[3],
              0);
    click(1056, 573);  // 出撃
    ASSERT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().text,
              Zorel::String("未使用のアイテムチケットがあります。\nこのまま進むと消滅しますがよろしいですか？"));
    run(10);
    mouseX = dialogState().buttons[1].x;
    mouseY = dialogState().buttons[1].y;
    left = true;
    run(1);
    left = false;
    ASSERT_FALSE(dialogState().open);
    frames = 0;
    for (; frames < 100 && gameEnv->mode != GameMode::War; ++frames) run(1);
    EXPECT_EQ(frames, 64);
    ASSERT_EQ(gameEnv->mode, GameMode::War);
    std::vector<int> sortie;
    CWar& war = *gameEnv->war;
    for (int i = 0; i < war.unitCount(); ++i)
        if (war.unitAt(i)->side == 0) sortie.push_back(war.unitAt(i)->charaId);
    std::sort(sortie.begin(), sortie.end());
    EXPECT_EQ(sortie, (std::vector<int>{0, gameEnv->player->party[2]->charaId}));
    EXPECT_EQ(gameEnv->player->tickets, (decltype(gameEnv->player->tickets){}));

    // The log's Info lines at the scenario's set, its stage saves, the
    // intermission's entry and hand-over, in order.
    const std::string log = endLog();
    size_t at = 0;
    for (const char* line :
         {"scenario: set part 0, scenario 0", "scenario: set part 0, scenario 1", "scenario: stage save in slot 1",
          "scenario: set part 0, scenario 2", "scenario: stage save in slot 2", "intermission: enter scenario 2",
          "intermission: hand over map 0 with 2 units"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "no \"" << line << "\" after offset " << at << "\n" << log;
        at = found;
    }
}

}  // namespace
