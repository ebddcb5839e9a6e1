// Decoding a 1280x720, 30 fps H.264 movie with AAC sound into RGBA pictures,
// as the movie's decode thread does (one core). The "speed" counter is the
// decoded seconds of movie per second of the process's CPU time (the decoder
// runs on one thread, so the machine's other load does not count); the player
// needs it at 4 or more.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/impl/ffmpeg/movie_decoder.h"
#include "platform/movie_writer.h"

namespace {

constexpr int width = 1280, height = 720, fps = 30, seconds = 2;

// Moving gradients and a sweeping bar, so the encoder has real work to store.
std::string writeMovie() {
    const auto path =
        std::filesystem::temp_directory_path() / ("zorel_movie_bench_" + std::to_string(getpid()) + ".mp4");
    std::string error;
    auto writer = platform::MovieWriter::create(path.string(), {width, height, fps, true}, &error);
    if (!writer) return {};
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    std::vector<float> tone(44100 / fps * 2);
    for (int n = 0; n < fps * seconds; ++n) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                p[0] = uint8_t(x + n * 4);
                p[1] = uint8_t(y * 2 - n * 3);
                p[2] = std::abs(x - n * 20) < 40 ? 255 : uint8_t((x ^ y) & 63);
                p[3] = 255;
            }
        writer->addFrame(rgba.data());
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * float(std::sin(double(n * 1470 + i / 2) * 0.06));
        writer->addSound(tone.data(), int(tone.size() / 2));
    }
    return writer->finish() ? path.string() : std::string();
}

void DecodeMovie(benchmark::State& state) {
    static const std::string path = writeMovie();
    if (path.empty()) return state.SkipWithError("cannot write the movie");
    int64_t pictures = 0;
    for (auto _ : state) {
        std::string error;
        auto decoder = platform::impl::MovieDecoder::open(path.c_str(), &error);
        if (!decoder) return state.SkipWithError(error.c_str());
        platform::impl::MovieFrame frame;
        for (;;) {
            auto result = decoder->receiveVideo(&frame);
            if (result == platform::impl::MovieDecoder::Result::Frame) ++pictures;
            if (result == platform::impl::MovieDecoder::Result::NeedInput) decoder->readPacket();
            if (result == platform::impl::MovieDecoder::Result::End ||
                result == platform::impl::MovieDecoder::Result::Error)
                break;
            benchmark::DoNotOptimize(decoder->takeAudio());
        }
    }
    state.counters["speed"] = benchmark::Counter(double(pictures) / fps, benchmark::Counter::kIsRate);
    state.counters["pictures"] = double(pictures) / double(state.iterations());
}
BENCHMARK(DecodeMovie)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
