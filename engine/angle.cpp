/*
 * Stateless helpers for angles and grid cells. The trigonometry runs in double and is rounded to
 * float, and the polar offsets pass through `degToRad` first.
 */
#include "engine/angle.h"

#include <cmath>
#include <numbers>

namespace Zorel {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

}  // namespace

float degToRad(float degrees) {
    return static_cast<float>(static_cast<double>(degrees) / 180.0 * static_cast<double>(pi));
}

float angleDeg(float x1, float y1, float x2, float y2) {
    double radians = std::atan2(static_cast<double>(y2 - y1), static_cast<double>(x2 - x1));
    // atan2 gives -180..180 after conversion, so (0, 0) to (0, 5) is 90 and to (0, -5) is -90;
    // equal points give 0.
    return static_cast<float>(static_cast<double>(static_cast<float>(radians) / pi) * 180.0);
}

float cosDeg(float degrees, float radius) {
    return static_cast<float>(std::cos(static_cast<double>(degToRad(degrees)))) * radius;
}

float sinDeg(float degrees, float radius) {
    return static_cast<float>(std::sin(static_cast<double>(degToRad(degrees)))) * radius;
}

int normalizeAngle(int degrees) {
    // `%` keeps the sign of the dividend: -450 leaves -90, which becomes 270.
    int rest = degrees % 360;
    return rest < 0 ? rest + 360 : rest;
}

// Ring k holds 4k cells, i = 1..k each adding one cell per quarter.
std::vector<std::pair<int, int>> diamondCells(int x, int y, int n) {
    std::vector<std::pair<int, int>> cells{{x, y}};
    // The rings sum to 2n(n + 1): n = 2 gives 1 + 4 + 8 = 13 cells. A negative n leaves just the
    // centre.
    if (n > 0) cells.reserve(1 + 2 * static_cast<size_t>(n) * static_cast<size_t>(n + 1));
    for (int k = 1; k <= n; ++k) {
        for (int i = 1; i <= k; ++i) {
            cells.emplace_back(x + i, y + k - i);
            cells.emplace_back(x + k - i, y - i);
            cells.emplace_back(x - (k - i), y + i);
            cells.emplace_back(x - i, y - (k - i));
        }
    }
    return cells;
}

}  // namespace Zorel
