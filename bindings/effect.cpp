#include "bindings/effect.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "bindings/native_binding.h"
#include "engine/file.h"
#include "engine/sprite.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/window.h"

namespace {

constexpr float pi = 3.1415927f;

// Degrees to radians: the division and product in double with the float pi,
// the result rounded to float.
float radians(float degrees) { return float(double(degrees) / 180.0 * double(pi)); }
float radians(double degrees) { return float(degrees / 180.0 * double(pi)); }

// The integer part of a float, held inside the int range (NaN reads 0).
int wholePart(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483520.0f) return 2147483520;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return int(value);
}

struct FillColour {
    int r, g, b;
};
// Screen-fill colours by number: black, red, green, blue, yellow, magenta, cyan, white.
constexpr std::array<FillColour, 8> fillColours = {{
    {0, 0, 0},
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {255, 255, 0},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

CEffect* const* effectSlot = nullptr;

void applyFloat(float& field, float value) {
    if (value != keyframeUnchanged) field = value;
}
void applyInt(int& field, int value) {
    if (value != keyframeUnchangedInt) field = value;
}

// Every keyframe of the object's current frame, in list order; a later one
// overrides an earlier one.
void applyKeyframes(EffectObject& o) {
    for (const EffectKeyframe& k : o.keyframes) {
        if (k.frame != o.frame) continue;
        applyFloat(o.x, k.x);
        applyFloat(o.y, k.y);
        applyFloat(o.angle, k.angle);
        applyFloat(o.angleStep, k.angleStep);
        applyFloat(o.speed, k.speed);
        applyFloat(o.speedStep, k.speedStep);
        applyFloat(o.alpha, k.alpha);
        applyFloat(o.alphaStep, k.alphaStep);
        applyFloat(o.extend, k.extend);
        applyFloat(o.extendStep, k.extendStep);
        applyInt(o.sprite, k.sprite);
        applyInt(o.blend, k.blend);
    }
}

// One frame along the angle at the speed, both as they stand.
void moveAlong(EffectObject& o) {
    float r = radians(o.angle);
    float dx = std::cos(r) * o.speed;
    float dy = std::sin(r) * o.speed;
    o.x += dx;
    o.y += dy;
}

void plainStep(EffectObject& o) {
    if (o.sprite != 1) {
        moveAlong(o);
        o.speed += o.speedStep;
        o.angle += o.angleStep;
    }
    o.alpha += o.alphaStep;
    o.extend += o.extendStep;
}

// A fade takes 255 / duration (whole) off alpha each frame; a duration of 0
// or less fades nothing.
void fade(EffectObject& o) {
    if (o.duration > 0) o.alpha -= float(255 / o.duration);
}

// The orbit and rise motions keep their origin in speed (x) and angle (y),
// stored at frame 0.
void storeOrigin(EffectObject& o) {
    if (o.frame != 0) return;
    o.speed = o.x;
    o.angle = o.y;
}

void orbit(EffectObject& o, double angleDegrees, double radius) {
    float a = radians(angleDegrees);
    o.x = o.speed + std::cos(a) * float(radius);
    o.y = o.angle + std::sin(a) * float(radius);
}

void sway(EffectObject& o, double swayDegrees, double width, double rise) {
    double frame = o.frame;
    o.x = o.speed + std::sin(radians(swayDegrees * frame)) * float(width * o.param);
    o.y = float(double(o.angle) - rise * frame);
}

// Steers towards the packed target (tx * 1000 + ty) 6 degrees a frame between
// frames 20 and 119 until it points within 10 degrees or comes within 16
// pixels, slows for the first 20 frames, speeds up from frame 30 and ends
// within 32 pixels of the target.
void homingStep(EffectObject& o) {
    moveAlong(o);
    o.extend += o.extendStep;
    if (o.frame == 0) o.speedStep = 0;
    int64_t packed = std::llabs(int64_t(o.param));
    float tx = float(packed / 1000);
    float ty = float(packed % 1000);
    if (o.frame < 20) {
        o.speed -= 0.25f;
    } else if (o.frame < 120 && o.speedStep == 0) {
        float dx = tx - o.x;
        float dy = ty - o.y;
        float towards = std::atan2(dy, dx) / pi * 180.0f;
        float diff = towards - o.angle;
        if (std::fabs(diff) < 10.0f || std::sqrt(dx * dx + dy * dy) < 16.0f) {
            o.angle = towards;
            o.speedStep = 1.0f;
        } else {
            double m = std::fmod(std::trunc(double(diff)), 360.0);
            if (m < 0) m += 360.0;
            double s = m - 180.0;
            if (s < 0 || (s == 0 && o.param >= 0)) {
                o.angle += 6.0f;
            } else {
                o.angle -= 6.0f;
            }
        }
    }
    float ax = tx - o.x;
    float ay = ty - o.y;
    if (ax * ax + ay * ay < 1024.0f) o.inUse = false;
    if (o.frame >= 30) o.speed += 0.3f;
}

void motionStep(EffectObject& o) {
    double frame = o.frame;
    switch (o.motion) {
    case int(EffectMotion::Plain):
        plainStep(o);
        break;
    case int(EffectMotion::Homing):
    case 1:
    case 4:
        homingStep(o);
        break;
    case int(EffectMotion::SpiralOut):
        storeOrigin(o);
        orbit(o, (o.param >= 0 ? 180.0 : 0.0) + 12.0 * frame, 2.0 * frame);
        fade(o);
        break;
    case int(EffectMotion::Spiral):
        storeOrigin(o);
        orbit(o, double(o.param) + 8.0 * frame, 4.0 * frame);
        fade(o);
        break;
    case int(EffectMotion::RiseAndSway):
        storeOrigin(o);
        sway(o, 16.0, 32.0, 6.0);
        o.extend += o.extendStep;
        fade(o);
        break;
    case int(EffectMotion::SmallRiseAndSway):
        storeOrigin(o);
        sway(o, 15.0, 16.0, 3.0);
        fade(o);
        break;
    case int(EffectMotion::Spin):
        plainStep(o);
        o.useFixAngle = true;
        o.fixAngle = float(double(o.param) * frame / 10.0);
        break;
    case int(EffectMotion::SlowSpiral):
        storeOrigin(o);
        orbit(o, double(o.param) + 4.0 * frame, 4.0 * frame);
        fade(o);
        break;
    default:
        break;
    }
}

// The kit's blend parameter is 0..255; alpha may have run past either end.
int blendParameter(float alpha) {
    if (!(alpha > 0.0f)) return 0;
    if (alpha >= 255.0f) return 255;
    return int(alpha);
}

void drawObject(const EffectObject& o, bool mirror) {
    if (o.blend == 0) {
        Zorel::setDrawBlend(17, 255);
    } else {
        platform::SetBlendMode(o.blend, blendParameter(o.alpha));
    }
    if (o.sprite == 1) {
        // A colour number outside the table fills nothing.
        int colour = wholePart(o.x);
        if (colour >= 0 && colour < int(fillColours.size())) {
            int w = 0, h = 0;
            platform::GetClientAreaSize(&w, &h);
            const FillColour& c = fillColours[colour];
            platform::DrawRect(0, 0, w, h, platform::GetColor(c.r, c.g, c.b), 1);
        }
    } else {
        int w = 0, h = 0;
        if (platform::GetGraphDimensions(o.sprite, &w, &h) == 0) {
            float angle = o.useFixAngle ? o.fixAngle : o.angle;
            platform::DrawGraphRotated(wholePart(o.x), wholePart(o.y), o.extend, radians(angle), o.sprite, 1,
                                       mirror != o.reverse ? 1 : 0, 0);
        }
    }
    Zorel::setDrawBlend(17, 255);
}

}  // namespace

PSL::variable callWithFive(const PSL::variable& callable, int a, int b, int c, int d, int e) {
    return callable(PSL::makeTuple(a, b, c, d, e));
}

CEffect::CEffect(Zorel::String scriptPath) : scriptPath(std::move(scriptPath)) { tasks.reserve(16); }

CEffect::~CEffect() = default;

void CEffect::init() {
    host.load(scriptPath);
    layeredDraw = true;
    currentObject = 0;
    for (EffectObject& object : objects) object.inUse = false;
}

void CEffect::start(const Zorel::String& name, int x, int y, int tx, int ty, int target, bool mirror) {
    Zorel::loaderOptions().asyncLoadMirror = false;
    platform::SetAsyncLoading(0);
    PSL::variable thread = host.newThread();
    PSL::variable function = host.get("Effect")[name.c_str()];
    PSL::substituteInto(thread.cell(), function.cell());
    tasks.push_back(EffectTask{thread, x, y, tx, ty, target, mirror});
    if (tasks.size() > 1) Zorel::String("effect1nouse").logInfo();
}

void CEffect::update() {
    for (size_t i = 0; i < tasks.size();) {
        // The task's own copy: the call may run for a while, and nothing it
        // does may pull the thread from under it.
        EffectTask task = tasks[i];
        callWithFive(task.thread, task.x, task.y, task.tx, task.ty, task.target);
        if (task.thread.value()->toBool()) {
            ++i;
        } else {
            tasks.erase(tasks.begin() + std::ptrdiff_t(i));
        }
    }
    for (EffectObject& object : objects) stepObject(object);
}

void CEffect::stepObject(EffectObject& o) {
    if (!o.inUse) return;
    if (o.delay > 0) {
        if (--o.delay != 0) return;
    } else if (o.delay < 0) {
        return;
    }
    applyKeyframes(o);
    motionStep(o);
    if (o.inUse) ++o.frame;
    if (o.frame >= o.duration) o.inUse = false;
}

void CEffect::draw() {
    bool mirror = !tasks.empty() && tasks.front().mirror;
    int passes = layeredDraw ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (const EffectObject& object : objects) {
            if (object.inUse && object.delay == 0 && object.layer == pass) drawObject(object, mirror);
        }
    }
}

int CEffect::allocObject(float x, float y, int sprite, int delay, int duration, int layer) {
    for (int id = 0; id < effectObjectCount; ++id) {
        EffectObject& o = objects[size_t(id)];
        if (o.inUse) continue;
        std::vector<EffectKeyframe> keyframes = std::move(o.keyframes);
        keyframes.clear();  // keeps its room for the next owner
        o = EffectObject{};
        o.keyframes = std::move(keyframes);
        o.x = x;
        o.y = y;
        o.sprite = sprite;
        o.delay = delay;
        o.duration = duration;
        o.layer = layer;
        o.inUse = true;
        currentObject = id;
        return id;
    }
    return -1;
}

EffectObject* CEffect::objectById(int id) {
    if (id == currentEffectObjectId) id = currentObject;
    if (id < 0 || id >= effectObjectCount) return nullptr;
    return &objects[size_t(id)];
}

namespace Zorel {

void setEffectSlot(CEffect* const* slot) { effectSlot = slot; }

CEffect* effectManager() { return effectSlot ? *effectSlot : nullptr; }

}  // namespace Zorel
