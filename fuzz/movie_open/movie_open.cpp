// A movie file's bytes through the kit's file layer and the movie decoder:
// open, decode a bounded number of pictures and sound packets, close.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/support/fuzz.h"
#include "platform/impl/ffmpeg/movie_decoder.h"

namespace {
constexpr int maxSteps = 400;  // enough for every seed to reach its end
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::impl;
    Zorel::fuzz::enterScratch();
    Zorel::fuzz::writeFile("input.mp4", data, size);
    std::string error;
    std::unique_ptr<MovieDecoder> decoder = MovieDecoder::open("input.mp4", &error);
    if (!decoder) return 0;
    if (decoder->width() <= 0 || decoder->width() > movieMaxWidth || decoder->height() <= 0 ||
        decoder->height() > movieMaxHeight)
        std::abort();
    MovieFrame frame;
    for (int step = 0; step < maxSteps; ++step) {
        MovieDecoder::Result result = decoder->receiveVideo(&frame);
        if (result == MovieDecoder::Result::Frame &&
            frame.rgba.size() != size_t(decoder->width()) * decoder->height() * 4)
            std::abort();
        if (result == MovieDecoder::Result::End || result == MovieDecoder::Result::Error) break;
        if (result == MovieDecoder::Result::NeedInput) decoder->readPacket();
        if (decoder->takeAudio().size() % 2 != 0) std::abort();
    }
    return 0;
}
