#pragma once
// Reading a movie file: the MP4 demuxer with the H.264 and AAC decoders only,
// fed through the kit's file layer (so movies may sit in an archive). Video
// comes out as RGBA rows, audio as 44,100 Hz float stereo. No threads here;
// the player drives it from its decode thread, the fuzz target directly.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace platform::impl {

constexpr int movieAudioRate = 44100;
// Larger movies are refused when opened, and so is a frame of another size.
constexpr int movieMaxWidth = 3840;
constexpr int movieMaxHeight = 2160;
// How far one track may be read ahead of the other while play waits for the
// other, in samples of movieAudioRate: four seconds. A movie whose sound and
// picture lie further apart in the file is refused when opened.
constexpr int64_t movieReadAhead = 4 * movieAudioRate;
// The bytes of picture packets that may wait for the sound meanwhile: a
// movie's frame duration comes from its file, so the play time alone does
// not bound them. Never more than the file holds.
constexpr int64_t movieReadAheadBytes = int64_t(32) << 20;
// Frame rates above this are refused when opened: no movie of the game has
// them, and a frame of a few samples makes the read-ahead bound meaningless.
constexpr int movieMaxFrameRate = 240;

// The refusal of picture packets past `bound` bytes ahead of the sound.
std::string pictureBytesAhead(int64_t bound);

struct MovieFrame {
    int64_t pts = 0;       // in samples of movieAudioRate
    int64_t duration = 0;  // the same unit
    std::vector<uint8_t> rgba;
};

class MovieDecoder {
public:
    enum class Result { Frame, NeedInput, End, Error };

    // Null with the reason in *error when the file is missing, is not an
    // MP4, has no H.264 video, is too large, has a frame rate above
    // movieMaxFrameRate, has packets that hold more bytes than the file, or
    // has its sound and picture further apart in the file than the
    // read-ahead bounds.
    static std::unique_ptr<MovieDecoder> open(const char* path, std::string* error);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    int width() const;
    int height() const;
    bool hasAudio() const;

    // Demuxes one packet: audio is decoded at once into the audio output,
    // video packets wait for receiveVideo. False at the end of the file or
    // on an error (see failed()).
    bool readPacket();
    bool endOfInput() const { return endOfInput_; }
    size_t queuedVideoPackets() const;
    // The play time of the video packets read but not yet decoded, in samples
    // of movieAudioRate (a frame's duration each).
    int64_t queuedVideoSamples() const;
    // Their bytes, and how many of them may wait: movieReadAheadBytes, or
    // the file's size when smaller.
    int64_t queuedVideoBytes() const;
    int64_t readAheadBytes() const;
    // True once the sound track has been read to the length its header gives
    // (never for a track without a length, nor without sound).
    bool audioComplete() const;

    // The next video frame, NeedInput when packets must be read first, End
    // after the last frame, Error on a broken stream.
    Result receiveVideo(MovieFrame* frame);

    // Decoded audio (interleaved stereo floats) taken since the last call.
    std::vector<float> takeAudio();
    int64_t bufferedAudioFrames() const { return int64_t(audio_.size() / 2); }

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    struct State;
    MovieDecoder();
    static std::unique_ptr<MovieDecoder> openTracks(const char* path, std::string* error);
    std::string tracksApart();
    void decodeAudioPacket();
    void fail(const std::string& what, int code);

    std::unique_ptr<State> state_;
    std::vector<float> audio_;
    bool endOfInput_ = false;
    std::string error_;
};

}  // namespace platform::impl
