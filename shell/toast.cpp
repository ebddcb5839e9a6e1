/*
 * Queues short notices, slides each in from the right edge, then fades it out and drops it. The
 * queue, lock and per-frame count live in one shared state that each new CToast resets. While the
 * lock is on, update and draw both stop, so waiting toasts keep their remaining time.
 */
#include "shell/toast.h"

#include "database/sound_effects.h"
#include "engine/color.h"
#include "engine/constants.h"
#include "engine/sound_playback.h"
#include "engine/text.h"

ToastState& toastState() {
    static ToastState state;
    return state;
}

namespace {

constexpr int toastLife = 180;
constexpr int slideFrames = 32;
constexpr int slideWidth = 272;
constexpr int fadeFrames = 32;

}  // namespace

CToast::CToast() : background(systemPath + "toast.png") {
    Zorel::loadDivSprites(systemPath + "toasticon.png", 16, 4, 4, 32, 32, icons.data());
    toastState().queue.clear();
    toastState().lock = false;
    toastState().addedThisFrame = 0;
}

void CToast::add(const Zorel::String& text, int kind) {
    if (kind != 0 && kind != 6) return;
    ToastEntry entry;
    entry.text = text;
    entry.life = toastLife;
    entry.kind = kind;
    entry.lifeMax = toastLife;
    // The row is fixed here from the queue's length, so a third toast gets 96 * 2 + 16 = 208 and
    // stays there when earlier ones expire.
    entry.y = 96 * static_cast<int>(toastState().queue.size()) + 16;
    // Staggers toasts added between two updates: three of them wait 0, 16 and 32 frames.
    entry.delay = 16 * toastState().addedThisFrame;
    toastState().queue.push_back(entry);
    ++toastState().addedThisFrame;
}

void CToast::setLock(bool locked) { toastState().lock = locked; }

void CToast::update() {
    if (toastState().lock) return;
    toastState().addedThisFrame = 0;
    for (auto it = toastState().queue.begin(); it != toastState().queue.end();) {
        if (it->delay > 0) {
            --it->delay;
            ++it;
            continue;
        }
        // True in one update only, the second after the delay has run out, so the sound plays once
        // per toast.
        if (it->life == toastLife - 1) Zorel::playSe(numberOf(SoundEffect::Notice));
        // Compares the value before the decrement, so a toast goes when its life drops from 1 to
        // 0; erase then supplies the next iterator.
        if (it->life-- == 1)
            it = toastState().queue.erase(it);
        else
            ++it;
    }
}

void CToast::draw() {
    if (toastState().lock) return;
    const int screenWidth = Zorel::getWindowWidth();
    for (const ToastEntry& entry : toastState().queue) {
        if (entry.delay != 0) continue;
        // Falls by 8 a frame over the last frames, from 248 at life 31 to 8 at life 1.
        if (entry.life < fadeFrames) Zorel::setDrawBlend(17, 8 * entry.life);
        const int elapsed = entry.lifeMax - entry.life;
        float slide = static_cast<float>(slideWidth);
        if (elapsed < slideFrames) {
            const float u = static_cast<float>(elapsed) / slideFrames - 1.0f;
            // A cubic that starts fast and settles: at frame 16, u is -0.5 and the slide is 272 *
            // 0.875 = 238 pixels. At frame 0 it is 0, just off the screen.
            slide = slideWidth * (u * u * u + 1.0f);
        }
        const int bx = static_cast<int>(static_cast<float>(screenWidth) - slide);
        background.draw(bx, entry.y, 1.0f, 0.0f, false);
        if (entry.kind >= 0 && entry.kind < static_cast<int>(icons.size()))
            icons[entry.kind].draw(bx + 22, entry.y + 25, 1.0f, 0.0f, false);
        drawText(entry.kind == 6 ? "メダル獲得" : "アイテム入手", "noticeTitle", static_cast<float>(bx + 72),
                 static_cast<float>(entry.y + 12), 0, 0, -1, false, -1, false);
        drawText(entry.text, "notice", static_cast<float>(bx + 72), static_cast<float>(entry.y + 32), 0, 1, -1, false,
                 180, false);
        // Puts the blend back so that a fading toast doesn't dim what is drawn next.
        Zorel::setDrawBlend(17, 255);
    }
}
