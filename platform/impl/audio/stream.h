#pragma once
// A streamed sound: blocks of decoded frames kept ahead of the play position.
// The feeder (its own thread, or the test's MixAudio) decodes; the audio
// thread reads blocks under the stream's lock, one lock per mix block.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/impl/audio/decoder.h"

namespace platform::impl {

constexpr int mixRate = 44100;

// Where a looping sound jumps: at `end` it continues at `point`.
struct LoopSpan {
    int64_t point = 0;
    int64_t end = 0;
};

// The loop end is the sound's end when unset or at or before the loop point.
LoopSpan EffectiveLoop(int64_t loopPoint, int64_t loopEnd, int64_t length);

class Stream {
public:
    static constexpr int64_t framesPerBlock = 4096;
    static constexpr int slots = 32;

    Stream(std::string path, SoundFormat format);
    ~Stream();
    const SoundFormat& format() const { return format_; }

    // Main thread: a play or seek queued to start at frame; the feeder
    // prepares it before the command reaches the audio thread.
    void setPendingStart(int64_t frame) { pendingStart_.store(frame); }
    void setPlayback(int rate, bool looping, int64_t loopPoint, int64_t loopEnd);

    // Audio thread.
    void clearPendingStart(int64_t frame);
    void setPlayhead(int64_t frame) { playhead_.store(frame); }  // -1 when not playing
    int64_t pendingStart() const { return pendingStart_.load(); }
    bool isReady(int64_t from);  // the first 250 ms from there are decoded
    std::unique_lock<std::mutex> lockBlocks() { return std::unique_lock(blocksMutex_); }
    // Under lockBlocks(): the frames of one block, or null when not decoded.
    const int16_t* blockFrames(int64_t block) const;

    // Feeder: decodes what the play position and a pending start need.
    void fill();

private:
    struct Slot {
        int64_t block = -1;
        std::vector<int16_t> frames;
    };
    std::vector<int64_t> blocksAhead(int64_t from, int64_t frames) const;
    bool decodeBlock(int64_t block, std::vector<int16_t>* out);

    const std::string path_;
    const SoundFormat format_;
    std::atomic<int64_t> pendingStart_{-1};
    std::atomic<int64_t> playhead_{-1};
    std::atomic<int> rate_;
    std::atomic<bool> looping_{false};
    std::atomic<int64_t> loopPoint_{0};
    std::atomic<int64_t> loopEnd_{0};

    mutable std::mutex blocksMutex_;
    // Made on the first fill that needs a block: a stream never played
    // (a table's many rows) holds none.
    std::unique_ptr<Slot[]> slots_;

    std::mutex fillMutex_;  // one feeder at a time; guards the decoder
    std::unique_ptr<Decoder> decoder_;
    bool openFailed_ = false;
    int64_t decoderAt_ = -1;
};

}  // namespace platform::impl
