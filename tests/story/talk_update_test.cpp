// The talk's frame: the lead-in, advancing, waits, choices, the menu, the
// backlog and closing.
#include "engine/sound_playback.h"
#include "engine/sound_tables.h"
#include "platform/sound.h"
#include "shell/dialog.h"
#include "story/talk_fixture.h"
#include "tests/support/build_paths.h"

// Checks both sides of each lead-in. In the story talk the message is still empty after 65 frames
// and there on the 66th; after setMode(5) it is empty after one frame and there on the second. A
// shift of one frame either way fails.
TEST_F(TalkTest, TheFirstMessageComesSixtyFiveFramesIntoAStoryTalkAndOneIntoAnEventTalk) {
    script("t", {"hello"});
    talk->start("t", "");
    frames(65);
    EXPECT_EQ(talk->message, "");
    frame();
    EXPECT_EQ(talk->message, "hello");

    setMode(5);
    talk->start("t", "");
    frame();
    EXPECT_EQ(talk->message, "");
    frame();
    EXPECT_EQ(talk->message, "hello");
}

// Each pause takes two clicks: one brings shownChars up to nextPause, the next moves nextPause to
// the following "/". In "ab/cd/ef" that gives 2, then 5, then -1 when no pause is left.
TEST_F(TalkTest, AdvancingJumpsToPausesThenShowsAllThenReadsOn) {
    script("t", {"ab/cd/ef", "", "next"});
    services.settings["textSpeed"] = 100;
    talk->start("t", "");
    leadIn();
    EXPECT_EQ(talk->nextPause, 2);
    click();
    EXPECT_EQ(talk->shownChars, 2);
    click();
    EXPECT_EQ(talk->nextPause, 5);  // the first "/" counts as a character
    click();
    EXPECT_EQ(talk->shownChars, 5);
    click();
    EXPECT_EQ(talk->nextPause, -1);
    EXPECT_EQ(talk->message, "ab/cd/ef");
    // The message is not fully shown here, yet the click reads on instead of completing it: 5 of 8
    // is past the halfway mark of 4.
    click();  // five characters shown reach half of the eight bytes
    EXPECT_EQ(talk->message, "next");
}

TEST_F(TalkTest, TheEndOfAStoryScriptGoesToTheIntermissionAfterSixtyFourFrames) {
    script("t", {"only"});
    setMode(3);
    talk->start("t", "");
    leadIn();
    click();  // the whole message
    click();  // past the end
    EXPECT_EQ(talk->endState, 1);
    EXPECT_EQ(talk->closeCountdown, 64);
    // Capturing starts only once the countdown is running, so the log searched below holds just
    // what the 64 closing frames write.
    beginLog();
    frames(64);
    EXPECT_NE(endLog().find("talk closed 1"), std::string::npos);
    EXPECT_FALSE(talk->active);
    EXPECT_EQ(env->mode, GameMode::Intermission);
    EXPECT_TRUE(calls.has("intermission"));
}

TEST_F(TalkTest, CtrlEndsAPlainWaitAfterTwoFramesButNotABgmPositionWait) {
    script("t", {"＠ウェイト、100", "", "after", "", "＠BGM、title", "＠ウェイトDLC、60000", "", "late"});
    services.settings["textSpeed"] = 0;
    talk->start("t", "");
    leadIn();
    EXPECT_EQ(talk->waitFrames, 100);
    // The first Ctrl frame cuts the wait from 100 to 1 instead of ending it. The second uses up
    // that last frame and reads the next message within the same frame.
    ctrlFrame();
    EXPECT_EQ(talk->waitFrames, 1);
    ctrlFrame();
    EXPECT_EQ(talk->message, "after");
    EXPECT_EQ(talk->waitFrames, 0);
}

TEST_F(TalkTest, ABgmPositionWaitWithoutAPlayingTrackEndsAtOnce) {
    script("t", {"＠ウェイトDLC、60000", "", "after"});
    talk->start("t", "");
    leadIn();
    // The wait is set up even though no track was started; it is the following frame that finds
    // nothing playing and drops the remaining 60000.
    EXPECT_EQ(talk->waitKind, TalkWaitBgm);
    frame();
    EXPECT_EQ(talk->message, "after");
    EXPECT_EQ(talk->waitFrames, 0);
}

// The choice line leaves the question's text in place and holds the script until a bar is clicked.
// "went a" directly follows the choice, so ending on "went b" shows that the label was jumped to
// and the script did not simply run on.
TEST_F(TalkTest, TwoChoicesShowBarsAndAClickGoesToTheLabel) {
    script("t", {"question?", "", "＠選択肢、A、B、*a、*b", "*a", "went a", "", "*b", "went b"});
    talk->start("t", "");
    leadIn();
    EXPECT_EQ(talk->message, "question?");
    click();  // all shown
    click();  // the choice line
    ASSERT_TRUE(talk->choicesShown);
    EXPECT_EQ(talk->message, "question?");
    ASSERT_EQ(talk->choiceButtons.size(), 2u);
    EXPECT_EQ(talk->choiceButtons[0].y, 238);
    EXPECT_EQ(talk->choiceButtons[1].y, 298);
    EXPECT_EQ(talk->choiceButtons[0].w, 1280);
    EXPECT_EQ(talk->choiceTexts[0], "A");
    // Neither Ctrl nor Enter moves on while choices are shown.
    ctrlFrame();
    services.inputRecords.keyState[28] = true;
    frame();
    EXPECT_TRUE(talk->choicesShown);
    click(640, 298);
    EXPECT_FALSE(talk->choicesShown);
    EXPECT_EQ(talk->message, "went b");
}

TEST_F(TalkTest, ThreeChoiceFieldsShowOneBarWithAnError) {
    // Three fields make 3 / 2 = 1 pair, so the first field is the text and the second, "B", is
    // taken as its label; "*a" is left over.
    EXPECT_NE(readAfterQuestion("＠選択肢、A、B、*a", {"*a", "a"}).find("[Error]\t選択肢の数がおかしい"),
              std::string::npos);
    ASSERT_TRUE(talk->choicesShown);
    ASSERT_EQ(talk->choiceButtons.size(), 1u);
    EXPECT_EQ(talk->choiceLabels[0], "B");
}

TEST_F(TalkTest, OneTextAndOneLabelShowOneBarThatWaitsForItsClick) {
    // "not a choice" stands right after the command, so it would become the message if anything
    // but the bar's click let the script continue.
    EXPECT_EQ(readAfterQuestion("＠選択肢、Go、*go", {"not a choice", "", "*go", "went"}).find("選択肢の数がおかしい"),
              std::string::npos);
    ASSERT_TRUE(talk->choicesShown);
    ASSERT_EQ(talk->choiceButtons.size(), 1u);
    EXPECT_EQ(talk->choiceButtons[0].y, 270);
    EXPECT_EQ(talk->choiceLabels[0], "*go");
    EXPECT_EQ(talk->message, "q");
    click();  // beside the bar
    ctrlFrame();
    EXPECT_TRUE(talk->choicesShown);
    EXPECT_EQ(talk->message, "q");
    click(640, 270);
    EXPECT_FALSE(talk->choicesShown);
    EXPECT_EQ(talk->message, "went");
}

// No field and one field both give zero whole pairs. No bar appears that could block the talk, and
// reading carries on to the next message in the same pass.
TEST_F(TalkTest, AChoiceLineWithoutAWholePairIsSkippedWithAnError) {
    for (const char* line : {"＠選択肢", "＠選択肢、A"}) {
        const std::string log = readAfterQuestion(line, {"shown next"});
        EXPECT_NE(log.find("[Error]\t選択肢の数がおかしい"), std::string::npos) << line;
        EXPECT_FALSE(talk->choicesShown) << line;
        EXPECT_EQ(talk->message, "shown next") << line;
    }
}

TEST_F(TalkTest, EndingsAndTheScenarioEndCloseWithTheirStates) {
    struct Case {
        const char* line;
        int state;
        const char* call;
    };
    // The script's ending number counts from 1 while the recorded call counts from 0. The closing
    // command follows "a" without a blank line, so the end state is already set after the lead-in,
    // without a click.
    const Case cases[] = {{"＠エンディング、1", 4, "ending 0"},
                          {"＠エンディング、2", 5, "ending 1"},
                          {"＠タイトル", 3, "title"},
                          {"＠終了", 2, "movie op1_1"}};
    for (const Case& c : cases) {
        calls.calls.clear();
        setMode(3);
        script("t", {"a", c.line, "never"});
        talk->start("t", "");
        leadIn();
        EXPECT_EQ(talk->endState, c.state) << c.line;
        EXPECT_EQ(talk->closeCountdown, 64) << c.line;
        frames(64);
        EXPECT_FALSE(talk->active) << c.line;
        EXPECT_TRUE(calls.has(c.call)) << c.line;
    }
    // The calls are cleared at the start of each round, so these two checks see only the last row
    // of the table; "＠終了" has to stay last.
    EXPECT_TRUE(calls.has("advance"));
    EXPECT_EQ(env->mode, GameMode::Story);  // unchanged by the scenario's end
}

TEST_F(TalkTest, AWheelNotchOpensTheBacklogAtItsLastFourEntries) {
    std::vector<std::string> lines;
    for (int i = 0; i < 22; ++i) {
        lines.push_back("m" + std::to_string(i));
        lines.push_back("");
    }
    script("t", lines);
    services.settings["textSpeed"] = 0;
    setMode(3);
    talk->start("t", "");
    leadIn();
    // With textSpeed 0 one click is enough per message, so 20 clicks lead from "m0" to "m20".
    for (int i = 0; i < 20; ++i) click();
    EXPECT_EQ(talk->message, "m20");
    beginLog();
    wheel();
    EXPECT_NE(endLog().find("talk backlog 20"), std::string::npos);
    EXPECT_TRUE(talk->backlogOpen);
    // The list opens four entries before its end: 20 - 4 = 16.
    EXPECT_EQ(talk->backlogScroll->position, 16);
    rightClick();
    EXPECT_FALSE(talk->backlogOpen);
}

TEST_F(TalkTest, TheTitleButtonAsksAndTheFirstAnswerClosesToTheTitle) {
    script("t", {"a", "", "b"});
    setMode(3);
    talk->start("t", "");
    leadIn();
    click(1184, 627);
    EXPECT_TRUE(talk->titleConfirmPending);
    EXPECT_EQ(dialogState().text, "タイトル画面へ戻りますか？");
    // The talk picks up the answer from the shared dialog state on its next frame, so the result
    // is set by hand and a frame is run. It then closes with state 3, the same as "＠タイトル".
    dialogState().result = 0;
    frame();
    EXPECT_EQ(talk->endState, 3);
    EXPECT_EQ(talk->closeCountdown, 64);
    // The dialog state is not part of the talk, so the answer is taken back here to keep it from
    // reaching a later dialog.
    dialogState().result = -1;
}

TEST_F(TalkTest, SkipModeOnlyEndsOnTheFirstClick) {
    script("t", {"a", "", "b", "", "c"});
    services.settings["textSpeed"] = 0;
    setMode(3);
    talk->start("t", "");
    leadIn();
    talk->skipForbidden = true;  // keep skip mode from advancing on its own
    click(1184, 550);
    EXPECT_TRUE(talk->skipMode);
    // This click is used up by leaving skip mode: the message stays "a", and only the click after
    // it reads on.
    click();
    EXPECT_FALSE(talk->skipMode);
    EXPECT_EQ(talk->message, "a");
    click();
    EXPECT_EQ(talk->message, "b");
}

TEST_F(TalkTest, ARightClickTogglesTheWindowUnlessACommandHidesIt) {
    script("t", {"a", "", "＠強制会話消去、1", "b"});
    talk->start("t", "");
    leadIn();
    rightClick();
    EXPECT_FALSE(talk->windowVisible);
    rightClick();
    EXPECT_TRUE(talk->windowVisible);
    services.settings["textSpeed"] = 0;
    click();
    EXPECT_TRUE(talk->windowForcedHidden);
    // The command's hiding is a flag of its own beside windowVisible. While it is set the right
    // click toggles nothing, so windowVisible stays true where the earlier right click made it
    // false.
    rightClick();
    EXPECT_TRUE(talk->windowVisible);
}

TEST_F(TalkTest, TheWarMapCameraMovingHoldsTheWholeFrame) {
    script("t", {"a"});
    talk->start("t", "");
    shell.cameraMoving = true;
    // 100 frames are well beyond the 66 that bring up the first message, so a frame count still at
    // 0 means that not even the lead-in advanced.
    frames(100);
    EXPECT_EQ(talk->frameCount, 0);
}

TEST_F(TalkTest, CtrlDoesNotShortenAWaitForAPlayingTrack) {
    const platform::Handle tone = platform::LoadSound((testsupport::testData() + "/sound/tone.ogg").c_str());
    ASSERT_GE(tone, 0);
    Zorel::soundTables().bgmTable.assign(1, Zorel::Sound(tone, 44100, 1.0f));
    script("t", {"＠BGM、Title", "＠ウェイトDLC、60000", "", "after"});
    talk->start("t", "");
    leadIn();
    ASSERT_EQ(talk->currentBgm, 0);
    // The track must really be playing, since a wait without one ends at once and the Ctrl frames
    // below would then prove nothing.
    ASSERT_EQ(platform::IsSoundPlaying(tone), 1);
    for (int i = 0; i < 5; ++i) ctrlFrame();
    EXPECT_EQ(talk->waitFrames, 60000);
    EXPECT_EQ(talk->message, "");
    // The sound table is shared beyond this test, so the track is stopped first and its entry
    // removed afterwards.
    Zorel::fadeOutBgm(0);
    Zorel::soundTables().bgmTable.clear();
}

TEST_F(TalkTest, EndingOneKeepsTheMusicAndEndingTwoStopsIt) {
    const platform::Handle tone = platform::LoadSound((testsupport::testData() + "/sound/tone.ogg").c_str());
    ASSERT_GE(tone, 0);
    Zorel::soundTables().bgmTable.assign(1, Zorel::Sound(tone, 44100, 1.0f));
    for (int n : {1, 2}) {
        script("t", {"＠BGM、Title", "＠エンディング、" + std::to_string(n)});
        talk->start("t", "");
        // Running the script directly skips the lead-in and the closing frames, so the sound is
        // checked right after the ending command itself. The end state is the ending's number plus
        // 3: 4 for the first, 5 for the second.
        talk->runScript();
        EXPECT_EQ(talk->endState, n + 3);
        EXPECT_EQ(platform::IsSoundPlaying(tone), n == 1 ? 1 : 0) << n;
        // Stops the track that ending one leaves playing, so that the second round starts from
        // silence.
        Zorel::fadeOutBgm(0);
    }
    Zorel::soundTables().bgmTable.clear();
}
