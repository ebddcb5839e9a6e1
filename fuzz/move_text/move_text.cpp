// Move texts as scripts hand them to a moving object ("x:100, alpha:0"): the
// first byte is the frame count (-8 .. 55), the rest the text. The queued
// move must end after that many steps, a 0-frame move may change x, y and z
// only, and a number made of digits, signs, points and exponents reads as
// the C library's reader reads it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz.h"
#include "shell/moving_object.h"

namespace {

bool plainNumberText(const std::string& text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' || c == ' ' ||
              c == '\t'))
            return false;
    return true;
}

bool sameNumber(float a, float b) {
    if (a == b) return true;
    if (std::isinf(a) || std::isinf(b)) return false;
    const float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= scale * 1e-6f || std::fabs(a - b) < 1e-44f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int frames = data[0] % 64 - 8;
    const std::string text(Zorel::fuzz::textOf(data + 1, size - 1));

    CMovingObject object;
    object.addMoveText(text, frames, nullptr);
    if (frames <= 0) {
        if (!object.queue.empty() || object.speed != 0 || object.angle != 0 || object.extend != 0 ||
            object.rotate != 0 || object.alpha != 0)
            std::abort();
    } else {
        for (int i = 0; i < frames; ++i) object.step();
        if (!object.queue.empty()) std::abort();
    }

    if (plainNumberText(text) && text.find('\0') == std::string::npos &&
        !sameNumber(Zorel::parseDecimal(text), std::strtof(text.c_str(), nullptr)))
        std::abort();
    return 0;
}
