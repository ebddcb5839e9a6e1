#pragma once
// The effect manager: the scripted visual effects (sparks, slashes, spirals,
// flashes) drawn over the fight, the war map and the talk scene. An effect is
// a function of the script object `Effect` (data/psl/effect.psl); starting it
// runs it as a script thread resumed once a frame, which creates effect
// objects through the effect natives and gives them keyframes. The manager
// moves at most 512 objects by their keyframes and a few built-in motions and
// draws them in up to four layers.
//
// The effect viewer (a developer's screen, mode 7) lives here as well: it
// lists the effect names of the script and plays the selected one from an
// origin point to a clicked point.

#include <array>
#include <vector>

#include "engine/sprite.h"
#include "engine/string.h"
#include "script/host.h"
#include "script/values/variable.h"

// 65535.0 in a keyframe's float field and 65535 in its int field leave the
// object's field as it is.
constexpr float keyframeUnchanged = 65535.0f;
constexpr int keyframeUnchangedInt = 65535;

struct EffectKeyframe {
    int frame = 0;  // the object frame at which it applies
    float x = keyframeUnchanged, y = keyframeUnchanged;
    float angle = keyframeUnchanged, angleStep = keyframeUnchanged;
    float speed = keyframeUnchanged, speedStep = keyframeUnchanged;
    float alpha = keyframeUnchanged, alphaStep = keyframeUnchanged;
    float extend = keyframeUnchanged, extendStep = keyframeUnchanged;
    int sprite = keyframeUnchangedInt;
    int blend = keyframeUnchangedInt;
};

// Motion types of an effect object.
enum class EffectMotion : int {
    Plain = -1,
    Homing = 0,  // 1 and 4 behave alike
    SpiralOut = 2,
    Spiral = 3,
    RiseAndSway = 5,
    SmallRiseAndSway = 6,
    Spin = 7,
    SlowSpiral = 8,
};

struct EffectObject {
    float x = 0, y = 0;  // for a screen fill (sprite 1) x is the colour number
    // Direction of motion in degrees (0 along +x, 90 downwards), also the drawn
    // rotation; the orbit and rise motions keep their origin's y here.
    float angle = 0;
    float angleStep = 0;
    bool useFixAngle = false;
    float fixAngle = 0;
    float speed = 0;      // the orbit and rise motions keep their origin's x here
    float speedStep = 0;  // the homing motion's lock flag (0 steering, 1 locked)
    float alpha = 255;
    float alphaStep = 0;
    float extend = 1;
    float extendStep = 0;
    int sprite = 0;  // image handle; 1 fills the screen with colour x
    int frame = 0;
    int delay = 0;
    std::vector<EffectKeyframe> keyframes;
    bool inUse = false;
    int duration = 0;
    int motion = -1;
    int param = 0;
    int blend = 17;  // the kit's blend mode; 0 draws normally at full strength
    int layer = 0;   // draw pass 0..3
    bool reverse = false;
};

struct EffectTask {
    PSL::variable thread;
    int x = 0, y = 0, tx = 0, ty = 0, target = 0;
    bool mirror = false;
};

constexpr int effectObjectCount = 512;
// The id the natives take for the object created last.
constexpr int currentEffectObjectId = 0xFFFE;

class CEffect {
public:
    // Nothing is loaded until init. The script path is where init and the
    // viewer read the effect script.
    explicit CEffect(Zorel::String scriptPath = "data/psl/effect.psl");
    virtual ~CEffect();
    CEffect(const CEffect&) = delete;
    CEffect& operator=(const CEffect&) = delete;

    // Loads and runs the effect script (again), draws all four layers from now
    // on and frees every object. Running tasks stay.
    void init();
    // Starts Effect[name] as a task; it first runs in the next update.
    // Asynchronous loading is switched off for good, so the images an effect
    // loads are there when it draws them.
    void start(const Zorel::String& name, int x, int y, int tx, int ty, int target, bool mirror);
    // Resumes every task once, then steps every object once.
    void update();
    void draw();
    bool isRunning() const { return !tasks.empty(); }
    // The first free object, set up at (x, y); its id, or -1 when all 512 are in use.
    int allocObject(float x, float y, int sprite, int delay, int duration, int layer);

    // The object the natives mean by id: 0xFFFE is the one created last; any
    // other id outside 0..511 is none.
    EffectObject* objectById(int id);

    // The viewer (mode 7): F5 reloads the script and calls loadViewer.
    void loadViewer();
    void updateViewer();
    void drawViewer();

    Zorel::psl host;
    std::array<EffectObject, effectObjectCount> objects;
    std::vector<EffectTask> tasks;
    int currentObject = 0;
    // All four layers are drawn while set; only layer 0 after the return to the
    // title clears it, until the next init.
    bool layeredDraw = false;

    // Viewer state.
    Zorel::Sprite attackerImage, targetImage;
    int backgroundIndex = 0;  // 0..3
    int selectedIndex = 0;
    int originX = 0, originY = 0;
    std::vector<Zorel::String> effectNames;

    Zorel::String scriptPath;

private:
    void stepObject(EffectObject& object);
};

// Calls a callable script value (here a thread) from native code with five
// ints, as one tuple in that order; the callee's result.
PSL::variable callWithFive(const PSL::variable& callable, int a, int b, int c, int d, int e);

namespace Zorel {

// The effect manager the natives and the scenes use: the game points this at
// its GameEnv::effect slot when it builds the effects, and load phase 1 fills
// the slot. Without a slot (or after setEffectSlot(nullptr)) there is none.
void setEffectSlot(CEffect* const* slot);
CEffect* effectManager();

}  // namespace Zorel
