// Movie images: opening through the file layer, the sample clock, volume,
// stopping, the end, refusals and the writer's bit-exact output.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "movie_fixtures.h"
#include "platform/impl/ffmpeg/movie_decoder.h"
#include "platform/movie.h"
#include "platform/testing_audio.h"
#include "support/headless_kit.h"

namespace movietest {
namespace {

namespace pt = platform::testing;
using namespace platform;
using movie_fixtures::RedOf;
using movie_fixtures::WriteClip;

class Movie : public testsupport::HeadlessKit {
protected:
    void SetUp() override {
        HeadlessKit::SetUp();
        pt::StartNullAudio();  // the sound (and so the movie clock) moves only when the test mixes
    }

    std::string clip(const char* name, int frames, bool sound, int width = 64, int height = 48) {
        std::string path = tempPath(name);
        std::string error;
        EXPECT_TRUE(WriteClip(path, width, height, 30, frames, sound, &error)) << error;
        return path;
    }

    // One game frame: the pump shows the due picture, then a 60th of a second of sound.
    std::vector<float> frame() {
        PumpWindowMessages();
        return pt::MixAudio(735);
    }

    static int shownRed(Handle movie) {
        fill(0, 0, 255);
        DrawGraphAt(0, 0, movie, 0);
        return int(pt::ReadPixels(kBackBuffer).at(4, 4) >> 16 & 255);
    }

    static double loudness(const std::vector<float>& samples) {
        double sum = std::accumulate(samples.begin(), samples.end(), 0.0, [](double a, float s) { return a + s * s; });
        return std::sqrt(sum / double(samples.size()));
    }
};

TEST_F(Movie, FramesFollowTheSoundSamplesTheMixerPlayed) {
    Handle movie = LoadGraph(clip("sound.mp4", 30, true).c_str());
    ASSERT_NE(movie, -1);
    int w = 0, h = 0;
    ASSERT_EQ(GetGraphDimensions(movie, &w, &h), 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(IsGraphMoviePlaying(movie), 0);
    ASSERT_EQ(PlayGraphMovie(movie, 1, 0), 0);
    EXPECT_EQ(IsGraphMoviePlaying(movie), 1);
    // 30 pictures a second, 60 game frames: picture n shows during frames 2n and 2n + 1.
    for (int k = 0; k < 58; ++k) {
        frame();
        if (k % 7 == 0) {
            EXPECT_NEAR(shownRed(movie), RedOf(k / 2), 3) << "game frame " << k;
        }
    }
    EXPECT_EQ(IsGraphMoviePlaying(movie), 1);
    int k = 58;
    while (IsGraphMoviePlaying(movie) == 1 && k < 200) frame(), ++k;
    EXPECT_GE(k, 60);
    EXPECT_LE(k, 66);                            // the sound's last block at most
    EXPECT_NEAR(shownRed(movie), RedOf(29), 3);  // the last picture stays
    EXPECT_EQ(DeleteGraph(movie), 0);
    EXPECT_EQ(IsGraphMoviePlaying(movie), -1);
}

TEST_F(Movie, ASilentMovieRunsAtOneSixtiethPerFrame) {
    Handle movie = LoadGraph(clip("silent.mp4", 10, false).c_str());
    ASSERT_EQ(PlayGraphMovie(movie), 0);
    int frames = 0;
    for (; IsGraphMoviePlaying(movie) == 1 && frames < 100; ++frames) {
        PumpWindowMessages();
        if (frames == 7) {
            EXPECT_NEAR(shownRed(movie), RedOf(3), 3);
        }
    }
    EXPECT_EQ(frames, 21);  // 20 game frames of pictures, then the end is seen
}

TEST_F(Movie, VolumeScalesTheSoundAndAStopSilencesIt) {
    Handle movie = LoadGraph(clip("volume.mp4", 30, true).c_str());
    ASSERT_EQ(SetGraphMovieVolume(0, movie), 0);
    ASSERT_EQ(PlayGraphMovie(movie), 0);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(loudness(frame()), 0.0);
    SetGraphMovieVolume(255, movie);
    frame();  // the volume glides for 64 samples
    const double full = loudness(frame());
    EXPECT_NEAR(full, 0.5 / std::sqrt(2.0), 0.05);
    SetGraphMovieVolume(127, movie);
    frame();
    EXPECT_NEAR(loudness(frame()) / full, 127.0 / 255.0, 0.03);

    ASSERT_EQ(PauseGraphMovie(movie), 0);
    EXPECT_EQ(IsGraphMoviePlaying(movie), 0);
    const int red = shownRed(movie);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(loudness(frame()), 0.0);
    EXPECT_EQ(shownRed(movie), red);
}

TEST_F(Movie, PlayingAgainStartsFromTheTop) {
    Handle movie = LoadGraph(clip("again.mp4", 10, true).c_str());
    ASSERT_EQ(PlayGraphMovie(movie), 0);
    for (int k = 0; k < 12; ++k) frame();
    EXPECT_NEAR(shownRed(movie), RedOf(5), 3);
    ASSERT_EQ(PlayGraphMovie(movie), 0);
    frame();
    EXPECT_NEAR(shownRed(movie), RedOf(0), 3);
    EXPECT_EQ(IsGraphMoviePlaying(movie), 1);
}

// Playing again reads the file from the top: a file gone meanwhile refuses
// the play with a warning that names it, and the movie stays stopped.
TEST_F(Movie, PlayingAgainAfterTheFileWentAwayIsRefused) {
    const std::string path = clip("gone.mp4", 6, true);
    Handle movie = LoadGraph(path.c_str());
    ASSERT_EQ(PlayGraphMovie(movie), 0);
    for (int k = 0; k < 2; ++k) frame();
    ASSERT_EQ(std::remove(path.c_str()), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(PlayGraphMovie(movie), -1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Warn]\tmovie: " + path + ": cannot open the file"), std::string::npos) << err;
    EXPECT_EQ(IsGraphMoviePlaying(movie), 0);
    EXPECT_EQ(loudness(frame()), 0.0);
}

TEST_F(Movie, DeletingAPlayingMovieStopsItsThreadAndItsSound) {
    Handle movie = LoadGraph(clip("delete.mp4", 30, true).c_str());
    ASSERT_EQ(PlayGraphMovie(movie), 0);
    for (int k = 0; k < 3; ++k) frame();
    EXPECT_EQ(DeleteGraph(movie), 0);
    frame();
    EXPECT_EQ(loudness(frame()), 0.0);
}

TEST_F(Movie, FilesThatAreNotPlayableMoviesAreRefused) {
    EXPECT_EQ(LoadGraph("no_such_movie.mp4"), -1);
    std::string junk = tempPath("junk.mp4");
    std::ofstream(junk, std::ios::binary) << std::string(4000, 'x');
    EXPECT_EQ(LoadGraph(junk.c_str()), -1);
    std::string empty = tempPath("empty.mp4");
    std::ofstream(empty, std::ios::binary).flush();
    EXPECT_EQ(LoadGraph(empty.c_str()), -1);
    // Wider than any movie the game plays.
    EXPECT_EQ(LoadGraph(clip("wide.mp4", 1, false, 3856, 16).c_str()), -1);
    // A movie cut short before its index.
    std::string whole = clip("cut.mp4", 10, true);
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string cut = tempPath("cut_short.mp4");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_EQ(LoadGraph(cut.c_str()), -1);
    for (Handle bad : {-1, 0, 1}) {
        EXPECT_EQ(PlayGraphMovie(bad), -1);
        EXPECT_EQ(SetGraphMovieVolume(10, bad), -1);
        EXPECT_EQ(PauseGraphMovie(bad), -1);
        EXPECT_EQ(IsGraphMoviePlaying(bad), -1);
    }
}

TEST(MovieWriter, SamePicturesAndSoundGiveTheSameBytes) {
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    ASSERT_TRUE(WriteClip("writer_a.mp4", 64, 48, 30, 12, true));
    ASSERT_TRUE(WriteClip("writer_b.mp4", 64, 48, 30, 12, true));
    std::string a = read("writer_a.mp4");
    EXPECT_GT(a.size(), 500u);
    EXPECT_EQ(a, read("writer_b.mp4"));
    std::string error;
    EXPECT_EQ(MovieWriter::create("odd.mp4", {63, 48, 30, true}, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// A file that cannot be made is refused with its path and the system's
// reason; a finished writer takes nothing more.
TEST(MovieWriter, RefusesAFileItCannotMakeAndWritesNothingAfterTheEnd) {
    std::string error;
    EXPECT_EQ(MovieWriter::create("no_such_folder/clip.mp4", {64, 48, 30, true}, &error), nullptr);
    EXPECT_EQ(error, "cannot create no_such_folder/clip.mp4: No such file or directory");

    auto writer = MovieWriter::create("writer_done.mp4", {64, 48, 30, false}, &error);
    ASSERT_NE(writer, nullptr) << error;
    std::vector<uint8_t> picture(64 * 48 * 4, 255);
    std::vector<float> sound(2 * 1470, 0.25f);
    EXPECT_TRUE(writer->addFrame(picture.data()));
    EXPECT_TRUE(writer->addSound(sound.data(), 1470));  // no sound track: ignored
    EXPECT_TRUE(writer->finish());
    std::ifstream in("writer_done.mp4", std::ios::binary | std::ios::ate);
    const auto size = in.tellg();
    EXPECT_GT(size, 0);
    EXPECT_FALSE(writer->addFrame(picture.data()));
    EXPECT_FALSE(writer->addSound(sound.data(), 1470));
    EXPECT_TRUE(writer->finish());  // finishing again changes nothing
    writer.reset();
    std::ifstream again("writer_done.mp4", std::ios::binary | std::ios::ate);
    EXPECT_EQ(again.tellg(), size);
}

// The decoder on its own, as the player's thread drives it: pictures come in
// order with their times in samples, packets wait in the queue until they
// are decoded, and the sound is read to the length its track gives.
TEST(MovieDecoder, DecodesEveryPictureInOrderAndTheWholeSound) {
    using platform::impl::MovieDecoder;
    ASSERT_TRUE(WriteClip("decoder_clip.mp4", 64, 48, 30, 12, true));
    std::string error;
    auto decoder = MovieDecoder::open("decoder_clip.mp4", &error);
    ASSERT_NE(decoder, nullptr) << error;
    EXPECT_EQ(decoder->width(), 64);
    EXPECT_EQ(decoder->height(), 48);
    EXPECT_TRUE(decoder->hasAudio());
    EXPECT_FALSE(decoder->audioComplete());

    std::vector<platform::impl::MovieFrame> frames;
    int64_t soundFrames = 0;
    size_t mostQueued = 0;
    for (int step = 0; step < 1000; ++step) {
        platform::impl::MovieFrame frame;
        const MovieDecoder::Result result = decoder->receiveVideo(&frame);
        if (result == MovieDecoder::Result::Frame) frames.push_back(std::move(frame));
        if (result == MovieDecoder::Result::End || result == MovieDecoder::Result::Error) break;
        if (result == MovieDecoder::Result::NeedInput) {
            EXPECT_EQ(decoder->queuedVideoPackets(), 0u);
            decoder->readPacket();
            mostQueued = std::max(mostQueued, decoder->queuedVideoPackets());
            EXPECT_EQ(decoder->queuedVideoSamples(), int64_t(decoder->queuedVideoPackets()) * 1470);
        }
        soundFrames += int64_t(decoder->takeAudio().size() / 2);
    }
    EXPECT_FALSE(decoder->failed()) << decoder->error();
    EXPECT_TRUE(decoder->endOfInput());
    EXPECT_TRUE(decoder->audioComplete());
    EXPECT_GE(mostQueued, 1u);
    ASSERT_EQ(frames.size(), 12u);
    for (size_t n = 0; n < frames.size(); ++n) {
        EXPECT_EQ(frames[n].pts, int64_t(n) * 1470) << n;  // 44,100 / 30 samples a frame
        EXPECT_EQ(frames[n].duration, 1470) << n;
        ASSERT_EQ(frames[n].rgba.size(), 64u * 48 * 4);
        EXPECT_NEAR(frames[n].rgba[0], RedOf(int(n)), 3) << n;
    }
    EXPECT_NEAR(double(soundFrames), 12 * 1470, 1024);  // the encoder's last block may pad
    EXPECT_EQ(platform::impl::pictureBytesAhead(int64_t(32) << 20),
              "the picture read ahead of the sound takes more than 32 MiB");
    EXPECT_EQ(platform::impl::pictureBytesAhead(5000),
              "the picture read ahead of the sound takes more than 5000 bytes");
}

}  // namespace
}  // namespace movietest

namespace movietest {
namespace {

// Overwrites the movie's media data with noise from `part` of the way in
// (0 from its first byte) to its end; false when the file has none.
bool noiseInMediaData(const std::string& path, double part) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign((std::istreambuf_iterator<char>(in)), {});
    }
    const size_t mdat = bytes.find("mdat");
    if (mdat == std::string::npos || mdat < 4) return false;
    const size_t size = size_t(uint8_t(bytes[mdat - 4])) << 24 | size_t(uint8_t(bytes[mdat - 3])) << 16 |
                        size_t(uint8_t(bytes[mdat - 2])) << 8 | size_t(uint8_t(bytes[mdat - 1]));
    uint32_t noise = 12345;
    for (size_t i = mdat + 4 + size_t(double(size - 8) * part); i < mdat - 4 + size && i < bytes.size(); ++i) {
        noise = noise * 1103515245 + 12345;
        bytes[i] = char(noise >> 24);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}

// The video data overwritten with noise after the first key frame: the
// decoder reports the damage and the movie ends with a warning.
TEST_F(Movie, ADecodeErrorEndsTheMovie) {
    std::string path = clip("broken.mp4", 30, false, 320, 240);
    ASSERT_TRUE(noiseInMediaData(path, 1.0 / 3));
    Handle movie = LoadGraph(path.c_str());
    ASSERT_NE(movie, -1);
    ASSERT_EQ(PlayGraphMovie(movie), 0);
    ::testing::internal::CaptureStderr();
    int frames = 0;
    while (IsGraphMoviePlaying(movie) == 1 && frames < 200) PumpWindowMessages(), ++frames;
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_LT(frames, 60);
    EXPECT_NE(log.find("the movie ends"), std::string::npos) << log;
}

// Noise from the first picture on: the movie opens (only its header is read
// then) but cannot show its first picture, so the play is refused with a
// warning and the movie stays stopped.
TEST_F(Movie, AMovieBrokenFromItsFirstPictureIsRefusedWhenPlayed) {
    std::string path = clip("broken_start.mp4", 10, false, 320, 240);
    ASSERT_TRUE(noiseInMediaData(path, 0));
    Handle movie = LoadGraph(path.c_str());
    ASSERT_NE(movie, -1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(PlayGraphMovie(movie), -1);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("broken_start.mp4: broken video"), std::string::npos) << log;
    EXPECT_NE(log.find("; the movie is refused"), std::string::npos) << log;
    EXPECT_EQ(IsGraphMoviePlaying(movie), 0);
}

// The mdhd time scale of the movie's sound track (version 0 boxes, as the
// writer makes them) multiplied by `factor` and divided by `divisor`: with a
// factor the sound's timestamps shrink, so the demuxer hands out the whole
// sound track ahead of the picture; with a divisor they stretch, so it hands
// out the picture ahead of the sound.
bool scaleSoundTimescale(std::string& bytes, uint32_t factor, uint32_t divisor = 1) {
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    for (size_t trak = bytes.find("trak"); trak != std::string::npos; trak = bytes.find("trak", trak + 4)) {
        const size_t end = trak - 4 + be32(trak - 4);
        const size_t handler = bytes.find("hdlr", trak);
        const size_t mdhd = bytes.find("mdhd", trak);
        if (handler == std::string::npos || mdhd == std::string::npos || handler > end || mdhd > end) continue;
        if (bytes.compare(handler + 12, 4, "soun") != 0 || bytes[mdhd + 4] != 0) continue;
        const uint32_t scaled = be32(mdhd + 16) * factor / divisor;
        for (int i = 0; i < 4; ++i) bytes[mdhd + 16 + size_t(i)] = char(scaled >> (24 - 8 * i));
        return true;
    }
    return false;
}

// A movie whose sound lies far ahead of its picture in the file cannot play
// without buffering the whole sound: it is refused when opened, so the movie
// scene shows its failure dialog, instead of growing without end.
TEST_F(Movie, SoundFarAheadOfThePictureIsRefused) {
    std::string path = clip("sound_ahead.mp4", 300, true);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign((std::istreambuf_iterator<char>(in)), {});
    }
    ASSERT_TRUE(scaleSoundTimescale(bytes, 1000));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGraph(path.c_str()), -1);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("the sound lies more than 4 seconds ahead of the picture"), std::string::npos) << log;

    // The same movie as written plays to its end.
    Handle sound = LoadGraph(clip("sound_in_step.mp4", 300, true).c_str());
    ASSERT_EQ(PlayGraphMovie(sound), 0);
    int frames = 0;
    ::testing::internal::CaptureStderr();
    while (IsGraphMoviePlaying(sound) == 1 && frames < 800) frame(), ++frames;
    const std::string calm = ::testing::internal::GetCapturedStderr();
    EXPECT_GE(frames, 590);
    EXPECT_EQ(calm.find("movie:"), std::string::npos) << calm;
}

// The other way round: picture packets lying more than four seconds of play
// ahead of the sound still to come are refused when the movie is opened.
TEST_F(Movie, PictureFarAheadOfTheSoundIsRefused) {
    std::string path = clip("picture_ahead.mp4", 200, true);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign((std::istreambuf_iterator<char>(in)), {});
    }
    ASSERT_TRUE(scaleSoundTimescale(bytes, 1, 10));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGraph(path.c_str()), -1);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("the picture lies more than 4 seconds ahead of the sound"), std::string::npos) << log;
}

// A frame rate of hundreds of frames a second is refused when opened (the
// scene shows its failure dialog): a frame lasting a sample or two would let
// packets pile up without end under the read-ahead bound in play time.
TEST_F(Movie, AnImplausibleFrameRateIsRefused) {
    const struct {
        int fps;
        bool loads;
    } cases[] = {{240, true}, {250, false}, {44100, false}};
    for (const auto& c : cases) {
        std::string path = tempPath(("rate_" + std::to_string(c.fps) + ".mp4").c_str());
        std::string error;
        ASSERT_TRUE(WriteClip(path, 64, 48, c.fps, 8, true, &error)) << error;
        ::testing::internal::CaptureStderr();
        Handle movie = LoadGraph(path.c_str());
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(movie != -1, c.loads) << c.fps << " fps: " << log;
        if (!c.loads) {
            EXPECT_NE(log.find("an implausible frame rate of " + std::to_string(c.fps) + " frames a second"),
                      std::string::npos)
                << log;
        }
        if (movie != -1) DeleteGraph(movie);
    }
}

uint32_t be32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

void putBe32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (24 - 8 * i));
}

// Makes the picture's samples overlap: every chunk of the video track starts
// where the first does, and every sample is as long as a chunk's samples
// can be while staying inside the file. The file keeps its size and its
// timestamps; its picture packets now hold several times its bytes.
bool overlapPictureSamples(std::string& bytes) {
    for (size_t trak = bytes.find("trak"); trak != std::string::npos; trak = bytes.find("trak", trak + 4)) {
        const size_t end = trak - 4 + be32(bytes, trak - 4);
        const size_t handler = bytes.find("hdlr", trak);
        if (handler == std::string::npos || handler > end || bytes.compare(handler + 12, 4, "vide") != 0) continue;
        const size_t stsz = bytes.find("stsz", trak), stco = bytes.find("stco", trak), stsc = bytes.find("stsc", trak);
        if (stsz > end || stco > end || stsc > end) return false;
        uint32_t perChunk = 1;
        for (uint32_t i = 0, n = be32(bytes, stsc + 8); i < n; ++i)
            perChunk = std::max(perChunk, be32(bytes, stsc + 12 + 12 * size_t(i) + 4));
        const uint32_t chunks = be32(bytes, stco + 8);
        if (chunks < 3 || be32(bytes, stsz + 8) != 0) return false;
        const uint32_t first = be32(bytes, stco + 12);
        const uint32_t length = uint32_t((bytes.size() - first) / perChunk);
        for (uint32_t i = 0; i < chunks; ++i) putBe32(bytes, stco + 12 + 4 * size_t(i), first);
        for (uint32_t i = 0, n = be32(bytes, stsz + 12); i < n; ++i) putBe32(bytes, stsz + 16 + 4 * size_t(i), length);
        return true;
    }
    return false;
}

// Picture packets that overlap in the file hold more bytes than it: the
// check when opening stops reading there and refuses the movie, instead of
// reading (and play queuing) the same bytes again and again.
TEST_F(Movie, PicturePacketsHoldingMoreThanTheFileAreRefused) {
    std::string path = clip("overlapping.mp4", 300, true);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign((std::istreambuf_iterator<char>(in)), {});
    }
    ASSERT_TRUE(overlapPictureSamples(bytes));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGraph(path.c_str()), -1);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("the packets of the movie hold more bytes than its file"), std::string::npos) << log;
}

}  // namespace
}  // namespace movietest
