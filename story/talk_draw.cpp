// Drawing the talk scene: the picture (in story mode through the talk
// camera), portraits, place caption, message window, menu, choices,
// backlog, character card and the closing and fight veils. The talk is laid
// out on the 1280 x 720 logical screen whatever the window's size.
#include <algorithm>
#include <cmath>

#include "engine/color.h"
#include "engine/game_services.h"
#include "engine/text.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "shell/scroll.h"
#include "story/talk.h"

namespace {

constexpr int screenW = 1280;
constexpr int screenH = 720;

// Callers pass raw ramps that can leave the range, such as 4 * 64 = 256 or 255 - 4 * 64 = -1; the
// clamp brings both back into 0 to 255.
void blend(int opacity) { platform::SetBlendMode(17, std::clamp(opacity, 0, 255)); }
// The blend mode stays set until it is changed, so the drawing steps call this when done;
// otherwise the next picture would inherit their opacity.
void blendFull() { platform::SetBlendMode(17, 255); }

void fill(int r, int g, int b, int opacity) {
    blend(opacity);
    platform::DrawRect(0, 0, screenW, screenH, platform::GetColor(r, g, b), 1);
    blendFull();
}

// The game's off-screen target, or the back buffer while there is none.
void selectGameScreen() {
    if (gameEnv && !gameEnv->screen.empty())
        platform::SelectDrawTarget(gameEnv->screen.getHandle());
    else
        platform::SelectDrawTarget(platform::kBackBuffer);
}

// A picture wider than the screen is drawn at half size, so one 2560 pixels wide fills exactly
// 1280.
float backgroundScale(const Zorel::Sprite& picture) { return picture.width > 1280 ? 0.5f : 1.0f; }

void drawBackgroundPicture(const Zorel::Sprite& picture) {
    picture.drawRota(640, 360, backgroundScale(picture), 0.0f, false);
}

// The sign is tested before the cast, because a negative frame would turn into a huge size_t.
// Callers pass speaker + 1, which can lie outside the loaded pictures.
bool inFrames(int frame, size_t count) { return frame >= 0 && static_cast<size_t>(frame) < count; }

Zorel::String messageStyle() { return Zorel::String("talk%d", Zorel::gameServices().setting("textType")); }

// The window's opacity factor during a wait.
float windowFactor(int waitFrames, int waitTotal, int waitKind) {
    // These cases leave the window fully visible: no wait, a wait without a fade, and a wait for
    // music.
    if (waitFrames <= 0 || waitKind == TalkWaitNoFade || waitKind == TalkWaitBgm) return 1.0f;
    const float w = static_cast<float>(waitFrames);
    // In the last 16 frames the window returns: 8 frames left give 0.5, 4 give 0.75. The Out and
    // InOut kinds keep it hidden here. This test comes first, so a wait shorter than 16 frames has
    // no fade-out.
    if (waitFrames < 16) {
        if (waitKind == TalkWaitOut || waitKind == TalkWaitInOut) return 0.0f;
        return 1.0f - w / 16.0f;
    }
    if (waitKind == TalkWaitIn || waitKind == TalkWaitInOut) return 0.0f;
    // At the start, waitTotal - waitFrames is the time already waited: 4 frames give 0.75, 16 or
    // more give 0, which holds until the last 16 frames.
    return std::max(0.0f, 1.0f - static_cast<float>(waitTotal - waitFrames) / 16.0f);
}

}  // namespace

// In story mode the picture goes to talkScreen, which stays selected as the target until
// showThroughTalkCamera chooses the next one. Otherwise it goes straight to the target that is
// already selected.
void CTalk::drawBackground(bool story) {
    if (story) {
        platform::SelectDrawTarget(talkScreen.getHandle());
        platform::ClearDrawTarget();
        platform::DrawRect(0, 0, screenW, screenH, platform::GetColor(0, 0, 0), 1);
    }
    // The scene's lead-in: frame 32 gives 128, frame 63 gives 252, and from frame 64 on the
    // picture is opaque.
    const int pictureOpacity = frameCount < 64 ? 4 * frameCount : 255;
    const bool wide = background.width > 1280 || previousBackground.width > 1280;
    blend(pictureOpacity);
    if (backgroundEffect > 0) {
        drawBackgroundPicture(previousBackground);
        drawBackgroundEffect(screenW, screenH);
    } else if (backgroundFade > 0) {
        if (!wide) {
            drawBackgroundPicture(previousBackground);
            // backgroundFade counts down to 0 in update, so the mask's threshold falls by 4 a
            // frame until the new picture has replaced the old one.
            platform::DrawGraphWithBlendMask(0, 0, background.getHandle(), 1, transitionMask, 4 * backgroundFade, 255);
        } else {
            drawBackgroundPicture(previousBackground);
            // When either picture is wide, a plain cross-fade over the old one is used instead of
            // the mask: backgroundFade 32 gives 127. The minimum keeps the new picture from
            // outrunning the scene's lead-in.
            blend(std::min(pictureOpacity, 255 - 4 * backgroundFade));
            drawBackgroundPicture(background);
        }
    } else {
        drawBackgroundPicture(background);
    }
    blendFull();
}

// The talk camera: the picture seen from 323 / zoom in front of the screen
// plane, the picture itself 300 behind it (plus the shake).
void CTalk::showThroughTalkCamera() {
    // In monochrome everything drawn from here on collects in monochromeScreen, which draw()
    // filters and copies to the game's screen at its end.
    platform::SelectDrawTarget(
        monochrome ? monochromeScreen.getHandle()
                   : (gameEnv && !gameEnv->screen.empty() ? gameEnv->screen.getHandle() : platform::kBackBuffer));
    if (monochrome) {
        platform::ClearDrawTarget();
    }
    const float zoom = view.z;
    // Zoom 1 without shake gives 300 + 323 = 623 and so scale 1; zoom 2 gives 461.5 and about
    // 1.35. A zoom of 0 or less takes a huge distance instead of dividing by zero, and the picture
    // shrinks to almost nothing.
    const float distance = 300.0f + shake.z + (zoom > 0.0f ? 323.0f / zoom : 1.0e9f);
    const float scale = distance > 0.0f ? 623.0f / distance : 0.0f;
    // The offsets are multiplied by the scale, so a shift grows with the zoom. A positive view.x
    // moves the picture left and a positive shake.x moves it right, while positive y values of
    // both move it up.
    const float cx = 640.0f + (shake.x - view.x) * scale;
    const float cy = 360.0f + (-view.y - shake.y) * scale;
    talkScreen.drawRotaF(cx, cy, scale, 0.0f, false);
}

void CTalk::drawPlaceCaption() {
    const int t = placeFrames;
    // placeFrames counts down: from 300 to 237 the caption fades in (299 gives 4, 237 gives 252),
    // then it stays opaque, and below 64 it fades out.
    blend(t > 236 ? (300 - t) * 4 : (t < 64 ? 4 * t : 255));
    placePlate.draw(0, 56, 1.0f, 0.0f, false);
    drawText(placeName, "talkPlace", 16, 64, 0, 0, -1, false, 224, false);
    if (!placeSubText.empty()) drawText(placeSubText, "talkTime", 16, 96, 0, 0, -1, false, 224, false);
    blendFull();
}

void CTalk::drawSpeakerName(int windowTop, float opacityFactor) {
    if (speaker != 42 && speaker != -1) {
        blendFull();
        nameBack.draw(9, windowTop - 47, 1.0f, 0.0f, false);
    }
    // The picture lists are shifted by one, so speaker -1 takes entry 0; it gets no name backing,
    // though. A speaker outside the lists draws neither icon nor plate.
    const int frame = speaker + 1;
    if (inFrames(frame, nameIcons.size())) {
        blend(static_cast<int>(128.0f * opacityFactor));
        nameIcons[static_cast<size_t>(frame)].drawRota(136, windowTop + 80, 1.0f, 0.0f, false);
    }
    blend(static_cast<int>(255.0f * opacityFactor));
    if (inFrames(frame, namePlates.size()))
        namePlates[static_cast<size_t>(frame)].drawRota(136, windowTop + 80, 1.0f, 0.0f, false);
}

void CTalk::drawMessageWindow(bool story) {
    const float a = windowFactor(waitFrames, waitTotal, waitKind);
    const int Y = raisedWindow ? 280 : 502;
    blend(static_cast<int>(192.0f * a));
    windowImage.draw(0, Y, 1.0f, 0.0f, false);
    const bool waiting = waitFrames > 0 && waitKind != TalkWaitNoFade && waitKind != TalkWaitBgm;
    // `waiting` is exactly the opposite of windowFactor's early return, so the name is drawn only
    // when the factor is 1 and is gone during the whole of a fading wait.
    if (!waiting) drawSpeakerName(Y, a);
    const std::vector<Zorel::String> textLines = message.split("\n");
    // A message is centred when it has exactly two lines and its first two bytes are the
    // full-width space; the length test demands something after that space.
    const bool centred = message.size() >= 3 && textLines.size() == 2 && message.compare(0, 2, "　") == 0;
    const int limit = Zorel::gameServices().setting("textSpeed") == 0 ? -1 : shownChars;
    const Zorel::String style = messageStyle();
    if (centred)
        drawText(message, style, 640, static_cast<float>(Y + 30), 1, 0, limit, false, -1, false);
    else
        drawText(message, style, 285, static_cast<float>(Y + 30), 0, 0, limit, false, -1, false);
    blendFull();
    // shownChars counts characters of two bytes, hence the halved size, the same limit advance()
    // uses. The cursor then blinks, 20 frames on and 20 off.
    const bool complete = !message.empty() && shownChars >= static_cast<int>(message.size()) / 2;
    if (complete && waitKind != TalkWaitBgm && (frameCount / 20) % 2 == 0) {
        if (centred) {
            cursor.drawRota(640, Y + 115, 1.0f, 0.0f, false);
        } else {
            const Zorel::String last = textLines.empty() ? Zorel::String() : textLines.back();
            const int w = drawText(last, style, 0, 0, 0, 0, -1, true, -1, false);
            const int n = static_cast<int>(textLines.size());
            // The text starts at x 285, so w + 301 puts the cursor's centre 16 pixels behind the
            // last line. Each line adds 35 pixels: two lines give Y + 80.
            cursor.drawRota(w + 301, Y + 10 + 35 * n, 1.0f, 0.0f, false);
        }
    }
    if (story && !raisedWindow && waitKind != TalkWaitBgm)
        for (Zorel::PushRect& button : menuButtons) button.draw(0.0f);
}

void CTalk::drawChoices() {
    // choiceFrames rises by one a frame in update, so the bars are opaque after 16 frames.
    blend(std::min(255, 16 * choiceFrames));
    const int textType = Zorel::gameServices().setting("textType");
    for (size_t k = 0; k < choiceButtons.size(); ++k) {
        Zorel::PushRect& bar = choiceButtons[k];
        const bool hovered = bar.isHover();
        (hovered ? choiceBars[1] : choiceBars[0]).drawRota(bar.x, bar.y, 1.0f, 0.0f, false);
        const Zorel::String style("choice%d%s", textType, hovered ? "Select" : "");
        drawText(choiceTexts[k], style, static_cast<float>(screenW / 2), static_cast<float>(bar.y - 12), 1, 0, -1,
                 false, -1, false);
    }
    blendFull();
}

void CTalk::drawBacklog() {
    backlogBack.draw(0, 0, 1.0f, 0.0f, false);
    // openBacklog sets the position to total - 4, which is -2 for two entries; the maximum keeps
    // the index from going below the first entry.
    const int first = std::max(0, backlogScroll->position);
    const Zorel::String style = messageStyle();
    for (int j = 0; j < 4; ++j) {
        const int index = first + j;
        if (index >= static_cast<int>(backlog.size())) break;
        const TalkBacklogEntry& entry = backlog[static_cast<size_t>(index)];
        const int y = 93 + 150 * j;
        if (inFrames(entry.speaker + 1, backlogPlates.size()))
            backlogPlates[static_cast<size_t>(entry.speaker + 1)].draw(24, y + 13, 1.0f, 0.0f, false);
        const int lineCount = static_cast<int>(entry.text.split("\n").size());
        // There is one bar picture for each height of one to three lines; a longer entry is drawn
        // without a bar.
        if (lineCount >= 1 && lineCount <= 3)
            backlogBars[static_cast<size_t>(lineCount - 1)].draw(279, y, 1.0f, 0.0f, false);
        drawText(entry.text, style, 348, static_cast<float>(y + 15), 0, 0, -1, false, -1, false);
    }
    backlogScroll->draw();
}

// The card rises 160 pixels into place with a cubic ease-out while it fades in.
void CTalk::drawRisingCard() {
    blend(255 - 16 * cardFrames);
    // cardFrames counts down from 16: at 16 the rise is 0 and the card sits at y 520, at 8 it has
    // risen 140 to y 380, and at 0 it rests at y 360.
    const float s = static_cast<float>(16 - cardFrames) / 16.0f - 1.0f;
    const float rise = (s * s * s + 1.0f) * 160.0f;
    extras().drawCharacterCard(cardChara, screenW / 2, static_cast<int>(static_cast<float>(screenH / 2 + 160) - rise));
    blendFull();
}

// The white veil of a closing talk, then the fight or its black veil.
void CTalk::drawVeils() {
    // A countdown from 64 takes the veil from clear to 251 at its last frame, so the scene is
    // white when closeTalk runs. The remaining end states close without a veil.
    if (closeCountdown > 0 && ((endState >= 1 && endState <= 6) || endState == 8))
        fill(255, 255, 255, 255 - 4 * closeCountdown);

    if (fight().active() && battleFrames > 0)
        fight().draw();
    else if (battleFrames > 0)
        fill(0, 0, 0, 4 * battleFrames);
}

// The order is the stacking: the flash lies under portraits and window, the save and options
// screens cover the talk, and the veils cover those. Portraits and window wait until the 64-frame
// lead-in is over.
void CTalk::draw() {
    const bool story = storyMode();
    drawBackground(story);
    if (story) showThroughTalkCamera();
    if (flashFrames > 0) fill(255, 255, 255, 8 * flashFrames);
    if (frameCount >= 64)
        for (CCutin* portrait : portraits) portrait->draw();
    if (placeFrames > 0) drawPlaceCaption();
    if (frameCount >= 64 && windowVisible && !windowForcedHidden && !shell().warCameraMoving())
        drawMessageWindow(story);
    if (choicesShown) drawChoices();
    if (backlogOpen) drawBacklog();
    if (waitForClick) drawRisingCard();
    if (extras().saveOpen()) extras().drawSave();
    if (shell().configOpen()) shell().drawConfig();
    drawVeils();
    // This has to come last, since only what is already in monochromeScreen turns grey. The
    // condition includes story because only showThroughTalkCamera selects that screen.
    if (monochrome && story) {
        selectGameScreen();
        platform::ApplyGraphFilter(monochromeScreen.getHandle(), platform::Filter::Mono, 0, 0);
        monochromeScreen.draw(0, 0, 1.0f, 0.0f, false);
    }
}
