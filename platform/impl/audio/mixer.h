#pragma once
// The mixer: one voice per sound handle, driven by batches of commands that
// the game thread queues during a frame and publishes as one unit. The audio
// thread applies whole batches at the start of a mix block, so sounds started
// in one frame start on the same sample.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/impl/audio/stream.h"

namespace platform::impl {

// Stereo frames at the mix rate that a producer (a movie's decode thread)
// hands to a voice, which plays each once, in order. What the voice has
// consumed is the producer's clock.
class SampleRing {
public:
    void push(const float* stereo, int64_t frames);
    void close();  // no more frames will come
    bool closed() const;
    int64_t buffered() const;
    int64_t consumed() const { return consumed_.load(); }
    // Audio thread: up to `frames` frames into out; the count taken.
    int pop(float* out, int frames);
    // Null backend only: waits until `frames` are buffered or the ring is
    // closed, so that headless runs hear the same samples on the same frame.
    void waitFor(int64_t frames, int milliseconds);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<float> samples_;
    bool closed_ = false;
    std::atomic<int64_t> consumed_{0};
};

// Decoded or streamed frames of one sound; shared by its handle and its voice.
struct SoundSource {
    SoundFormat format;
    std::vector<int16_t> pcm;          // in memory: frames x channels
    std::shared_ptr<Stream> stream;    // streamed from its file
    std::shared_ptr<SampleRing> ring;  // pushed by a producer, played once
};

// What the audio thread reports back to the game thread.
struct VoiceFeedback {
    std::atomic<int64_t> position{0};          // frames at the sound's own rate
    std::atomic<uint32_t> endedPlay{0};        // serial of the last play that ran to its end
    std::atomic<uint32_t> appliedPosition{0};  // serial of the last position change applied
};

// Audio-thread state of a voice; touched only while mixing.
struct VoiceMix {
    bool active = false;
    bool looping = false;
    bool ranToEnd = false;
    bool underrunReported = false;
    uint64_t position = 0;  // 32.32 fixed point, frames of the source
    uint64_t step = uint64_t(1) << 32;
    float gain = 1.0f, targetGain = 1.0f, gainStep = 0.0f;
    float left = 1.0f, right = 1.0f;
    int64_t loopPoint = 0, loopEnd = 0;
    uint32_t playSerial = 0;
};

struct Voice {
    explicit Voice(std::shared_ptr<SoundSource> s) : source(std::move(s)) {
        mix.step = (uint64_t(source->format.rate) << 32) / mixRate;  // the file's own rate
    }
    std::shared_ptr<SoundSource> source;
    VoiceFeedback feedback;
    VoiceMix mix;
};

struct AudioCommand {
    enum class Kind : uint8_t { Play, Stop, Volume, Rate, Pan, Seek, Loop, Release };
    Kind kind;
    std::shared_ptr<Voice> voice = nullptr;
    bool fromStart = false;       // Play: from the first frame even when paused mid-way
    bool looping = false;         // Play
    int volume = 0;               // Volume: 0..255
    int rate = 0;                 // Rate: frames per second
    int pan = 0;                  // Pan: -255 (left) .. 255 (right)
    int64_t frame = 0;            // Seek: the frame to go on from
    int64_t loopPoint = 0;        // Loop: where a loop goes back to
    int64_t loopEnd = 0;          // Loop: where a loop turns back; 0 for the end
    uint32_t playSerial = 0;      // Play: which play this is
    uint32_t positionSerial = 0;  // Play and Seek: the game thread's latest position change
};

class Mixer {
public:
    static Mixer& instance();  // never destroyed: statics may queue releases at exit

    // Any thread: appends to the frame's batch.
    void queue(AudioCommand command);
    // Game thread, once per frame: publishes the batch and frees what the
    // audio thread has let go of.
    void publish();
    // Audio thread: applies ready batches, then mixes `frames` stereo float frames.
    void render(float* out, int frames);
    // Decodes what every stream needs next (feeder thread, or tests).
    void runFeeder();
    void addStream(const std::shared_ptr<Stream>& stream);
    size_t liveStreams();  // the streams some handle still holds
    // Rings the null backend waits for before each block (see SampleRing::waitFor).
    void addRing(const std::shared_ptr<SampleRing>& ring);
    void waitForRings(int frames);
    // Drops every voice and command (the kit's shutdown).
    void reset();
    // Feeder thread wake-up.
    void waitForFeederWork(int milliseconds);
    void wakeFeeder();

private:
    Mixer() = default;
    bool batchReady(const std::vector<AudioCommand>& batch);
    void apply(AudioCommand& command);
    void mixVoice(Voice& voice, float* out, int frames);
    void mixRing(Voice& voice, float* out, int frames);
    void finishVoice(Voice& voice);

    std::mutex queueMutex_;
    std::vector<AudioCommand> framing_;                 // being queued by the game thread
    std::vector<std::vector<AudioCommand>> published_;  // waiting for the audio thread
    std::vector<std::vector<AudioCommand>> spent_;      // applied; freed by the game thread
    std::vector<std::shared_ptr<Voice>> released_;      // let go by the audio thread

    std::mutex renderMutex_;                          // held while mixing; reset() takes it too
    std::vector<std::shared_ptr<Voice>> active_;      // audio thread only
    std::vector<std::vector<AudioCommand>> waiting_;  // audio thread only
    int framesBatchWaited_ = 0;

    std::mutex streamsMutex_;
    // The live streams by address; the feeder's pass drops those let go.
    std::unordered_map<const Stream*, std::weak_ptr<Stream>> streams_;
    std::vector<std::weak_ptr<SampleRing>> rings_;
    std::condition_variable feederWake_;
    bool feederWoken_ = false;

    std::atomic<int> underruns_{0};
    int underrunsReported_ = 0;
};

}  // namespace platform::impl
