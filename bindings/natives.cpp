/*
 * Implements the functions scripts call for fonts, effects, images, random numbers, geometry and
 * sound, and installs them as members of a machine's global object. registerScriptNatives picks a
 * group by name, and the groups defined here bind their functions together with default lists that
 * fill in missing arguments. The effect setters for position, speed, angle, alpha, scale, sprite
 * and blend change nothing at once: they append keyframes to an object, which the effect manager
 * applies later by frame. The manager is looked up anew in the calls that need it; without one
 * they do nothing or return -1.
 */
#include "bindings/natives.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bindings/battler_natives.h"
#include "bindings/effect.h"
#include "bindings/native_binding.h"
#include "engine/easing.h"
#include "engine/font.h"
#include "engine/random.h"
#include "engine/sound_playback.h"
#include "engine/text_style.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "script/values/variable_array.h"

namespace {

// Shared by radians and GetGapAngle, so an angle measured by the one converts back consistently in
// the other.
constexpr float pi = 3.1415927f;

// The natives' own generator and curve table, used by nothing else.
Zorel::RandomGen randomGen;
const Zorel::EasingTable easingTable;

// Worked in double and rounded to float once at the end; 90 gives about 1.5708.
float radians(float degrees) { return float(double(degrees) / 180.0 * double(pi)); }

// Towards zero, held inside the int range (NaN reads 0).
int towardZero(float value) {
    // NaN is the one value unequal to itself. It has to be caught first: both range tests below
    // are false for it, and converting it to int is undefined.
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31, so the next float up no longer fits an int; 3e9
    // comes out as 2147483520.
    if (value >= 2147483520.0f) return 2147483520;
    // Written as a subtraction because the literal 2147483648 does not fit an int.
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return int(value);
}

// Appends one keyframe per element of `values`, at frames start, start + 1,
// ...; `fill` sets the channel fields from the element.
template <class Fill>
void appendKeyframes(int id, const PSL::variable& values, int start, Fill fill) {
    CEffect* effect = Zorel::effectManager();
    if (!effect) return;
    // An alpha list (255, 128, 0) with step -5 and start 10 gives frames 10, 11 and 12 with alpha
    // 255, 128 and 0, each carrying the step -5.
    for (int i = 0; i < values.value()->length(); ++i) {
        EffectObject* object = effect->objectById(id);
        if (!object) return;
        // A new keyframe holds the "unchanged" marker in every channel, so only the fields that
        // fill sets affect the object. Several setters can therefore add keyframes for the same
        // frame without overwriting each other's channels.
        EffectKeyframe keyframe;
        // Added as unsigned so that a huge start wraps around instead of overflowing a signed int,
        // which would be undefined.
        keyframe.frame = int(unsigned(start) + unsigned(i));
        fill(keyframe, PSL::variable::shared(PSL::elementOrSelf(values.cell(), unsigned(i))));
        object->keyframes.push_back(keyframe);
    }
}

float asFloat(const PSL::variable& value) { return float(value.value()->toDouble()); }
int asInt(const PSL::variable& value) { return value.value()->toInt(); }

}  // namespace

namespace Zorel::natives {

// ---------------------------------------------------------------- font

void RegisterFont(Zorel::String name, int cellSize, int nominalSize, int hanOnly, int advance, int lineHeight) {
    // Script flags arrive as ints, since NativeParameter has no bool form; any nonzero value
    // counts as true.
    loadFont(name, cellSize, nominalSize, hanOnly != 0, advance, lineHeight);
}

void RegisterStyle(Zorel::String style, Zorel::String font, int size, int r, int g, int b) {
    registerStyle(style, font, size, r, g, b);
}

void SetLineHeight(Zorel::String style, int height) { setLineHeight(style, height); }

void RegisterOtherText(Zorel::String text) { registerOtherText(text); }

void SetHanFontSeparate(Zorel::String font, Zorel::String widths) { setHanFontSeparate(font, widths); }

// ---------------------------------------------------------------- effect

int CreateObject(int x, int y, int sprite, int delay, int duration, int layer) {
    CEffect* effect = effectManager();
    // The script passes whole coordinates; the object keeps floats because its motion adds
    // fractions. A result of -1 means either no manager or no free object.
    return effect ? effect->allocObject(float(x), float(y), sprite, delay, duration, layer) : -1;
}

int CreateExtObject(int sprite, int delay, int duration, int motion, int param) {
    CEffect* effect = effectManager();
    if (!effect) return -1;
    // Extended objects start at (0, 0) on layer 0; a script places them with SetEffPos.
    int id = effect->allocObject(0.0f, 0.0f, sprite, delay, duration, 0);
    // Must come before the id is used as an index into the object array.
    if (id < 0) return -1;
    EffectObject& object = effect->objects[size_t(id)];
    object.motion = motion;
    object.param = param;
    return id;
}

void SetEffPos(int id, PSL::variable xs, int y, int start) {
    appendKeyframes(id, xs, start, [y](EffectKeyframe& k, const PSL::variable& v) {
        k.x = asFloat(v);
        // y is the same in all the keyframes; only x runs through the list. The default 65535
        // converts exactly to keyframeUnchanged, so xs (10, 20) with y left out and start 5 sets x
        // to 10 at frame 5 and 20 at frame 6 and leaves y alone.
        k.y = float(y);
    });
}

void SetSpeed(int id, PSL::variable speeds, float step, int start) {
    appendKeyframes(id, speeds, start, [step](EffectKeyframe& k, const PSL::variable& v) {
        k.speed = asFloat(v);
        k.speedStep = step;
    });
}

void SetAngle(int id, PSL::variable angles, float step, int start) {
    appendKeyframes(id, angles, start, [step](EffectKeyframe& k, const PSL::variable& v) {
        k.angle = asFloat(v);
        k.angleStep = step;
    });
}

void SetAlpha(int id, PSL::variable alphas, int step, int start) {
    appendKeyframes(id, alphas, start, [step](EffectKeyframe& k, const PSL::variable& v) {
        k.alpha = asFloat(v);
        // The int step converts exactly, so 65535 still means "unchanged" as a float.
        k.alphaStep = float(step);
    });
}

void SetExtend(int id, PSL::variable scales, float step, int start) {
    appendKeyframes(id, scales, start, [step](EffectKeyframe& k, const PSL::variable& v) {
        k.extend = asFloat(v);
        k.extendStep = step;
    });
}

void SetSprite(int id, PSL::variable images, int start) {
    // Sprite and blend are int channels, read with asInt so that 65535 matches
    // keyframeUnchangedInt.
    appendKeyframes(id, images, start, [](EffectKeyframe& k, const PSL::variable& v) { k.sprite = asInt(v); });
}

void SetBlend(int id, PSL::variable modes, int start) {
    appendKeyframes(id, modes, start, [](EffectKeyframe& k, const PSL::variable& v) { k.blend = asInt(v); });
}

// Fixes the drawn rotation at once; of several values the last stays.
void SetFixAngle(int id, PSL::variable angle) {
    CEffect* effect = effectManager();
    EffectObject* object = effect ? effect->objectById(id) : nullptr;
    if (!object) return;
    // Takes effect without a keyframe, in whole degrees because the value is read as an int. An
    // empty list leaves the object as it was.
    for (int i = 0; i < angle.value()->length(); ++i) {
        object->useFixAngle = true;
        object->fixAngle = float(asInt(PSL::variable::shared(PSL::elementOrSelf(angle.cell(), unsigned(i)))));
    }
}

void SetEffReverse(int id, int flag) {
    CEffect* effect = effectManager();
    EffectObject* object = effect ? effect->objectById(id) : nullptr;
    if (object) object->reverse = flag != 0;
}

void MusicStart() {}

// ---------------------------------------------------------------- core

int LoadGraph(const char* path) { return platform::LoadGraph(path, 0); }

void DeleteGraph(int handle) { platform::DeleteGraph(handle); }

// A picture that does not load gives `count` handles of -1. No script list
// holds more than the containers' limit, so a larger count gives none.
PSL::variable _LoadDivGraph(const char* path, int count, int columns, int rows, int width, int height) {
    PSL::variable cells(PSL::TypeCode::Object);
    // Tested before the casts to unsigned and size_t below, which would turn a negative count into
    // a huge one.
    if (count <= 0) return cells;
    if (unsigned(count) > PSL::VariableArray::maxLength) {
        Zorel::String("_LoadDivGraph: too many cells: %d", count).logWarn();
        return cells;
    }
    // Filled with -1 beforehand, so a cell the loader does not write still reads as a failed
    // handle.
    std::vector<platform::Handle> handles(size_t(count), -1);
    platform::LoadDivGraph(path, count, columns, rows, width, height, handles.data());
    for (platform::Handle handle : handles) cells.value()->push(PSL::variable(int(handle)).cell());
    return cells;
}

// An empty range (b = a - 1) gives a.
int Rand(int a, int b) {
    // Compared in 64 bits because a - 1 would overflow for the smallest int. Rand(5, 4) gives 5
    // without drawing from the generator.
    if (int64_t(b) == int64_t(a) - 1) return a;
    return randomGen.next(a, b);
}

// The bounds lose their fractions and the result is a whole number: fRand(0.9, 3.7) is Rand(0, 3).
// Both functions advance the same generator.
float fRand(float a, float b) { return float(Rand(towardZero(a), towardZero(b))); }

float GetGapLength(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1;
    float dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

// Degrees from the first point to the second, with y growing downwards: (0, 0) to (0, 10) gives
// 90. Coinciding points give 0.
float GetGapAngle(float x1, float y1, float x2, float y2) { return std::atan2(y2 - y1, x2 - x1) / pi * 180.0f; }

// With GetGapY, turns an angle and length back into an offset: angle 90 and length 10 give about
// (0, 10).
float GetGapX(float angle, float length) { return std::cos(radians(angle)) * length; }

float GetGapY(float angle, float length) { return std::sin(radians(angle)) * length; }

// Circles that only touch do not hit.
bool HitCheckCircle(float x1, float y1, float r1, float x2, float y2, float r2) {
    float dx = x2 - x1;
    float dy = y2 - y1;
    float reach = r1 + r2;
    // Comparing squares avoids a square root. Radii 3 and 2 with a gap of (3, 4) compare 25 > 25,
    // so there is no hit.
    return reach * reach > dx * dx + dy * dy;
}

float Easing(Zorel::String curve, float t, float d, float start, float end) {
    return easingTable[curve](t, d, start, end);
}

int GetColor(int r, int g, int b) { return platform::GetColor(r, g, b); }

int GetDrawScreenGraph(int, int, int, int) { return 0; }

void GraphFilter(int, int, int, int, int, int) {}

void PlaySE(int n) { playSe(n); }

void PlayVoice(int) {}

}  // namespace Zorel::natives

// ---------------------------------------------------------------- registry

namespace {

using PSL::makeTuple;
using PSL::variable;
namespace n = Zorel::natives;

// The binding's type is deduced from the function pointer, so changing a native's parameters
// changes how arguments are converted; its default list below must be kept in the same order.
template <class R, class... Params>
void define(const variable& global, const char* name, R (*native)(Params...), const variable& defaults) {
    PSL::defineNative(global, variable::string(name), native, defaults);
}

void registerFontGroup(const variable& g) {
    define(g, "RegisterFont", n::RegisterFont, makeTuple("", 0, 0, false, 0, 0));
    // A style registered without colours gets 255 for red, green and blue, which is white.
    define(g, "RegisterStyle", n::RegisterStyle, makeTuple("", "", 0, 255, 255, 255));
    define(g, "SetLineHeight", n::SetLineHeight, variable(""));
    define(g, "RegisterOtherText", n::RegisterOtherText, variable(""));
    define(g, "SetHanFontSeparate", n::SetHanFontSeparate, variable(""));
}

void registerEffectGroup(const variable& g) {
    define(g, "CreateObject", n::CreateObject, makeTuple(0, 0, 0, 0, 0, 0));
    define(g, "CreateExtObject", n::CreateExtObject, makeTuple(0, 0, 0, 0, 0));
    // In the keyframe setters a missing value or step defaults to 65535, which leaves that channel
    // alone, and a missing start to 0. SetSpeed(3, 2.5) is read as (3, 2.5, 65535, 0): speed 2.5,
    // step unchanged.
    define(g, "SetEffPos", n::SetEffPos, makeTuple(0, 65535, 65535, 0));
    define(g, "SetSpeed", n::SetSpeed, makeTuple(0, 65535, 65535, 0));
    define(g, "SetAngle", n::SetAngle, makeTuple(0, 65535, 65535, 0));
    define(g, "SetAlpha", n::SetAlpha, makeTuple(0, 65535, 65535, 0));
    define(g, "SetExtend", n::SetExtend, makeTuple(0, 65535, 65535, 0));
    define(g, "SetSprite", n::SetSprite, makeTuple(0, 65535, 0));
    define(g, "SetBlend", n::SetBlend, makeTuple(0, 65535, 0));
    // The third default reaches no parameter, as the binding reads only as many positions as the
    // native has.
    define(g, "SetFixAngle", n::SetFixAngle, makeTuple(0, 0, 0));
    define(g, "SetEffReverse", n::SetEffReverse, makeTuple(0, false, 0));
    define(g, "MusicStart", n::MusicStart, variable());
}

void registerCoreGroup(const variable& g) {
    define(g, "LoadGraph", n::LoadGraph, variable(0));
    define(g, "DeleteGraph", n::DeleteGraph, variable(0));
    // With the count left out, the default 0 makes the result an empty list.
    define(g, "_LoadDivGraph", n::_LoadDivGraph, makeTuple(0, 0, 0, 0, 0, 0));
    define(g, "Rand", n::Rand, makeTuple(0, 0, 0));
    define(g, "fRand", n::fRand, makeTuple(0.0, 0.0, 0));
    define(g, "GetGapLength", n::GetGapLength, makeTuple(0.0, 0.0, 0.0, 0.0));
    define(g, "GetGapAngle", n::GetGapAngle, makeTuple(0.0, 0.0, 0.0, 0.0));
    // Int and floating defaults may be mixed, because the binding converts each position to the
    // parameter's own type.
    define(g, "GetGapX", n::GetGapX, makeTuple(0.0, 0.0, 0));
    define(g, "GetGapY", n::GetGapY, makeTuple(0.0, 0.0, 0));
    define(g, "HitCheckCircle", n::HitCheckCircle, makeTuple(0.0, 0.0, 0.0, 0.0, 0.0, 0.0));
    define(g, "Easing", n::Easing, makeTuple("", 0.0, 0.0, 0.0, 0.0));
    define(g, "GetColor", n::GetColor, makeTuple(0, 0, 0));
    define(g, "GetDrawScreenGraph", n::GetDrawScreenGraph, makeTuple(0, 0, -1, -1));
    define(g, "GraphFilter", n::GraphFilter, makeTuple(0, 0, 0, 0, 0, 0));
    define(g, "PlaySE", n::PlaySE, variable(0));
    define(g, "PlayVoice", n::PlayVoice, variable(0));
}

}  // namespace

void registerScriptNatives(PSL::PSLVM* machine, const char* group) {
    // strcmp must not be given a null pointer, so this test comes first.
    if (!machine || !group) return;
    const variable& global = machine->global;
    // Names must match exactly, including case; a name that matches none of the four registers
    // nothing. Registering a group again replaces its members.
    if (std::strcmp(group, "battler") == 0) registerBattlerGroup(global);
    if (std::strcmp(group, "font") == 0) registerFontGroup(global);
    if (std::strcmp(group, "effect") == 0) registerEffectGroup(global);
    if (std::strcmp(group, "core") == 0) registerCoreGroup(global);
}
