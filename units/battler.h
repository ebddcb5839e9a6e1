#pragma once
// CBattler: a unit's actor in the side-view fight. Its 32 frames are cut from
// the unit's battler sheet (the war map borrows its walking frames from
// them); its position is a tween; what it does in a fight is written in a
// motion script, one function per motion, run as a script thread that the
// fight resumes once a frame and that moves the actor through the battler
// natives.
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "engine/sprite.h"
#include "engine/string.h"
#include "script/values/variable.h"
#include "shell/moving_object.h"

class CChara;
namespace Zorel {
class psl;
}

constexpr int battlerFrameCount = 32;
constexpr int battlerTrailLength = 16;

struct TrailPoint {
    int x = 0;
    int y = 0;
};

class CBattler : public CMovingObject {
public:
    CBattler(CChara* owner, bool enemy);
    ~CBattler() override;
    CBattler(const CBattler&) = delete;
    CBattler& operator=(const CBattler&) = delete;

    // Cuts the frames from chara.csv "battlersep" and the sheet under
    // "data/battler/". An empty or broken "battlersep" loads nothing; more
    // than 32 frames are cut to 32.
    void init();
    // -1 places the actor by its unit's side (enemies right, others left),
    // 0 on the right, anything else on the left; clears motion, blinking,
    // the state icon and the trail.
    void resetForSide(int side);
    // Starts the motion function `name` of the unit's motion script with the
    // two arguments; a running motion is dropped. A script that was never
    // loaded, or that has no such function, starts nothing.
    void playMotion(const Zorel::String& name, int arg1, int arg2);
    bool isMotionRunning() const;
    void update() override;
    void draw() override;
    // Reads the first frame's size again (pictures that loaded late).
    void updateSpriteSize();
    // Shows a state icon over the actor for a number of frames.
    void showStateIcon(const Zorel::Sprite& icon, int frames) {
        stateIcon = icon;
        stateIconTimer = frames;
    }

    // Compiles every "data/battler/*.psl" once, one script host per file.
    static void loadScripts();
    // Drops every loaded motion script.
    static void clearScripts();
    // The fight installs how an actor finds the fight slot (0..4) its unit
    // stands in; -1 when none does. Without a lookup the slot stays as it was.
    static std::function<int(const CChara*)> slotLookup;
    static std::map<Zorel::String, std::unique_ptr<Zorel::psl>> scriptHosts;

    CChara* owner;
    bool enemy;
    std::array<Zorel::Sprite, battlerFrameCount> frames;
    int frameHeight = 0;
    bool mirrored = false;
    int slotIndex = 0;
    PSL::variable motionThread;
    Zorel::String scriptObjectName;
    int motion = 0;
    int motionArg1 = 0;
    int motionArg2 = 0;
    bool trailOn = false;
    std::array<TrailPoint, battlerTrailLength> trail{};
    // Frames of blinking left; a fallen unit blinks for 30 frames, then is gone.
    int blinkTimer = 0;
    Zorel::Sprite stateIcon;
    int stateIconTimer = 0;
};

// The motion object name of a motion-script file name: the text before the
// first "." with its first letter raised ("sayuri.psl" gives "Sayuri").
Zorel::String motionObjectName(const Zorel::String& scriptName);
