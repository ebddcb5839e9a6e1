// Decoding speed of the archive's LZ and Huffman coders on a 50 MB mixed
// payload, beside zlib's inflate of the same payload.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>

#include "archive/decode.h"
#include "archive/packer.h"

namespace {

using packer::Bytes;

// Measures how fast the archive's LZ and Huffman decoders unpack one shared payload, with zlib at
// level 6 as the yardstick. Each benchmark packs the payload once into a static stream and
// allocates its output before the timed loop, so neither is measured. report then turns the
// iterations into decoded bytes per second and adds the packed size as a ratio.
constexpr size_t payloadBytes = 50u << 20;

// Script-like text, table-like records, runs and noise, in 64 KB pieces.
const Bytes& payload() {
    // Built on first use and then shared. The fixed seed makes each run decode the same bytes.
    static const Bytes data = [] {
        static const char* words[] = {"battler ", "effect ", "skill(", "); ", "\x83\x5C\x83\x8B", "if ", "{\n", "}\n"};
        std::mt19937 random(11);
        Bytes out;
        out.reserve(payloadBytes);
        while (out.size() < payloadBytes) {
            unsigned kind = random() % 10;
            size_t piece = 65536;
            for (size_t i = 0; i < piece; ++i) {
                if (kind < 4) {
                    const char* w = words[random() % 8];
                    // Adds a whole word per turn, so a text piece grows longer than 65536 bytes.
                    out.insert(out.end(), w, w + std::char_traits<char>::length(w));
                } else if (kind < 7) {
                    // Records of 16 bytes: four random ones from 0 to 7, then the constant
                    // positions 4 to 15.
                    out.push_back(uint8_t((i % 16 < 4) ? random() % 8 : i % 16));
                } else if (kind < 8) {
                    // Runs of 512 equal bytes, with values 0 to 127.
                    out.push_back(uint8_t(i / 512));
                } else {
                    out.push_back(uint8_t(random()));
                }
            }
        }
        // Cuts off what the last piece added beyond the target size.
        out.resize(payloadBytes);
        return out;
    }();
    return data;
}

void report(benchmark::State& state, size_t stored) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payloadBytes));
    state.counters["ratio"] = double(stored) / double(payloadBytes);
}

void LzDecode(benchmark::State& state) {
    static const Bytes stream = packer::lzEncode(payload());
    Bytes out(payloadBytes);
    for (auto _ : state) {
        int64_t n = archive::datDecodeLz(stream.data(), stream.size(), out.data(), out.size());
        if (n != int64_t(payloadBytes)) state.SkipWithError("LZ decode failed");
        // Keeps the compiler from dropping a decode whose output nobody reads.
        benchmark::DoNotOptimize(out.data());
    }
    report(state, stream.size());
}

void HuffmanDecode(benchmark::State& state) {
    static const Bytes stream = packer::huffmanEncode(payload());
    Bytes out(payloadBytes);
    for (auto _ : state) {
        int64_t n = archive::datDecodeHuffman(stream.data(), stream.size(), out.data(), out.size());
        if (n != int64_t(payloadBytes)) state.SkipWithError("Huffman decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, stream.size());
}

void ZlibInflate(benchmark::State& state) {
    static const Bytes stream = [] {
        uLongf size = compressBound(uLong(payloadBytes));
        Bytes out(size);
        compress2(out.data(), &size, payload().data(), uLong(payloadBytes), 6);
        // compress2 has replaced the upper bound in size with the real length, which the ratio
        // needs.
        out.resize(size);
        return out;
    }();
    Bytes out(payloadBytes);
    for (auto _ : state) {
        // Set anew each time, because uncompress overwrites it with the length it produced.
        uLongf size = uLongf(payloadBytes);
        if (uncompress(out.data(), &size, stream.data(), uLong(stream.size())) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, stream.size());
}

}  // namespace

BENCHMARK(LzDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(HuffmanDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ZlibInflate)->Unit(benchmark::kMillisecond)->MinTime(1.0);
