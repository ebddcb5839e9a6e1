// PNG pictures as the platform decodes them for every image it loads, with
// and without premultiplied alpha; a decoded picture is encoded again and
// must decode to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/impl/gl/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::impl::gl::Pixels;
    Pixels straight;
    if (!platform::impl::gl::DecodePng(data, size, straight, false)) return 0;
    if (straight.rgba.size() != size_t(straight.width) * size_t(straight.height) * 4) std::abort();
    Pixels premultiplied;
    if (!platform::impl::gl::DecodePng(data, size, premultiplied, true)) std::abort();
    std::vector<uint8_t> encoded;
    if (platform::impl::gl::EncodePng(straight, encoded)) {
        Pixels again;
        if (!platform::impl::gl::DecodePng(encoded.data(), encoded.size(), again, false)) std::abort();
        if (again.rgba != straight.rgba) std::abort();
    }
    return 0;
}
