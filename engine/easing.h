#pragma once
// Easing curves: f(t, d, start, end) gives the value after t of d steps
// (callers count in frames), start at t = 0 and end at t = d. A duration of 0
// or less gives the end value at once. EasingTable finds a curve by its name,
// as the scripts and talk files write it ("OutCubic"); each source file holds
// its own table (engine/constants.h).
#include <unordered_map>

#include "engine/string.h"

namespace Zorel {

using EaseFunction = float (*)(float t, float d, float start, float end);

float easeLinear(float t, float d, float start, float end);
float easeInQuad(float t, float d, float start, float end);
float easeOutQuad(float t, float d, float start, float end);
float easeInOutQuad(float t, float d, float start, float end);
float easeInCubic(float t, float d, float start, float end);
float easeOutCubic(float t, float d, float start, float end);
float easeInOutCubic(float t, float d, float start, float end);
float easeInQuart(float t, float d, float start, float end);
float easeOutQuart(float t, float d, float start, float end);
float easeInOutQuart(float t, float d, float start, float end);
float easeInQuint(float t, float d, float start, float end);
float easeOutQuint(float t, float d, float start, float end);
float easeInOutQuint(float t, float d, float start, float end);
float easeInSine(float t, float d, float start, float end);
float easeOutSine(float t, float d, float start, float end);
float easeInOutSine(float t, float d, float start, float end);
float easeInExpo(float t, float d, float start, float end);
float easeOutExpo(float t, float d, float start, float end);
float easeInOutExpo(float t, float d, float start, float end);
float easeInCirc(float t, float d, float start, float end);
float easeOutCirc(float t, float d, float start, float end);
float easeInOutCirc(float t, float d, float start, float end);
float easeInBack(float t, float d, float start, float end);
float easeOutBack(float t, float d, float start, float end);
float easeInOutBack(float t, float d, float start, float end);
float easeInBounce(float t, float d, float start, float end);
float easeOutBounce(float t, float d, float start, float end);
float easeInOutBounce(float t, float d, float start, float end);

class EasingTable {
public:
    EasingTable();
    // The curve of that name; the empty name, "Linear" and any name the table
    // does not hold give the linear curve.
    EaseFunction operator[](const String& name) const;

private:
    std::unordered_map<String, EaseFunction> curves;
};

}  // namespace Zorel

// 2 raised to x, computed in double.
float pow2f(float x);
