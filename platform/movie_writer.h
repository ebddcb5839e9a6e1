#pragma once
// Writes MP4 movies (H.264 video, AAC sound at 44,100 Hz stereo) for the demo
// data generator, tests and benchmarks. Output is bit-exact: the same pictures
// and samples give the same bytes on the same library versions.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct MovieWriterOptions {
    int width = 1280;
    int height = 720;
    int framesPerSecond = 30;
    bool sound = true;
};

class MovieWriter {
public:
    // Null with the reason in *error when the file or the encoders cannot be opened.
    // The path is a plain UTF-8 path of the host.
    static std::unique_ptr<MovieWriter> create(const std::string& path, const MovieWriterOptions& options,
                                               std::string* error);
    virtual ~MovieWriter() = default;

    // One picture: width x height straight RGBA bytes, row 0 on top.
    virtual bool addFrame(const uint8_t* rgba) = 0;
    // Interleaved stereo samples in -1..1; ignored without sound.
    virtual bool addSound(const float* stereo, int frames) = 0;
    // Flushes the encoders and closes the file; false when anything failed.
    virtual bool finish() = 0;
};

}  // namespace platform
