// The mixer's WAV decoder over a sound file's bytes: every frame is
// decoded, then a few seeks (start, middle, past the end) are each followed
// by a short read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/impl/audio/decoder.h"
#include "platform/impl/audio/sound_file.h"

namespace {
// Enough for any seed; an input that claims more is decoded only this far.
constexpr int64_t maxFrames = 4 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::impl;
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    std::string error;
    std::unique_ptr<Decoder> decoder = OpenWavDecoder(MemorySoundFile(bytes), &error);
    if (!decoder) return 0;
    const SoundFormat format = decoder->format();
    if (format.channels < 1 || format.channels > 2) std::abort();
    std::vector<int16_t> out(4096 * 2);
    int64_t total = 0;
    for (int64_t got; total < maxFrames && (got = decoder->read(out.data(), 4096)) > 0;) total += got;
    for (int64_t frame : {int64_t(0), format.frames / 2, format.frames, format.frames + 1000, int64_t(-1)}) {
        if (decoder->seek(frame)) (void)decoder->read(out.data(), 256);
    }
    return 0;
}
