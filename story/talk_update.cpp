// One frame of the talk scene: the lead-in, advancing, waits, choices, the
// talk menu, the backlog, the window toggle and view panning, and closing.
#include <algorithm>

#include "database/sound_effects.h"
#include "engine/game_services.h"
#include "engine/sound_playback.h"
#include "engine/sound_tables.h"
#include "platform/sound.h"
#include "shell/dialog.h"
#include "shell/scroll.h"
#include "story/talk.h"

namespace {

Zorel::InputRecords& input() { return Zorel::gameServices().input(); }

bool mousePressed(int button) {
    // True only in the frame the button goes down, so holding it does not click again.
    const auto& in = input();
    return in.mouseButtons[static_cast<size_t>(button)] && !in.prevMouseButtons[static_cast<size_t>(button)];
}

bool mouseHeld(int button) { return input().mouseButtons[static_cast<size_t>(button)]; }

bool keyPressed(int key) {
    const auto& in = input();
    return in.keyState[static_cast<size_t>(key)] && !in.prevKeyState[static_cast<size_t>(key)];
}

bool ctrlHeld() { return input().keyState[29] || input().keyState[157]; }

// Milliseconds BGM n has played, or -1 when it is no track that plays.
double bgmPositionMs(int n) {
    // The range is tested before the table is read; the negative result tells the wait in update
    // that there is nothing to wait for.
    if (n < 0 || n >= static_cast<int>(Zorel::soundTables().bgmTable.size())) return -1;
    const Zorel::Sound& track = Zorel::soundTables().bgmTable[static_cast<size_t>(n)];
    if (track.kitHandle() < 0 || track.frequency <= 0 || platform::IsSoundPlaying(track.kitHandle()) != 1) return -1;
    // Samples over samples per second: 88200 samples at 44100 give 2000 milliseconds.
    return static_cast<double>(platform::GetSoundPlaySample(track.kitHandle())) * 1000.0 / track.frequency;
}

}  // namespace

void CTalk::update() {
    // While the war camera moves the whole talk stands still, counters and script included.
    if (shell().warCameraMoving()) return;
    view.step();
    shake.step();
    // While the title question is open neither input nor the talk's counters run. Answer 0 starts
    // the closing countdown, 1 returns to the talk, and any other result keeps waiting.
    if (titleConfirmPending) {
        if (dialogState().result == 0) {
            closeCountdown = 64;
            endState = TalkEndTitle;
            Zorel::playSe(numberOf(SoundEffect::Ok));
            titleConfirmPending = false;
        } else if (dialogState().result == 1) {
            titleConfirmPending = false;
        }
    } else {
        // Only one branch runs per frame, in order of rank: closing, a wait, the save screen, the
        // options, the backlog, and last the talk's own input. An open screen therefore keeps
        // clicks from the message below.
        if (closeCountdown > 0) {
            if (--closeCountdown == 0) closeTalk();
        } else if (waitFrames > 0) {
            if (waitKind == TalkWaitBgm) {
                // For this kind waitFrames is no frame count but a position in the track in
                // milliseconds: 5000 ends the wait once the music is past five seconds.
                const double position = bgmPositionMs(currentBgm);
                // No track to wait for: the wait would never end.
                if (position < 0 || waitFrames < static_cast<int>(position)) {
                    waitFrames = 0;
                    unitsRunDuringWait = false;
                    runScript();
                }
            } else {
                --waitFrames;
                // Ctrl cuts the wait to one remaining frame: 40 becomes 39, then 1, and the next
                // frame ends it. The test for at least 1 keeps a wait that has just reached 0 from
                // being set back to 1.
                if (ctrlHeld() && !skipForbidden && waitFrames >= 1) waitFrames = 1;
                if (waitFrames == 0) {
                    // Cleared before the script goes on, so that a value set by its next commands
                    // is kept.
                    unitsRunDuringWait = false;
                    runScript();
                }
            }
        } else if (extras().saveOpen()) {
            extras().updateSave();
        } else if (shell().configOpen()) {
            shell().updateConfig();
        } else if (backlogOpen) {
            backlogScroll->update();
            if ((mousePressed(0) && backlogClose.isHover()) || mousePressed(1)) {
                Zorel::playSe(numberOf(SoundEffect::Cancel));
                backlogOpen = false;
            }
        } else {
            updateInput();
        }

        // Portraits that finished their removal go after the loop, so that
        // none is skipped or visited after its deletion.
        for (CCutin* portrait : portraits) portrait->update();
        std::erase_if(portraits, [](CCutin* portrait) {
            if (!portrait->isRemoved()) return false;
            delete portrait;
            return true;
        });
        const int speed = Zorel::gameServices().setting("textSpeed");
        // A speed of 3 shows one more character every third frame. Speed 0 is tested first, which
        // also keeps the remainder from dividing by zero.
        if (!extras().saveOpen() && (speed == 0 || frameCount % speed == 0)) ++shownChars;
        ++choiceFrames;
        if (backgroundEffect > 0) ++backgroundEffectFrames;
        if (foregroundEffect > 0) ++foregroundEffectFrames;
        if (flashFrames > 0) --flashFrames;
        if (backgroundFade > 0) --backgroundFade;
        if (placeFrames > 0) --placeFrames;
        ++frameCount;
    }
    // This part also runs while the title question is open. battleFrames is not counted down
    // during an active fight, so the fight goes on until it is no longer active and the black veil
    // then fades.
    if (fight().active() && battleFrames > 0)
        fight().update();
    else if (battleFrames > 0)
        --battleFrames;
    if (cardFrames > 0) --cardFrames;
    if (unitsRunDuringWait) shell().updateWarUnits();
}

void CTalk::closeTalk() {
    active = false;
    shell().clearWarTargets();
    // The talk owns its portraits; the list is emptied right after the deletion so that no
    // dangling pointer is left for a later update or draw.
    for (CCutin* portrait : portraits) delete portrait;
    portraits.clear();
    Zorel::String("talk closed %d", endState).logInfo();
    switch (endState) {
    case TalkEndClose:
        break;
    case TalkEndIntermission:
        if (gameEnv) gameEnv->setMode(GameMode::Intermission);
        campaign().enterIntermission();
        break;
    case TalkEndScenario: {
        const int scenario = campaign().scenarioNumber();
        if (scenario == 0) extras().playMovie("op1_1");
        if (scenario == 17) extras().playMovie("op1_2");
        if (scenario == 26) extras().playMovie("op3");
        campaign().startAdvance();
        break;
    }
    case TalkEndTitle:
        shell().resetTitle();
        if (gameEnv) gameEnv->setMode(GameMode::Title);
        break;
    default:
        // End state 4 is ending variant 0, 5 is variant 1, and so on.
        if (endState >= 4) {
            if (gameEnv) gameEnv->setMode(GameMode::Ending);
            extras().startEnding(endState - 4);
        }
        break;
    }
}

void CTalk::openBacklog() {
    backlogOpen = true;
    backlogScroll->total = static_cast<int>(backlog.size());
    backlogScroll->position = std::clamp(backlogScroll->position, 0, std::max(0, backlogScroll->maximum()));
    // Opens at the newest entries, four to a page: ten entries start at 6. With fewer than four
    // this is negative, which drawBacklog treats as 0.
    backlogScroll->position = backlogScroll->total - 4;
    Zorel::playSe(numberOf(SoundEffect::Ok));
    Zorel::String("talk backlog %d", backlogScroll->total).logInfo();
}

void CTalk::updateInput() {
    // The script's first run comes one frame after the 64-frame lead-in is complete; before that
    // no input is taken.
    if (frameCount == 65) runScript();
    if (frameCount < 65) return;
    const bool leftPress = mousePressed(0);
    if (waitForClick) {
        if (leftPress) {
            waitForClick = false;
            runScript();
        }
        return;
    }
    if (choicesShown) {
        for (size_t k = 0; k < choiceButtons.size(); ++k) {
            if (!choiceButtons[k].isHover() || !leftPress) continue;
            Zorel::playSe(numberOf(SoundEffect::Ok));
            choicesShown = false;
            auto found = labels.find(choiceLabels[k]);
            // A choice whose label is unknown continues at the first line of the script.
            currentLine = found == labels.end() ? 0 : found->second;
            runScript();
            // The loop must end here, because the script just run may have set up new choices in
            // the lists it walks.
            break;
        }
        if (menuButtons[0].isHover() && leftPress) {
            extras().openSave(false);
            Zorel::playSe(numberOf(SoundEffect::Ok));
        }
        return;
    }
    if (skipMode) {
        // The press that stops skipping is used up by it and does not advance the message too.
        if (leftPress || mousePressed(1) || keyPressed(28)) {
            skipMode = false;
            return;
        }
    }
    if (storyMode()) {
        bool handled = false;
        if (menuButtons[0].isHover() && leftPress && !systemMessageShown) {
            if (!saveForbidden) {
                extras().openSave(true);
                Zorel::playSe(numberOf(SoundEffect::Ok));
            }
            // Set even when saving is forbidden, so a click on the button never counts as a click
            // on the message.
            handled = true;
        } else if (menuButtons[1].isHover() && leftPress) {
            skipMode = !skipMode;
            Zorel::playSe(numberOf(SoundEffect::Ok));
            handled = true;
        } else if (((menuButtons[2].isHover() && leftPress) || input().mouseWheel > 0) && !windowForcedHidden) {
            openBacklog();
            handled = true;
        } else if (menuButtons[3].isHover() && leftPress) {
            shell().openConfig();
            Zorel::playSe(numberOf(SoundEffect::Ok));
            handled = true;
        } else if (menuButtons[4].isHover() && leftPress) {
            openDialog("タイトル画面へ戻りますか？", 2, 0);
            titleConfirmPending = true;
            return;
        }
        if (handled) return;
    }
    if (panMode) {
        const auto& in = input();
        if (mouseHeld(1)) {
            // The view follows the mouse within 160 by 90 pixels and the zoom grows by 0.2 a
            // frame, from 1 to 2 in five frames. Letting go resets all three at once.
            view.x = std::clamp(view.x + static_cast<float>(in.mouseX - lastMouseX), -160.0f, 160.0f);
            view.y = std::clamp(view.y + static_cast<float>(in.mouseY - lastMouseY), -90.0f, 90.0f);
            view.z = std::clamp(view.z + 0.2f, 1.0f, 2.0f);
        } else {
            view.x = view.y = 0.0f;
            view.z = 1.0f;
        }
        // Stored every frame in this mode, also without the button, so a new drag starts from the
        // current place and does not jump.
        lastMouseX = in.mouseX;
        lastMouseY = in.mouseY;
    } else if (mousePressed(1) && !windowForcedHidden) {
        windowVisible = !windowVisible;
    }
    if (campaign().titleCardRunning()) return;
    if (leftPress || ((ctrlHeld() || skipMode) && !skipForbidden) || keyPressed(28)) advance();
}

void CTalk::advance() {
    windowVisible = true;
    const int half = static_cast<int>(message.size()) / 2;
    // With a pause ahead, a press first shows the text up to it, and only a press after that moves
    // on to the next pause. -1 means no pause is left.
    if (nextPause != -1) {
        if (shownChars >= nextPause)
            nextPause = nextPausePoint(message, nextPause);
        else
            shownChars = nextPause;
    } else if (shownChars < half) {
        // The first press completes a message that is still appearing; the next one runs the
        // script on.
        shownChars = half;
    } else if (currentLine < static_cast<int>(lines.size())) {
        runScript();
    } else {
        finishScript();
    }
}

// The end of the script: a story talk goes on to the intermission, any other
// talk closes and hands the frame back to its scene.
void CTalk::finishScript() {
    if (storyMode()) {
        endState = TalkEndIntermission;
        // 64 frames give the white veil in drawVeils time to close before closeTalk runs.
        closeCountdown = 64;
    } else {
        endState = TalkEndClose;
        // A countdown of 1 closes the talk in the next update.
        closeCountdown = 1;
        shell().clearWarTargets();
    }
}
