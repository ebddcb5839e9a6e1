#pragma once
// The input readings, key codes and sound numbers the war map's phases share.
// A key or button is pressed in the frame it goes down and held while down.
#include "database/sound_effects.h"
#include "engine/color.h"
#include "engine/game_services.h"
#include "engine/string.h"

namespace WarInput {

// Key codes of the kit's key table.
constexpr int keyEsc = 1;
constexpr int keyLeftCtrl = 29;
constexpr int keyRightCtrl = 157;
constexpr int keyF1 = 59;
constexpr int keyUp = 200;
constexpr int keyLeft = 203;
constexpr int keyRight = 205;
constexpr int keyDown = 208;

// The logical screen every position lives in.
constexpr int screenWidth = 1280;
constexpr int screenHeight = 720;

inline bool leftPressed() { return Zorel::checkMouse(0, 0); }
inline bool rightPressed() { return Zorel::checkMouse(1, 0); }
inline bool leftHeld() { return Zorel::checkMouse(0, 1); }
inline bool ctrlHeld() { return Zorel::isKeyDown(keyLeftCtrl) || Zorel::isKeyDown(keyRightCtrl); }
inline bool ctrlPressed() { return Zorel::isKeyPushed(keyLeftCtrl) || Zorel::isKeyPushed(keyRightCtrl); }
inline int mouseX() { return Zorel::gameServices().input().mouseX; }
inline int mouseY() { return Zorel::gameServices().input().mouseY; }
// Notches turned this frame: positive up, negative down.
inline int wheel() { return Zorel::gameServices().input().mouseWheel; }
inline int setting(const char* key) { return Zorel::gameServices().setting(Zorel::String(key)); }

}  // namespace WarInput
