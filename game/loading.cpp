/*
 * Runs the boot sequence from one frame counter, which update advances and draw reads for the
 * fades and the bar. Load phase 1 runs at frame 32; the first frame with no load pending is kept
 * in drainedAt, and phase 2 follows 32 frames after it. Asynchronous loading stays on from
 * construction until that drain.
 */
#include "game/loading.h"

#include <algorithm>

#include "engine/color.h"
#include "engine/constants.h"
#include "engine/file.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/window.h"
#include "game/game.h"

namespace {

constexpr int barLeft = 340, barTop = 620, barRight = 940, barBottom = 628;

void setAsyncLoading(bool on) {
    Zorel::loaderOptions().asyncLoadMirror = on;
    platform::SetAsyncLoading(on ? 1 : 0);
}

// Opacity of a layer that fades in at `fadeInStep` per frame and out from
// `fadeOutBase`: full while neither fade runs.
void setFadeBlend(int c, int d, int fadeInStep, int fadeOutBase) {
    if (c < loadingFadeFrames) {
        platform::SetBlendMode(17, c * fadeInStep);
    } else if (d != 0 && c - d <= loadingFadeFrames) {
        // Sixteen frames after d the picture is at -16 * 8 + 255 = 127 and the bar at -16 * 4 +
        // 128 = 64.
        platform::SetBlendMode(17, (d - c) * fadeInStep + fadeOutBase);
    }
}

}  // namespace

CLoading::CLoading(CGame& game) : picture(system2Path + "loading.png"), game(game) { setAsyncLoading(true); }

void CLoading::update() {
    if (counter == loadingFadeFrames) {
        game.loadResources();
        pendingAtLoad = platform::GetPendingAsyncLoads();
    }
    // Zero can stand for "not drained yet" because the counter is at least 32 here.
    if (counter >= loadingFadeFrames && drainedAt == 0 && platform::GetPendingAsyncLoads() == 0) {
        setAsyncLoading(false);
        drainedAt = counter;
    }
    if (drainedAt != 0 && counter == drainedAt + loadingFadeFrames) game.finishLoading();
    ++counter;
}

void CLoading::draw() {
    if (gameEnv->mode != GameMode::Loading) return;
    int width = 0, height = 0;
    platform::GetClientAreaSize(&width, &height);
    const int c = counter, d = drainedAt;
    Zorel::Box(0, 0, width, height).draw(Zorel::Black, true);
    setFadeBlend(c, d, 8, 255);
    picture.draw(0, 0, 1.0f, 0.0f, false);
    // Between the fades setFadeBlend sets nothing, so full opacity has to be restored after each
    // faded layer.
    Zorel::setDrawBlend(17, 255);
    setFadeBlend(c, d, 4, 128);
    Zorel::Box(barLeft, barTop, barRight, barBottom).draw(Zorel::White, true);
    Zorel::setDrawBlend(17, 255);
    Zorel::Box(barLeft - 1, barTop - 1, barRight + 1, barBottom + 1).draw(Zorel::White, false);
    if (pendingAtLoad != 0) {
        const int pending = platform::GetPendingAsyncLoads();
        // With 40 loads counted and 10 left, 940 - 15 * 10 puts the edge at 790.
        int right = static_cast<int>(barRight - (600.0 / pendingAtLoad) * pending);
        // More loads queued after the count was taken would push the bar past its track.
        right = std::clamp(right, barLeft, barRight);
        Zorel::Box(barLeft, barTop, right, barBottom).draw(Zorel::RGB(192, 32, 32), true);
    }
}
