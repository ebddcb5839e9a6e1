/*
 * Adapts libvorbisfile to the Decoder interface, producing interleaved 16 bit samples. The library
 * pulls compressed bytes through the three callbacks, which forward to the SoundFile passed as
 * their source pointer. A decoder must be opened successfully before seek or read, and the factory
 * hands out only decoders that passed.
 */
#include <vorbis/vorbisfile.h>

#include <cstdio>

#include "platform/impl/audio/decoder.h"

namespace platform::impl {
namespace {

size_t readCallback(void* buffer, size_t size, size_t count, void* source) {
    if (size == 0) return 0;
    int64_t got = static_cast<SoundFile*>(source)->read(buffer, int64_t(size * count));
    // Follows fread in returning whole items, so an error and the end of the file both come out as
    // 0.
    return got <= 0 ? 0 : size_t(got) / size;
}

int seekCallback(void* source, ogg_int64_t offset, int origin) {
    return static_cast<SoundFile*>(source)->seek(offset, origin) ? 0 : -1;
}

long tellCallback(void* source) { return long(static_cast<SoundFile*>(source)->tell()); }

class VorbisDecoder final : public Decoder {
public:
    explicit VorbisDecoder(std::unique_ptr<SoundFile> file) : file_(std::move(file)) {}
    ~VorbisDecoder() override {
        // Runs before file_ is destroyed, as the library still holds a pointer to it.
        if (open_) ov_clear(&vorbis_);
    }

    bool open(std::string* error) {
        // The close callback is null because file_ owns the source; the library must not close it.
        ov_callbacks callbacks{readCallback, seekCallback, nullptr, tellCallback};
        if (ov_open_callbacks(file_.get(), &vorbis_, nullptr, 0, callbacks) != 0) {
            if (error) *error = "not a readable OGG Vorbis stream";
            return false;
        }
        // Set before the format checks, so a stream that opens but is then rejected is still
        // cleared by the destructor.
        open_ = true;
        vorbis_info* info = ov_info(&vorbis_, -1);
        ogg_int64_t total = ov_pcm_total(&vorbis_, -1);
        if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate <= 0 || total < 0) {
            if (error) *error = "only seekable mono and stereo OGG Vorbis is played";
            return false;
        }
        format_.rate = int(info->rate);
        format_.channels = info->channels;
        format_.frames = total;
        return true;
    }

    bool seek(int64_t frame) override { return ov_pcm_seek(&vorbis_, frame) == 0; }

    int64_t read(int16_t* out, int64_t count) override {
        int64_t done = 0;
        const int frameBytes = 2 * format_.channels;
        while (done < count) {
            int64_t wantBytes = (count - done) * frameBytes;
            // Keeps the int cast below in range; the loop fetches the rest. It takes effect above
            // 16384 stereo frames.
            if (wantBytes > 65536) wantBytes = 65536;
            int section = 0;
            // The arguments 0, 2, 1 ask for little-endian, 16 bit, signed samples. One call often
            // returns less than requested, hence the loop.
            long got = ov_read(&vorbis_, reinterpret_cast<char*>(out + done * format_.channels), int(wantBytes), 0, 2,
                               1, &section);
            if (got == OV_HOLE) continue;  // a gap in the stream: carry on with the next packet
            // Frames already decoded are returned first; -1 is reported only when there are none.
            if (got < 0) return done > 0 ? done : -1;
            if (got == 0) break;
            done += got / frameBytes;
        }
        return done;
    }

private:
    std::unique_ptr<SoundFile> file_;
    OggVorbis_File vorbis_{};
    bool open_ = false;
};

}  // namespace

std::unique_ptr<Decoder> OpenVorbisDecoder(std::unique_ptr<SoundFile> file, std::string* error) {
    if (!file) return nullptr;
    auto decoder = std::make_unique<VorbisDecoder>(std::move(file));
    if (!decoder->open(error)) return nullptr;
    return decoder;
}

}  // namespace platform::impl
