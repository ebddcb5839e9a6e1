/*
 * Keeps a small pool of decoded blocks ahead of playback. The mixer side publishes its position
 * through atomics, and fill turns the playhead and the pending start into a list of block numbers,
 * then decodes those not yet held into slots that nothing on the list uses. The decoder runs under
 * fillMutex_ alone; blocksMutex_ is held just for looking up, claiming and publishing slots, so
 * decoding does not stall a reader. Failures to open, seek or read turn into silence.
 */
#include "platform/impl/audio/stream.h"

#include <algorithm>

#include "platform/impl/audio/audio_log.h"

namespace platform::impl {

// Guarantees point < end for a non-empty sound, which blocksAhead needs to make progress. With
// length 1000, a loop of 200 to 1500 becomes 200 to 1000, and a loop point of 1200 with no end
// becomes 0 to 1000.
LoopSpan EffectiveLoop(int64_t loopPoint, int64_t loopEnd, int64_t length) {
    LoopSpan span;
    span.end = (loopEnd <= 0 || loopEnd <= loopPoint || loopEnd > length) ? length : loopEnd;
    span.point = loopPoint < span.end ? loopPoint : 0;
    return span;
}

Stream::Stream(std::string path, SoundFormat format) : path_(std::move(path)), format_(format), rate_(format.rate) {}

Stream::~Stream() = default;

void Stream::setPlayback(int rate, bool looping, int64_t loopPoint, int64_t loopEnd) {
    rate_.store(rate);
    looping_.store(looping);
    loopPoint_.store(loopPoint);
    loopEnd_.store(loopEnd);
}

void Stream::clearPendingStart(int64_t frame) {
    int64_t expected = frame;
    // Clears only if the value is still the frame that was started; a newer start stored in the
    // meantime survives.
    pendingStart_.compare_exchange_strong(expected, -1);
}

// The blocks that playback reads from `from` onward for `frames` frames, in
// play order: across the loop seam of a looping sound, up to the end otherwise.
std::vector<int64_t> Stream::blocksAhead(int64_t from, int64_t frames) const {
    std::vector<int64_t> blocks;
    const int64_t length = format_.frames;
    if (from < 0 || length <= 0) return blocks;
    const bool looping = looping_.load();
    const LoopSpan span = EffectiveLoop(loopPoint_.load(), loopEnd_.load(), length);
    // A start past the end is pulled back to the last frame, so the division below gives a block
    // that exists.
    int64_t at = std::min(from, length - 1);
    int64_t left = frames;
    while (left > 0 && int(blocks.size()) < slots) {
        int64_t block = at / framesPerBlock;
        // A short loop can cross the same block many times, so duplicates are dropped. Looping
        // 5000 to 9000 in a sound of 10000 frames, 2000 frames from 8000 touch blocks 1, 2 and 1
        // again, giving {1, 2}.
        if (std::find(blocks.begin(), blocks.end(), block) == blocks.end()) blocks.push_back(block);
        int64_t limit = looping ? span.end : length;
        if (at >= limit) break;
        int64_t next = std::min((block + 1) * framesPerBlock, limit);
        left -= next - at;
        at = next;
        if (at >= limit) {
            if (!looping) break;
            at = span.point;
        }
    }
    return blocks;
}

bool Stream::isReady(int64_t from) {
    // A quarter second at the current rate, 11026 frames at 44100. A negative start or an empty
    // sound wants no blocks and so counts as ready.
    std::vector<int64_t> wanted = blocksAhead(from, int64_t(rate_.load()) / 4 + 1);
    auto lock = lockBlocks();
    for (int64_t block : wanted)
        if (blockFrames(block) == nullptr) return false;
    return true;
}

const int16_t* Stream::blockFrames(int64_t block) const {
    if (!slots_) return nullptr;
    for (int i = 0; i < slots; ++i)
        if (slots_[i].block == block) return slots_[i].frames.data();
    return nullptr;
}

bool Stream::decodeBlock(int64_t block, std::vector<int16_t>* out) {
    const int channels = format_.channels;
    // Zeroed first, so whatever the decoder does not deliver plays as silence, including the tail
    // of the last block.
    out->assign(size_t(framesPerBlock * channels), 0);
    if (!decoder_ && !openFailed_) {
        std::string error;
        decoder_ = OpenDecoder(OpenSoundFile(path_.c_str()), &error);
        decoderAt_ = 0;
        if (!decoder_) {
            openFailed_ = true;
            AudioWarn("cannot stream " + path_ + ": " + error);
        } else if (const SoundFormat& now = decoder_->format();
                   now.rate != format_.rate || now.channels != format_.channels || now.frames != format_.frames) {
            // The file changed since the load: its blocks would not fit the
            // buffers sized for what was read then.
            decoder_.reset();
            // Stays set for the life of the stream, so later blocks neither reopen the file nor
            // repeat the warning.
            openFailed_ = true;
            AudioWarn("cannot stream " + path_ + ": the file changed since it was loaded; playing silence");
        }
    }
    if (!decoder_) return true;  // silence; reported once above
    const int64_t start = block * framesPerBlock;
    // The last block is usually partial: of 10000 frames, block 2 starts at 8192 and holds 1808.
    const int64_t count = std::min(framesPerBlock, format_.frames - start);
    // Consecutive blocks continue where the decoder stopped and skip the seek. After a short read
    // or failed seek decoderAt_ is -1, which forces a seek next time.
    if (decoderAt_ != start) {
        if (!decoder_->seek(start)) {
            decoderAt_ = -1;
            return true;
        }
        decoderAt_ = start;
    }
    int64_t done = 0;
    while (done < count) {
        int64_t got = decoder_->read(out->data() + done * channels, count - done);
        if (got <= 0) break;
        done += got;
    }
    decoderAt_ = done == count ? start + done : -1;
    return true;
}

void Stream::fill() {
    std::lock_guard fillLock(fillMutex_);
    const int rate = rate_.load();
    std::vector<int64_t> wanted = blocksAhead(playhead_.load(), int64_t(rate) * 3 / 4 + framesPerBlock);
    for (int64_t block : blocksAhead(pendingStart_.load(), int64_t(rate) / 4 + framesPerBlock))
        if (std::find(wanted.begin(), wanted.end(), block) == wanted.end()) wanted.push_back(block);
    // Playhead blocks come first in the list, so a cut drops blocks of the pending start. With the
    // list no longer than the pool, a missing block implies a slot that no listed block occupies.
    if (int(wanted.size()) > slots) wanted.resize(slots);

    for (int64_t block : wanted) {
        Slot* victim = nullptr;
        {
            auto lock = lockBlocks();
            if (blockFrames(block) != nullptr) continue;
            if (!slots_) slots_ = std::make_unique<Slot[]>(slots);
            for (int i = 0; i < slots; ++i) {
                Slot& slot = slots_[i];
                bool needed = std::find(wanted.begin(), wanted.end(), slot.block) != wanted.end();
                if (!needed) {
                    victim = &slot;
                    break;
                }
            }
            if (victim == nullptr) return;
            victim->block = -1;  // the audio thread no longer reads it
        }
        // Runs without the blocks lock. The slot was marked -1 under it, so blockFrames cannot
        // hand out this buffer while it is overwritten; its number is set only once the frames are
        // complete.
        decodeBlock(block, &victim->frames);
        auto lock = lockBlocks();
        victim->block = block;
    }
}

}  // namespace platform::impl
