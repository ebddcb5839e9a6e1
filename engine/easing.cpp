/*
 * Computes the value between `start` and `end` at time `t` of a duration `d`, with one stateless
 * function per curve and the same four parameters throughout. `EasingTable` maps names to these
 * functions, so a curve can be picked by text. Each curve first returns `end` for an empty
 * duration, then scales time to a fraction and shapes it. `t` is not clamped, so callers keep it
 * within 0..d.
 */
#include "engine/easing.h"

#include <cmath>
#include <numbers>

namespace Zorel {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float halfPi = pi / 2;

// The name table: one entry per curve, the empty name first.
struct NamedCurve {
    const char* name;
    EaseFunction curve;
};
// The table constructor walks this array, so a new curve becomes available by name once it has a
// row here.
constexpr NamedCurve namedCurves[] = {
    {"", easeLinear},
    {"Linear", easeLinear},
    {"InQuad", easeInQuad},
    {"OutQuad", easeOutQuad},
    {"InOutQuad", easeInOutQuad},
    {"InCubic", easeInCubic},
    {"OutCubic", easeOutCubic},
    {"InOutCubic", easeInOutCubic},
    {"InQuart", easeInQuart},
    {"OutQuart", easeOutQuart},
    {"InOutQuart", easeInOutQuart},
    {"InQuint", easeInQuint},
    {"OutQuint", easeOutQuint},
    {"InOutQuint", easeInOutQuint},
    {"InSine", easeInSine},
    {"OutSine", easeOutSine},
    {"InOutSine", easeInOutSine},
    {"InExpo", easeInExpo},
    {"OutExpo", easeOutExpo},
    {"InOutExpo", easeInOutExpo},
    {"InCirc", easeInCirc},
    {"OutCirc", easeOutCirc},
    {"InOutCirc", easeInOutCirc},
    {"InBack", easeInBack},
    {"OutBack", easeOutBack},
    {"InOutBack", easeInOutBack},
    {"InBounce", easeInBounce},
    {"OutBounce", easeOutBounce},
    {"InOutBounce", easeInOutBounce},
};

// The curves divide by the duration; an empty duration has already ended.
bool ended(float d) { return !(d > 0.0f); }

// x must lie in -1..1; beyond that the root's argument is negative and the result is NaN.
double squareRootOfOneMinusSquare(float x) { return std::sqrt(1.0 - static_cast<double>(x * x)); }

}  // namespace

float easeLinear(float t, float d, float start, float end) {
    // `ended` negates its comparison, so a NaN duration also returns here and the division below
    // has a positive divisor.
    if (ended(d)) return end;
    return (end - start) * t / d + start;
}

float easeInQuad(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float x = t / d;
    return (end - start) * x * x + start;
}

float easeOutQuad(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float x = t / d;
    // The product x(x - 2) is negative between 0 and 1, hence the subtraction: x = 0.5 gives
    // -0.75, which is 75% of the way.
    return start - (end - start) * x * (x - 2.0f);
}

float easeInOutQuad(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float h = (end - start) / 2.0f;
    // Measured in half durations, x runs 0..2. The first half covers `h`, half the distance, and
    // the second half the rest; the other InOut curves with this x split the same way.
    float x = t / (d * 0.5f);
    if (x < 1.0f) return h * x * x + start;
    float y = x - 1.0f;
    // At y = 0 the bracket is -1 and at y = 1 it is -2, so this half starts at `start + h`, where
    // the first one ended, and stops at `start + 2h`.
    return start - ((y - 2.0f) * y - 1.0f) * h;
}

float easeInCubic(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float x = t / d;
    return (end - start) * x * x * x + start;
}

float easeOutCubic(float t, float d, float start, float end) {
    if (ended(d)) return end;
    // Shifted to -1..0, so the cube plus 1 rises from 0 to 1; halfway it is -0.125 + 1 = 0.875.
    float x = t / d - 1.0f;
    return (x * x * x + 1.0f) * (end - start) + start;
}

float easeInOutCubic(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float h = (end - start) / 2.0f;
    float x = t / (d * 0.5f);
    if (x < 1.0f) return h * x * x * x + start;
    // y runs -1..0 here, so the cube plus 2 goes from 1 to 2 and joins the first half at `start +
    // h`.
    float y = x - 2.0f;
    return (y * y * y + 2.0f) * h + start;
}

float easeInQuart(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float x = t / d;
    return (end - start) * x * x * x * x + start;
}

float easeOutQuart(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float x = t / d - 1.0f;
    // An even power loses the sign of x, so the curve is 1 - x^4 instead of x^4 + 1; halfway that
    // is 0.9375.
    return start - (x * x * x * x - 1.0f) * (end - start);
}

float easeInOutQuart(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float h = (end - start) / 2.0f;
    float x = t / (d * 0.5f);
    if (x < 1.0f) return h * x * x * x * x + start;
    float y = x - 2.0f;
    // With the even power the factor is 2 - y^4, again going from 1 to 2.
    return start - (y * y * y * y - 2.0f) * h;
}

float easeInQuint(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float x = t / d;
    return (end - start) * x * x * x * x * x + start;
}

float easeOutQuint(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float x = t / d - 1.0f;
    return (x * x * x * x * x + 1.0f) * (end - start) + start;
}

float easeInOutQuint(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float h = (end - start) / 2.0f;
    float x = t / (d * 0.5f);
    if (x < 1.0f) return h * x * x * x * x * x + start;
    float y = x - 2.0f;
    return (y * y * y * y * y + 2.0f) * h + start;
}

float easeInSine(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float c = end - start;
    // The angle covers a quarter turn, so the cosine falls from 1 to 0 and the result rises from
    // `start` to `end`.
    float cosine = static_cast<float>(std::cos(static_cast<double>(t * halfPi / d)));
    return c - cosine * c + start;
}

float easeOutSine(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float sine = static_cast<float>(std::sin(static_cast<double>(t * halfPi / d)));
    return sine * (end - start) + start;
}

float easeInOutSine(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float h = (end - start) / 2.0f;
    float cosine = static_cast<float>(std::cos(static_cast<double>(t * pi / d)));
    // Over half a turn 1 - cosine goes from 0 to 2, which is why it multiplies half the distance.
    return start - (cosine - 1.0f) * h;
}

float easeInExpo(float t, float d, float start, float end) {
    if (ended(d)) return end;
    // The power is 2^-10 at t = 0, about 0.001 of the distance, so the exact start needs its own
    // case.
    if (t == 0.0f) return start;
    double power = std::pow(2.0, static_cast<double>((t / d - 1.0f) * 10.0f));
    return static_cast<float>(power * (end - start) + start);
}

float easeOutExpo(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float c = end - start;
    // The formula reaches only 1 - 2^-10 at the end, so the last moment is handled apart.
    if (t == d) return start + c;
    double power = std::pow(2.0, static_cast<double>(t * -10.0f / d));
    return static_cast<float>((1.0 - power) * c + start);
}

float easeInOutExpo(float t, float d, float start, float end) {
    if (ended(d)) return end;
    if (t == 0.0f) return start;
    if (t == d) return end;
    float h = (end - start) / 2.0f;
    float x = t / (d * 0.5f);
    // At x = 1 this power is 1 and the one below is 2 - 1, so both halves meet at `start + h`.
    if (x < 1.0f) return static_cast<float>(std::pow(2.0, static_cast<double>((x - 1.0f) * 10.0f)) * h + start);
    return static_cast<float>((2.0 - std::pow(2.0, static_cast<double>((x - 1.0f) * -10.0f))) * h + start);
}

float easeInCirc(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float x = t / d;
    // Follows a quarter circle: x = 0.6 gives a root of 0.8, so 20% of the distance is covered.
    return static_cast<float>(start - (squareRootOfOneMinusSquare(x) - 1.0) * (end - start));
}

float easeOutCirc(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float x = t / d - 1.0f;
    return static_cast<float>(squareRootOfOneMinusSquare(x) * (end - start) + start);
}

float easeInOutCirc(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float h = (end - start) / 2.0f;
    float x = t / (d * 0.5f);
    if (x < 1.0f) return static_cast<float>(start - (squareRootOfOneMinusSquare(x) - 1.0) * h);
    float y = x - 2.0f;
    return static_cast<float>((squareRootOfOneMinusSquare(y) + 1.0) * h + start);
}

// The Back curves overshoot by 1 (s = 1: (s + 1)x - s); InOutBack uses s * 1.525.
float easeInBack(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float x = t / d;
    // Below x = 0.5 the last factor is negative and the value goes behind `start`, furthest at x =
    // 1/3, by 1/27 of the distance.
    return (end - start) * x * x * (2.0f * x - 1.0f) + start;
}

float easeOutBack(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float x = t / d - 1.0f;
    // The mirror image of `easeInBack`: it passes `end` by 1/27 of the distance at two thirds of
    // the time, then comes back.
    return ((2.0f * x + 1.0f) * x * x + 1.0f) * (end - start) + start;
}

float easeInOutBack(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float h = (end - start) / 2.0f;
    float x = t / (d * 0.5f);
    // The two constants differ by 1, so x = 1 gives exactly `h`; changing one without the other
    // would break the join with the second half.
    if (x < 1.0f) return h * x * x * (2.525f * x - 1.525f) + start;
    float y = x - 2.0f;
    return h * (y * y * (2.525f * y + 1.525f) + 2.0f) + start;
}

// Four arcs touching the end value at 4/11, 8/11, 10/11 and 1.
float easeOutBounce(float t, float d, float start, float end) {
    if (ended(d)) return end;
    double c = end - start;
    double x = static_cast<double>(t) / static_cast<double>(d);
    // Each arc is a parabola whose lowest point lies at `offset`, with `lift` as its height there.
    auto arc = [&](double offset, double lift) {
        float y = static_cast<float>(x - offset);
        return static_cast<float>((7.5625 * y * y + lift) * c + start);
    };
    // 7.5625 is (11/4)^2, so this arc reaches 1 at x = 4/11. The next is lowest at 6/11 and
    // reaches 7.5625 * (2/11)^2 + 0.75 = 1 at both of its ends.
    if (x < 0.36363636363636365) return static_cast<float>(7.5625 * x * x * c + start);
    if (x < 0.7272727272727273) return arc(0.5454545454545454, 0.75);
    if (x < 0.9090909090909091) return arc(0.8181818181818182, 0.9375);
    return arc(0.9545454545454546, 0.984375);
}

float easeInBounce(float t, float d, float start, float end) {
    if (ended(d)) return end;
    float c = end - start;
    // Plays the out curve backwards in time over 0..c and subtracts it from c, so the small
    // bounces come first.
    return c - easeOutBounce(d - t, d, 0.0f, c) + start;
}

float easeInOutBounce(float t, float d, float start, float end) {
    if (ended(d)) return end;
    double c = end - start;
    float cf = end - start;
    // Each half runs a full bounce at double speed and half height; at t = d / 2 both formulas
    // give `start + c / 2`.
    if (t < d * 0.5f) return static_cast<float>((c - easeOutBounce(d - 2.0f * t, d, 0.0f, cf)) * 0.5 + start);
    return static_cast<float>(easeOutBounce(2.0f * t - d, d, 0.0f, cf) * 0.5 + c * 0.5 + start);
}

EasingTable::EasingTable() {
    for (const NamedCurve& entry : namedCurves) curves.emplace(String(entry.name), entry.curve);
}

EaseFunction EasingTable::operator[](const String& name) const {
    // An unknown name falls back to the linear curve, so the result can be called without a null
    // check.
    auto found = curves.find(name);
    return found != curves.end() ? found->second : easeLinear;
}

}  // namespace Zorel

// x has to stay below 128 for the result to fit a float; 3 gives 8.
float pow2f(float x) { return static_cast<float>(std::pow(2.0, static_cast<double>(x))); }
