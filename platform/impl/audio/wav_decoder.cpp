/*
 * Reads uncompressed WAV and also picks the decoder for any sound by its first four bytes. Opening
 * walks the chunk list once to find the format and the start of the samples, then hands the file
 * to a decoder that needs only that offset and the frame size. Reads convert 8 or 16 bit samples
 * to signed 16 bit and stop at the last frame of the data chunk. Each rejected layout stores its
 * reason in error, which may be null.
 */
#include <cstring>
#include <vector>

#include "platform/impl/audio/decoder.h"

namespace platform::impl {
namespace {

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint16_t formatPcm = 1;
constexpr uint16_t formatExtensible = 0xFFFE;

class WavDecoder final : public Decoder {
public:
    WavDecoder(std::unique_ptr<SoundFile> file, int bytesPerSample, int64_t dataStart)
        : file_(std::move(file)), bytesPerSample_(bytesPerSample), dataStart_(dataStart) {}

    bool init(const SoundFormat& format) {
        format_ = format;
        return file_->seek(dataStart_, SEEK_SET);
    }

    bool seek(int64_t frame) override {
        // The frame just past the end is accepted; a read from there returns 0.
        if (frame < 0 || frame > format_.frames) return false;
        if (!file_->seek(dataStart_ + frame * frameBytes(), SEEK_SET)) return false;
        position_ = frame;
        return true;
    }

    int64_t read(int16_t* out, int64_t count) override {
        // Stops at the end of the samples, since other chunks may follow them in the file and
        // would be played as noise.
        if (count > format_.frames - position_) count = format_.frames - position_;
        if (count <= 0) return 0;
        raw_.resize(static_cast<size_t>(count * frameBytes()));
        int64_t got = file_->read(raw_.data(), static_cast<int64_t>(raw_.size()));
        if (got < 0) return -1;
        // Counts what actually arrived, so a short read yields fewer whole frames, and position_
        // moves by that number.
        int64_t frames = got / frameBytes();
        int64_t samples = frames * format_.channels;
        if (bytesPerSample_ == 1) {
            // 8 bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            for (int64_t i = 0; i < samples; ++i) out[i] = int16_t((int(raw_[i]) - 128) * 256);
        } else {
            for (int64_t i = 0; i < samples; ++i) out[i] = int16_t(le16(&raw_[i * 2]));
        }
        position_ += frames;
        return frames;
    }

private:
    int64_t frameBytes() const { return int64_t(bytesPerSample_) * format_.channels; }

    std::unique_ptr<SoundFile> file_;
    int bytesPerSample_;
    int64_t dataStart_;
    int64_t position_ = 0;
    std::vector<uint8_t> raw_;
};

bool fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

struct WavLayout {
    SoundFormat format;
    int bytesPerSample = 0;
    int64_t dataStart = -1;
};

// Walks the chunk list; every chunk must lie inside the file.
bool parseWav(SoundFile& file, WavLayout* layout, std::string* error) {
    const int64_t fileSize = file.size();
    uint8_t header[12];
    // Reads from the current position without seeking, so the file must arrive rewound.
    if (file.read(header, 12) != 12) return fail(error, "file too short for a WAV header");
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF/WAVE file");
    // The RIFF size leaves out its own 8 byte header: a 144 byte file stores 136. Bytes after this
    // end are ignored.
    int64_t riffEnd = 8 + int64_t(le32(header + 4));
    if (riffEnd > fileSize) return fail(error, "RIFF size runs past the end of the file");

    bool haveFormat = false;
    // -1 means no data chunk yet; 0 is a valid, empty one.
    int64_t dataBytes = -1;
    int64_t at = 12;
    while (at + 8 <= riffEnd) {
        uint8_t chunk[8];
        if (!file.seek(at, SEEK_SET) || file.read(chunk, 8) != 8) return fail(error, "truncated chunk header");
        // Held in 64 bits so that adding a size near the 32 bit limit cannot wrap and slip past
        // the check below.
        int64_t size = le32(chunk + 4);
        int64_t body = at + 8;
        if (body + size > riffEnd) return fail(error, "chunk size runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t fmt[40] = {};
            if (size < 16) return fail(error, "format chunk too small");
            int64_t want = size < 40 ? size : 40;
            if (file.read(fmt, want) != want) return fail(error, "truncated format chunk");
            uint16_t tag = le16(fmt);
            // The extensible form keeps the real format tag in the first two bytes of its
            // subformat GUID, at offset 24.
            if (tag == formatExtensible && size >= 40) tag = le16(fmt + 24);
            int channels = le16(fmt + 2);
            // Dropping the top bit keeps the value non-negative as an int; a rate of 0 is refused
            // below.
            int rate = int(le32(fmt + 4) & 0x7FFFFFFF);
            int bits = le16(fmt + 14);
            int blockAlign = le16(fmt + 12);
            if (tag != formatPcm) return fail(error, "not PCM");
            if (channels != 1 && channels != 2) return fail(error, "only mono and stereo are played");
            if (bits != 8 && bits != 16) return fail(error, "only 8 and 16 bit samples are played");
            // Reads compute the frame size from channels and bits, so the stored one must agree:
            // 16 bit stereo needs 4.
            if (rate <= 0 || blockAlign != channels * bits / 8) return fail(error, "inconsistent format chunk");
            layout->format.rate = rate;
            layout->format.channels = channels;
            layout->bytesPerSample = bits / 8;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && dataBytes < 0) {
            layout->dataStart = body;
            dataBytes = size;
        }
        // Chunks are padded to even length without counting the pad: a 5 byte body at 44 puts the
        // next chunk at 50.
        at = body + size + (size & 1);
    }
    if (!haveFormat) return fail(error, "no format chunk");
    if (dataBytes < 0) return fail(error, "no data chunk");
    // Done after the walk, because the data chunk may come before the format chunk. A trailing
    // partial frame is dropped: 10 bytes of 16 bit stereo make 2 frames.
    layout->format.frames = dataBytes / (int64_t(layout->bytesPerSample) * layout->format.channels);
    return true;
}

}  // namespace

std::unique_ptr<Decoder> OpenWavDecoder(std::unique_ptr<SoundFile> file, std::string* error) {
    // A null file, as OpenSoundFile returns on failure, gives null and leaves error as it was.
    if (!file) return nullptr;
    WavLayout layout;
    if (!parseWav(*file, &layout, error)) return nullptr;
    auto decoder = std::make_unique<WavDecoder>(std::move(file), layout.bytesPerSample, layout.dataStart);
    // The chunk walk leaves the file position wherever it ended, so it must be moved to the first
    // sample before any read.
    if (!decoder->init(layout.format)) {
        fail(error, "cannot seek to the samples");
        return nullptr;
    }
    return decoder;
}

std::unique_ptr<Decoder> OpenDecoder(std::unique_ptr<SoundFile> file, std::string* error) {
    if (!file) return nullptr;
    char magic[4] = {};
    // Rewinds after peeking, because the chosen decoder starts reading at the current position.
    bool sniffed = file->read(magic, 4) == 4 && file->seek(0, SEEK_SET);
    if (sniffed && std::memcmp(magic, "RIFF", 4) == 0) return OpenWavDecoder(std::move(file), error);
    if (sniffed && std::memcmp(magic, "OggS", 4) == 0) return OpenVorbisDecoder(std::move(file), error);
    fail(error, "neither WAV nor OGG");
    return nullptr;
}

}  // namespace platform::impl
