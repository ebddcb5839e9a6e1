#pragma once
// Sequential PCM decoders with sample-exact seeking, over a SoundFile.
// Output is interleaved int16 in the file's own channel count (1 or 2).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/impl/audio/sound_file.h"

namespace platform::impl {

struct SoundFormat {
    int rate = 0;
    int channels = 0;
    int64_t frames = 0;
};

class Decoder {
public:
    virtual ~Decoder() = default;
    const SoundFormat& format() const { return format_; }
    // Moves to a frame; false when refused.
    virtual bool seek(int64_t frame) = 0;
    // Frames decoded into out (room for count frames); 0 at the end, -1 on error.
    virtual int64_t read(int16_t* out, int64_t count) = 0;

protected:
    SoundFormat format_;
};

// WAV: RIFF/WAVE with PCM 8 or 16 bit, mono or stereo; every chunk size is
// checked against the file. Null (with the reason in *error) for anything else.
std::unique_ptr<Decoder> OpenWavDecoder(std::unique_ptr<SoundFile> file, std::string* error);

// OGG Vorbis through libvorbisfile, mono or stereo.
std::unique_ptr<Decoder> OpenVorbisDecoder(std::unique_ptr<SoundFile> file, std::string* error);

// Chooses by the file's first bytes ("RIFF" or "OggS").
std::unique_ptr<Decoder> OpenDecoder(std::unique_ptr<SoundFile> file, std::string* error);

}  // namespace platform::impl
