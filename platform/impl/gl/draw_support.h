#pragma once
// What the drawing files share: a point on the target and the running renderer.
#include "platform/impl/gl/renderer.h"

namespace platform::impl::gl {

struct Point {
    float x, y;
};

inline Renderer* R() { return CurrentRenderer(); }

}  // namespace platform::impl::gl
