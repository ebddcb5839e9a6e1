#pragma once
// Reading pixels back from a store (premultiplied RGBA, row 0 = top).
#include "platform/impl/gl/png.h"
#include "platform/impl/gl/store.h"

namespace platform::impl::gl {

// The rectangle clipped to the store; false when nothing is left.
bool ReadStoreRect(Store& store, int x, int y, int w, int h, Pixels& out);

}  // namespace platform::impl::gl
