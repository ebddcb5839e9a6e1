#pragma once
// Toasts: the small notices that slide in at the right edge of the screen
// when the player obtains an item or a medal, stay three seconds and fade
// out. Anyone queues one with CToast::add; the queue is global. The one
// CToast object owns the pictures; the top-level scene updates it after the
// screen and draws it above the modal dialog.
#include <array>
#include <vector>

#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/game_env.h"

struct ToastEntry {
    Zorel::String text;
    int life = 180;  // frames left
    int kind = 0;    // 0 item, 6 medal
    int lifeMax = 180;
    int y = 0;      // screen y of the top
    int delay = 0;  // frames before the notice starts
};

struct ToastState {
    std::vector<ToastEntry> queue;
    // While set, toasts neither advance nor draw (the talk scene holds them).
    bool lock = false;
    // Notices added since the last unlocked update.
    int addedThisFrame = 0;
};
ToastState& toastState();

class CToast : public CObject<GameEnv> {
public:
    // Loads the pictures, empties the queue and clears the lock.
    CToast();
    ~CToast() override = default;

    void update() override;
    void draw() override;

    // Queues a notice of kind 0 (item) or 6 (medal); other kinds are dropped.
    static void add(const Zorel::String& text, int kind);
    static void setLock(bool locked);

    Zorel::Sprite background;
    std::array<Zorel::Sprite, 16> icons;
};
