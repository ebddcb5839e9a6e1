/*
 * Turns queued sound commands into mixed stereo blocks. A command goes from framing_ to published_
 * in publish(), then to waiting_ and through apply() in render(), and comes back in spent_ to be
 * freed by a later publish(). Voices made active by a Play are added into the output block and
 * report their place and end through atomics. Decoding runs apart from this in runFeeder(), under
 * its own lock. Where renderMutex_ and queueMutex_ are both held, renderMutex_ is taken first.
 */
#include "platform/impl/audio/mixer.h"

#include <algorithm>
#include <chrono>

#include "platform/impl/audio/audio_log.h"

namespace platform::impl {
namespace {

// Length of a volume change on a sounding voice; a jump in one frame could be heard as a click.
constexpr int volumeRampFrames = 64;
constexpr int maxBatchWaitFrames = mixRate / 2;  // a stream that cannot be read starts silent
// One whole frame in 32.32 fixed point; one - 1 masks the fraction.
constexpr uint64_t one = uint64_t(1) << 32;

uint64_t fixed(int64_t frames) { return uint64_t(frames) << 32; }
int64_t whole(uint64_t position) { return int64_t(position >> 32); }

// Reads frames by index from memory or from a stream's decoded blocks.
class FrameReader {
public:
    explicit FrameReader(const SoundSource& source) : source_(source), channels_(source.format.channels) {
        // Held for the reader's whole life, so that a block pointer kept in data_ stays usable
        // between calls.
        if (source.stream) lock_ = source.stream->lockBlocks();
    }

    // The frame's samples, or null when a stream has not decoded it in time.
    const int16_t* at(int64_t frame) {
        if (!source_.stream) return &source_.pcm[size_t(frame * channels_)];
        int64_t block = frame / Stream::framesPerBlock;
        // Looked up only when the block changes. A missing block is remembered as null too, so its
        // other frames are not searched for again.
        if (block != block_) {
            block_ = block;
            data_ = source_.stream->blockFrames(block);
        }
        if (data_ == nullptr) return nullptr;
        return data_ + (frame - block * Stream::framesPerBlock) * channels_;
    }

private:
    const SoundSource& source_;
    const int channels_;
    std::unique_lock<std::mutex> lock_;
    int64_t block_ = -1;
    const int16_t* data_ = nullptr;
};

}  // namespace

void SampleRing::push(const float* stereo, int64_t frames) {
    {
        std::lock_guard lock(mutex_);
        samples_.insert(samples_.end(), stereo, stereo + frames * 2);
    }
    changed_.notify_all();
}

void SampleRing::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

bool SampleRing::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

int64_t SampleRing::buffered() const {
    std::lock_guard lock(mutex_);
    return int64_t(samples_.size() / 2);
}

// Does not wait for data: a short count means the ring ran dry. The count also moves the
// producer's clock, so frames must not be popped without being played.
int SampleRing::pop(float* out, int frames) {
    std::lock_guard lock(mutex_);
    int count = int(std::min<size_t>(size_t(frames), samples_.size() / 2));
    std::copy_n(samples_.begin(), size_t(count) * 2, out);
    samples_.erase(samples_.begin(), samples_.begin() + ptrdiff_t(count) * 2);
    consumed_.fetch_add(count);
    return count;
}

// Also returns when the time runs out, so the caller cannot take the frames for granted.
void SampleRing::waitFor(int64_t frames, int milliseconds) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                      [&] { return closed_ || int64_t(samples_.size() / 2) >= frames; });
}

Mixer& Mixer::instance() {
    static Mixer* mixer = new Mixer();
    return *mixer;
}

void Mixer::queue(AudioCommand command) {
    std::lock_guard lock(queueMutex_);
    framing_.push_back(std::move(command));
}

void Mixer::publish() {
    // Declared outside the lock's scope, so the voices and commands are freed after queueMutex_ is
    // released, and on this thread instead of the audio thread.
    std::vector<std::vector<AudioCommand>> spent;
    std::vector<std::shared_ptr<Voice>> released;
    {
        std::lock_guard lock(queueMutex_);
        if (!framing_.empty()) {
            published_.push_back(std::move(framing_));
            framing_.clear();
        }
        spent.swap(spent_);
        released.swap(released_);
    }
    int underruns = underruns_.load();
    // However many voices ran short since the last call, one line is written.
    if (underruns != underrunsReported_) {
        underrunsReported_ = underruns;
        AudioWarn("a sound stream was not decoded in time; it played silence");
    }
    wakeFeeder();
}

void Mixer::addStream(const std::shared_ptr<Stream>& stream) {
    std::lock_guard lock(streamsMutex_);
    // A new stream may get the address of a dead one not yet dropped; assigning then replaces the
    // expired entry.
    streams_[stream.get()] = stream;
}

size_t Mixer::liveStreams() {
    std::lock_guard lock(streamsMutex_);
    return size_t(std::count_if(streams_.begin(), streams_.end(), [](const auto& s) { return !s.second.expired(); }));
}

void Mixer::addRing(const std::shared_ptr<SampleRing>& ring) {
    std::lock_guard lock(streamsMutex_);
    std::erase_if(rings_, [](const std::weak_ptr<SampleRing>& r) { return r.expired(); });
    rings_.push_back(ring);
}

void Mixer::waitForRings(int frames) {
    // Strong references are collected first and waited on without the lock, so addStream, addRing
    // and the feeder are not held up for as long as 2 seconds per ring.
    std::vector<std::shared_ptr<SampleRing>> live;
    {
        std::lock_guard lock(streamsMutex_);
        for (auto& weak : rings_)
            if (auto ring = weak.lock()) live.push_back(std::move(ring));
    }
    for (auto& ring : live) ring->waitFor(frames, 2000);
}

void Mixer::runFeeder() {
    // Decoding happens outside the lock, on strong references that keep a stream alive if its
    // handle goes meanwhile.
    std::vector<std::shared_ptr<Stream>> live;
    {
        std::lock_guard lock(streamsMutex_);
        live.reserve(streams_.size());
        std::erase_if(streams_, [&](const auto& entry) {
            std::shared_ptr<Stream> stream = entry.second.lock();
            if (!stream) return true;
            live.push_back(std::move(stream));
            return false;
        });
    }
    for (auto& stream : live) stream->fill();
}

void Mixer::waitForFeederWork(int milliseconds) {
    std::unique_lock lock(streamsMutex_);
    // The flag keeps a wake that came before the wait from being lost; several wakes before one
    // wait count as one.
    feederWake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return feederWoken_; });
    feederWoken_ = false;
}

void Mixer::wakeFeeder() {
    {
        std::lock_guard lock(streamsMutex_);
        feederWoken_ = true;
    }
    feederWake_.notify_one();
}

void Mixer::reset() {
    // Keeps render() out, since waiting_ and active_ have no other lock.
    std::lock_guard renderLock(renderMutex_);
    std::vector<std::shared_ptr<Voice>> dropped;
    std::vector<std::vector<AudioCommand>> commands;
    {
        std::lock_guard lock(queueMutex_);
        commands.swap(published_);
        commands.push_back(std::move(framing_));
        framing_.clear();
        for (auto& batch : spent_) commands.push_back(std::move(batch));
        spent_.clear();
        dropped.swap(released_);
    }
    for (auto& batch : waiting_) commands.push_back(std::move(batch));
    waiting_.clear();
    // A voice can outlive this list through other owners. Left marked active, its next Play would
    // not add it to active_ and it would stay silent.
    for (auto& voice : active_) voice->mix.active = false;
    active_.clear();
    framesBatchWaited_ = 0;
}

// A batch that starts streams waits until each has its first 250 ms decoded.
bool Mixer::batchReady(const std::vector<AudioCommand>& batch) {
    // One stream that is not ready holds back the whole batch, which keeps sounds started in the
    // same frame together.
    for (const AudioCommand& command : batch) {
        if (command.kind != AudioCommand::Kind::Play) continue;
        Stream* stream = command.voice->source->stream.get();
        if (stream == nullptr) continue;
        const VoiceMix& mix = command.voice->mix;
        int64_t start = stream->pendingStart();
        // With no pending start, this picks the frame as apply() does: 0 for a restart, else where
        // the voice stands.
        if (start < 0) start = (command.fromStart || mix.ranToEnd) ? 0 : whole(mix.position);
        if (!stream->isReady(start)) return false;
    }
    return true;
}

// Runs inside render() with renderMutex_ and queueMutex_ held, before any voice of the block is
// mixed.
void Mixer::apply(AudioCommand& command) {
    Voice& voice = *command.voice;
    VoiceMix& mix = voice.mix;
    const SoundSource& source = *voice.source;
    Stream* stream = source.stream.get();
    // The check keeps a voice that is played again while sounding from being listed, and so mixed,
    // twice.
    auto activate = [&] {
        if (!mix.active) active_.push_back(command.voice);
        mix.active = true;
    };
    // The position stays, so a later Play that is not from the start resumes here.
    auto deactivate = [&] {
        if (mix.active) std::erase(active_, command.voice);
        mix.active = false;
        if (stream) stream->setPlayhead(-1);
    };

    switch (command.kind) {
    case AudioCommand::Kind::Play: {
        bool restart = command.fromStart || mix.ranToEnd;
        if (restart) mix.position = 0;
        // A voice that starts or resumes takes its volume at once; one played on without a restart
        // finishes its ramp.
        if (restart || !mix.active) {
            mix.gain = mix.targetGain;
            mix.gainStep = 0;
        }
        mix.looping = command.looping;
        mix.ranToEnd = false;
        mix.underrunReported = false;
        mix.playSerial = command.playSerial;
        // The position is stored before its serial: a game thread that sees the new serial must
        // not read the old position with it.
        voice.feedback.position.store(whole(mix.position));
        voice.feedback.appliedPosition.store(command.positionSerial);
        activate();
        if (stream) {
            stream->clearPendingStart(whole(mix.position));
            stream->setPlayhead(whole(mix.position));
        }
        // A sound without frames ends as it is played, so the game thread does not see it sounding
        // forever.
        if (source.format.frames == 0) finishVoice(voice);
        break;
    }
    case AudioCommand::Kind::Stop:
        deactivate();
        break;
    case AudioCommand::Kind::Volume:
        mix.targetGain = float(command.volume) / 255.0f;
        // A sounding voice going from 1.0 to volume 0 gets a step of -1/64 per frame; an inactive
        // one has nothing to smooth.
        if (mix.active) {
            mix.gainStep = (mix.targetGain - mix.gain) / volumeRampFrames;
        } else {
            mix.gain = mix.targetGain;
            mix.gainStep = 0;
        }
        break;
    case AudioCommand::Kind::Rate:
        // Source frames per output frame: a sound at half the mix rate gets 0.5, which is 1 << 31.
        mix.step = (uint64_t(command.rate) << 32) / mixRate;
        break;
    case AudioCommand::Kind::Pan: {
        // The far side is lowered and the near side stays at 1: a pan of 51 gives left 0.8 and
        // right 1, and 255 silences the left.
        float pan = float(command.pan) / 255.0f;
        mix.left = std::min(1.0f, 1.0f - pan);
        mix.right = std::min(1.0f, 1.0f + pan);
        break;
    }
    case AudioCommand::Kind::Seek:
        mix.position = fixed(command.frame);
        // Without this the next Play would restart from 0 and ignore the seek.
        mix.ranToEnd = false;
        voice.feedback.position.store(command.frame);
        voice.feedback.appliedPosition.store(command.positionSerial);
        if (stream) {
            stream->clearPendingStart(command.frame);
            if (mix.active) stream->setPlayhead(command.frame);
        }
        break;
    case AudioCommand::Kind::Loop:
        mix.loopPoint = command.loopPoint;
        mix.loopEnd = command.loopEnd;
        break;
    case AudioCommand::Kind::Release:
        deactivate();
        released_.push_back(command.voice);  // under queueMutex_, see render()
        break;
    }
}

// Leaves the voice in active_, because render() is walking that list and erases inactive voices
// afterwards. The play's serial goes into endedPlay, so the end of an earlier play is not taken
// for the end of a later one.
void Mixer::finishVoice(Voice& voice) {
    VoiceMix& mix = voice.mix;
    mix.active = false;
    mix.ranToEnd = true;
    mix.position = fixed(voice.source->format.frames);
    voice.feedback.position.store(voice.source->format.frames);
    voice.feedback.endedPlay.store(mix.playSerial);
    if (voice.source->stream) voice.source->stream->setPlayhead(-1);
}

// Linear interpolation between the frame at the position and the next frame
// in play order; a looping voice jumps from its loop end to its loop point
// on the exact frame.
void Mixer::mixVoice(Voice& voice, float* out, int frames) {
    if (voice.source->ring) return mixRing(voice, out, frames);
    VoiceMix& mix = voice.mix;
    const SoundSource& source = *voice.source;
    const int64_t length = source.format.frames;
    const int channels = source.format.channels;
    const LoopSpan span = EffectiveLoop(mix.loopPoint, mix.loopEnd, length);
    // The loop end counts only while looping; otherwise the voice plays on to the sound's length.
    const int64_t limit = mix.looping ? span.end : length;
    FrameReader reader(source);
    constexpr float scale = 1.0f / 32768.0f;
    constexpr float fraction = 1.0f / 4294967296.0f;

    for (int f = 0; f < frames; ++f) {
        // A voice at or past its end (a seek to the length) reads nothing.
        if (whole(mix.position) >= limit) {
            if (!mix.looping) {
                finishVoice(voice);
                return;
            }
            // The remainder covers a place more than one loop past the end: with point 100 and end
            // 300, position 750 becomes 100 + 450 % 200 = 150.
            mix.position = fixed(span.point) + (mix.position - fixed(span.end)) % fixed(span.end - span.point);
        }
        int64_t index = whole(mix.position);
        int64_t next = index + 1;
        // At the loop end the neighbour is the loop point, which keeps the join smooth; at the end
        // of the sound the last frame stands in for it.
        if (next >= limit) next = mix.looping ? span.point : index;
        const int16_t* a = reader.at(index);
        const int16_t* b = reader.at(next);
        if (a == nullptr || b == nullptr) {
            // The frame stays silent but the position still moves on, so the voice keeps its time.
            // It is counted once per play, as Play clears the flag.
            if (!mix.underrunReported) {
                mix.underrunReported = true;
                underruns_.fetch_add(1);
            }
        } else {
            // At position 10.25, t is 0.25, so samples 100 and 200 give 125. A mono sound sends
            // the same value to both sides.
            float t = float(mix.position & (one - 1)) * fraction;
            float l = float(a[0]) + t * float(b[0] - a[0]);
            float r = channels == 2 ? float(a[1]) + t * float(b[1] - a[1]) : l;
            out[2 * f] += l * scale * mix.gain * mix.left;
            out[2 * f + 1] += r * scale * mix.gain * mix.right;
        }
        if (mix.gainStep != 0) {
            mix.gain += mix.gainStep;
            // One test for both directions: a rising ramp ends at or above the target, a falling
            // one below it. Setting the exact target removes the rounding of the steps.
            if ((mix.gainStep > 0) == (mix.gain >= mix.targetGain)) {
                mix.gain = mix.targetGain;
                mix.gainStep = 0;
            }
        }
        mix.position += mix.step;
        // Checked again after the step, so a sound that ends on the block's last frame is reported
        // now and not one block later.
        if (whole(mix.position) >= limit) {
            if (!mix.looping) {
                finishVoice(voice);
                return;
            }
            uint64_t over = mix.position - fixed(span.end);
            mix.position = fixed(span.point) + over % fixed(span.end - span.point);
        }
    }
    // Reported once per block, in frames of the source and not of the output.
    voice.feedback.position.store(whole(mix.position));
    if (source.stream) source.stream->setPlayhead(whole(mix.position));
}

// A ring voice plays what has arrived; when the ring runs dry the voice
// waits (its clock stands still) until more comes or the ring is closed.
void Mixer::mixRing(Voice& voice, float* out, int frames) {
    VoiceMix& mix = voice.mix;
    SampleRing& ring = *voice.source->ring;
    float block[2 * 256];
    for (int done = 0; done < frames;) {
        // Taken in pieces that fit the local buffer: 600 frames go as 256, 256 and 88.
        const int want = std::min(256, frames - done);
        const int got = ring.pop(block, want);
        for (int f = 0; f < got; ++f) {
            out[2 * (done + f)] += block[2 * f] * mix.gain * mix.left;
            out[2 * (done + f) + 1] += block[2 * f + 1] * mix.gain * mix.right;
            if (mix.gainStep != 0) {
                mix.gain += mix.gainStep;
                if ((mix.gainStep > 0) == (mix.gain >= mix.targetGain)) {
                    mix.gain = mix.targetGain;
                    mix.gainStep = 0;
                }
            }
        }
        done += got;
        if (got < want) {
            // closed() is asked before buffered(): frames pushed just before the close, after the
            // short pop, still count and are played in a later block.
            if (ring.closed() && ring.buffered() == 0) {
                mix.active = false;
                mix.ranToEnd = true;
                voice.feedback.endedPlay.store(mix.playSerial);
            }
            break;
        }
    }
    voice.feedback.position.store(ring.consumed());
}

void Mixer::render(float* out, int frames) {
    // Voices add to the block, so it must start at zero; with none active it is silence.
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard renderLock(renderMutex_);
    {
        std::lock_guard lock(queueMutex_);
        for (auto& batch : published_) waiting_.push_back(std::move(batch));
        published_.clear();
    }
    std::vector<std::vector<AudioCommand>> applied;
    while (!waiting_.empty()) {
        // Later batches wait behind the first, which keeps commands in order. At a mix rate of
        // 48000 the limit is 24000, so blocks of 1024 hold a batch back 24 times before it is
        // applied anyway.
        if (!batchReady(waiting_.front()) && framesBatchWaited_ < maxBatchWaitFrames) {
            framesBatchWaited_ += frames;
            break;
        }
        framesBatchWaited_ = 0;
        {
            std::lock_guard lock(queueMutex_);  // Release hands voices to released_
            for (AudioCommand& command : waiting_.front()) apply(command);
        }
        applied.push_back(std::move(waiting_.front()));
        waiting_.erase(waiting_.begin());
    }
    for (size_t i = 0; i < active_.size(); ++i) mixVoice(*active_[i], out, frames);
    // Done after the pass, since voices that ended while mixing were only marked inactive.
    std::erase_if(active_, [](const std::shared_ptr<Voice>& voice) { return !voice->mix.active; });
    // Clamped after all voices are summed, as several loud ones together can pass 1.0.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    // The commands hold references to voices; handing them back leaves that release to publish()
    // instead of the audio thread.
    if (!applied.empty()) {
        std::lock_guard lock(queueMutex_);
        for (auto& batch : applied) spent_.push_back(std::move(batch));
    }
}

}  // namespace platform::impl
