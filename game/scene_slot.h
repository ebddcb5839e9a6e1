#pragma once
// A scene object in its slot of the environment (gameEnv->war, gameEnv->title,
// ...), as the part that keeps it sees it: the part fills the slot, the slot
// deletes its object and empties itself, and the frame's update and draw go
// on to the object while the slot is filled.
#include "shell/game_env.h"

template <class Scene>
class SceneSlot {
public:
    explicit constexpr SceneSlot(Scene* GameEnv::*slot) : slot(slot) {}

    // The object in the slot; null while the slot is empty.
    Scene* get() const { return gameEnv ? gameEnv->*slot : nullptr; }
    void fill(Scene* scene) const { gameEnv->*slot = scene; }
    void destroy() const {
        if (!gameEnv) return;
        Scene*& held = gameEnv->*slot;
        delete held;
        held = nullptr;
    }
    void update() const {
        if (Scene* scene = get()) scene->update();
    }
    void draw() const {
        if (Scene* scene = get()) scene->draw();
    }

private:
    Scene* GameEnv::*slot;
};
