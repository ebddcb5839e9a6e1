// Movie images: a decode thread per playing movie fills a queue of three
// RGBA frames and a sample ring that a mixer voice plays. Once per frame
// (PumpWindowMessages) the main thread uploads the newest frame whose time
// has come into the movie's texture. The clock is the count of samples the
// voice has consumed, so the picture follows the sound, and follows nothing
// else: a paused audio device pauses the movie too.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/impl/audio/mixer.h"
#include "platform/impl/common/handles.h"
#include "platform/impl/common/services.h"
#include "platform/impl/ffmpeg/movie_decoder.h"
#include "platform/impl/gl/draw_support.h"
#include "platform/impl/gl/movie_hooks.h"
#include "platform/movie.h"

namespace platform::impl {
namespace {

constexpr size_t frameQueueLength = 3;
constexpr int64_t soundAhead = movieAudioRate;  // the decoder keeps a second of sound ready
// How far the sound may run ahead of the picture while packets are read for
// the picture, and the picture's packets ahead of the sound while packets are
// read for the sound. A movie whose tracks lie further apart in the file is
// refused when opened; one whose packets still break the bound while playing
// ends there, never buffered without end.
constexpr int64_t readAheadBound = movieReadAhead;
constexpr int64_t silentStep = movieAudioRate / 60;
constexpr int frameWaitMs = 1000;  // longest the main thread waits for a late frame

void MovieWarn(const std::string& text) { std::fprintf(stderr, "[Warn]\tmovie: %s\n", text.c_str()); }

class MoviePlayer {
public:
    MoviePlayer(std::string path, std::unique_ptr<MovieDecoder> decoder, std::shared_ptr<gl::ImageView> view)
        : path_(std::move(path)), decoder_(std::move(decoder)), view_(std::move(view)) {}
    ~MoviePlayer() {
        stopThread();
        releaseVoice();
    }

    std::shared_ptr<gl::ImageView> view() const { return view_; }
    bool playing() const { return playing_; }

    void setVolume(int volume) {
        volume_ = std::clamp(volume, 0, 255);
        if (voice_) Mixer::instance().queue({.kind = AudioCommand::Kind::Volume, .voice = voice_, .volume = volume_});
    }

    bool play() {
        playing_ = false;  // a refused play leaves the movie stopped, not waiting for frames
        stopThread();
        releaseVoice();
        if (!decoder_) {  // played before: read again from the top
            std::string error;
            decoder_ = MovieDecoder::open(path_.c_str(), &error);
            if (!decoder_) {
                MovieWarn(path_ + ": " + error);
                return false;
            }
        }
        frames_.clear();
        videoEnded_ = failed_ = stop_ = false;
        silentClock_ = 0;
        shownUntil_ = 0;
        reported_ = false;
        hasSound_ = decoder_->hasAudio();
        if (hasSound_) startVoice();
        // The first picture and a second of sound are decoded here, so a movie
        // that cannot be played within the bounds is refused by this call.
        bool soundClosed = !hasSound_;
        if (!preroll(*decoder_, soundClosed)) {
            MovieWarn(path_ + ": " + error_ + "; the movie is refused");
            decoder_.reset();
            releaseVoice();
            frames_.clear();
            return false;
        }
        playing_ = true;
        thread_ = std::thread(
            [this, soundClosed, decoder = std::move(decoder_)]() mutable { run(std::move(decoder), soundClosed); });
        return true;
    }

    void stop() {
        playing_ = false;
        stopThread();
        if (voice_) Mixer::instance().queue({.kind = AudioCommand::Kind::Stop, .voice = voice_});
    }

    // Main thread, once per frame.
    void onFrame() {
        if (!playing_) return;
        const int64_t clock = now();
        std::vector<uint8_t> due;
        bool failed = false, videoDone = false;
        {
            std::unique_lock lock(mutex_);
            // Waits until the queue says which frame is the newest due one,
            // so that a slow decoder delays the picture instead of skipping it.
            for (;;) {
                while (!frames_.empty() && frames_.front().pts <= clock) {
                    shownUntil_ = frames_.front().pts + frames_.front().duration;
                    due.swap(frames_.front().rgba);
                    frames_.pop_front();
                    changed_.notify_all();
                }
                if (!frames_.empty() || videoEnded_ || failed_) break;
                if (!changed_.wait_for(lock, std::chrono::milliseconds(frameWaitMs),
                                       [&] { return !frames_.empty() || videoEnded_ || failed_; }))
                    break;
            }
            failed = failed_;
            videoDone = videoEnded_ && frames_.empty();
        }
        if (!due.empty()) upload(due);
        if (failed) {
            if (!reported_) MovieWarn(path_ + ": " + error_ + "; the movie ends");
            reported_ = true;
            stop();
            return;
        }
        const bool soundDone = !hasSound_ || (ring_->closed() && ring_->buffered() == 0);
        if (videoDone && soundDone && clock >= shownUntil_) {
            stop();
            return;
        }
        // Without sound (or after it) the clock runs at one 60th per frame.
        if (soundDone) silentClock_ += silentStep;
    }

private:
    int64_t now() const { return (hasSound_ ? ring_->consumed() : 0) + silentClock_; }

    void startVoice() {
        ring_ = std::make_shared<SampleRing>();
        auto source = std::make_shared<SoundSource>();
        source->format = {movieAudioRate, 2, std::numeric_limits<int64_t>::max() / 4};
        source->ring = ring_;
        voice_ = std::make_shared<Voice>(source);
        Mixer::instance().addRing(ring_);
        Mixer& mixer = Mixer::instance();
        mixer.queue({.kind = AudioCommand::Kind::Volume, .voice = voice_, .volume = volume_});
        mixer.queue({.kind = AudioCommand::Kind::Play, .voice = voice_, .fromStart = true, .playSerial = 1});
    }

    void releaseVoice() {
        if (ring_) ring_->close();
        if (voice_) Mixer::instance().queue({.kind = AudioCommand::Kind::Release, .voice = voice_});
        voice_.reset();
    }

    void stopThread() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (ring_) ring_->close();
    }

    void upload(const std::vector<uint8_t>& rgba) {
        gl::Store* store = view_->store.get();
        if (!gl::ContextAlive() || store->texture == 0) return;
        if (gl::R()) gl::R()->flush();  // draws queued before this frame still show the old picture
        gl::api.ActiveTexture(GL_TEXTURE0);
        gl::api.BindTexture(GL_TEXTURE_2D, store->texture);
        gl::api.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, store->width, store->height, GL_RGBA, GL_UNSIGNED_BYTE,
                              rgba.data());
    }

    enum class Step { Worked, Idle, Failed };

    // One step of decoding: a picture while the queue has room, a packet
    // when the picture needs input or the sound runs short, within the
    // bounds on what is read ahead.
    Step step(MovieDecoder& decoder, MovieFrame& frame, bool& soundClosed) {
        bool room;
        {
            std::lock_guard lock(mutex_);
            room = frames_.size() < frameQueueLength && !videoEnded_;
        }
        bool worked = false, needInput = false;
        if (room) {
            switch (decoder.receiveVideo(&frame)) {
            case MovieDecoder::Result::Frame: {
                std::lock_guard lock(mutex_);
                frames_.push_back(std::move(frame));
                frame = MovieFrame();
                worked = true;
                break;
            }
            case MovieDecoder::Result::End: {
                std::lock_guard lock(mutex_);
                videoEnded_ = true;
                worked = true;
                break;
            }
            case MovieDecoder::Result::NeedInput:
                needInput = true;
                break;
            case MovieDecoder::Result::Error:
                break;
            }
            changed_.notify_all();
        }
        std::string refusal;
        const int64_t soundBuffered = soundClosed ? 0 : ring_->buffered();
        const bool soundShort = !soundClosed && soundBuffered < soundAhead;
        if (!worked && !decoder.failed() && (needInput || soundShort) && !decoder.endOfInput()) {
            if (needInput && !soundClosed && soundBuffered >= readAheadBound) {
                refusal = "the sound lies more than 4 seconds ahead of the picture in the file";
            } else if (!needInput && decoder.audioComplete()) {
                ring_->close();  // the sound track is read whole: the rest is picture
                soundClosed = true;
                worked = true;
            } else if (!needInput && decoder.queuedVideoSamples() >= readAheadBound) {
                refusal = "the picture lies more than 4 seconds ahead of the sound in the file";
            } else if (!needInput && decoder.queuedVideoBytes() >= decoder.readAheadBytes()) {
                refusal = pictureBytesAhead(decoder.readAheadBytes());
            } else {
                decoder.readPacket();
                worked = true;
            }
        }
        if (!soundClosed) {
            std::vector<float> sound = decoder.takeAudio();
            if (!sound.empty()) ring_->push(sound.data(), int64_t(sound.size() / 2));
            if (decoder.endOfInput() || decoder.failed() || !refusal.empty()) {
                ring_->close();
                soundClosed = true;
            }
        }
        if (decoder.failed() || !refusal.empty()) {
            std::lock_guard lock(mutex_);
            failed_ = true;
            error_ = refusal.empty() ? decoder.error() : refusal;
            changed_.notify_all();
            return Step::Failed;
        }
        return worked ? Step::Worked : Step::Idle;
    }

    // Decodes until the first picture is queued (or the picture has ended)
    // and a second of sound is ready (or the sound has ended); false when the
    // movie fails on the way.
    bool preroll(MovieDecoder& decoder, bool& soundClosed) {
        MovieFrame frame;
        for (;;) {
            bool pictureReady, soundReady;
            {
                std::lock_guard lock(mutex_);
                pictureReady = !frames_.empty() || videoEnded_;
            }
            soundReady = soundClosed || ring_->buffered() >= soundAhead;
            if (pictureReady && soundReady) return true;
            const Step done = step(decoder, frame, soundClosed);
            if (done == Step::Failed) return false;
            if (done == Step::Idle) return true;  // nothing more to do now: the thread goes on
        }
    }

    // The decode thread: steps until stopped, failed or done, resting while
    // there is nothing to do.
    void run(std::unique_ptr<MovieDecoder> decoder, bool soundClosed) {
        MovieFrame frame;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stop_) break;
            }
            const Step done = step(*decoder, frame, soundClosed);
            if (done == Step::Failed) break;
            if (done == Step::Idle) {
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, std::chrono::milliseconds(5),
                                  [&] { return stop_ || frames_.size() < frameQueueLength; });
            }
        }
        if (ring_) ring_->close();
    }

    const std::string path_;
    std::unique_ptr<MovieDecoder> decoder_;  // opened, not yet handed to a thread
    std::shared_ptr<gl::ImageView> view_;
    std::shared_ptr<SampleRing> ring_;
    std::shared_ptr<Voice> voice_;
    std::thread thread_;
    int volume_ = 255;
    bool playing_ = false;
    bool hasSound_ = false;
    bool reported_ = false;
    int64_t silentClock_ = 0;
    int64_t shownUntil_ = 0;

    std::mutex mutex_;  // guards what the decode thread shares
    std::condition_variable changed_;
    std::deque<MovieFrame> frames_;
    bool videoEnded_ = false;
    bool failed_ = false;
    bool stop_ = false;
    std::string error_;
};

std::vector<std::weak_ptr<MoviePlayer>>& players() {
    static auto* list = new std::vector<std::weak_ptr<MoviePlayer>>();
    return *list;
}

std::shared_ptr<MoviePlayer> lookup(Handle movie) { return LookupAs<MoviePlayer>(movie, HandleKind::Movie); }

Handle loadMovie(const char* path) {
    std::string error;
    std::unique_ptr<MovieDecoder> decoder = MovieDecoder::open(path, &error);
    if (!decoder) {
        MovieWarn(std::string(path) + ": " + error);
        return -1;
    }
    auto view = std::make_shared<gl::ImageView>();
    view->store = std::make_shared<gl::Store>();
    view->store->alpha = false;
    std::vector<uint8_t> black(size_t(decoder->width()) * decoder->height() * 4, 0);
    for (size_t i = 3; i < black.size(); i += 4) black[i] = 255;
    if (!gl::UploadPixels(*view->store, decoder->width(), decoder->height(), black.data())) {
        MovieWarn(std::string(path) + ": the picture does not fit a texture");
        return -1;
    }
    auto player = std::make_shared<MoviePlayer>(path, std::move(decoder), std::move(view));
    Handle handle = RegisterHandle(HandleKind::Movie, player);
    if (handle == -1) return -1;
    std::erase_if(players(), [](const std::weak_ptr<MoviePlayer>& p) { return p.expired(); });
    players().push_back(player);
    return handle;
}

std::shared_ptr<gl::ImageView> movieView(Handle movie) {
    auto player = lookup(movie);
    return player ? player->view() : nullptr;
}

void onFrame() {
    std::vector<std::shared_ptr<MoviePlayer>> live;
    for (auto& weak : players())
        if (auto player = weak.lock()) live.push_back(std::move(player));
    for (auto& player : live) player->onFrame();
}

}  // namespace

void StartMovies() { gl::SetMovieHooks({loadMovie, movieView, onFrame}); }

void StopMovies() {
    ReleaseAllHandles(HandleKind::Movie);
    players().clear();
    gl::SetMovieHooks({});
}

}  // namespace platform::impl

namespace platform {

int SetGraphMovieVolume(int volume, Handle movie) {
    auto player = impl::lookup(movie);
    if (!player) return -1;
    player->setVolume(volume);
    return 0;
}

int PlayGraphMovie(Handle movie, int, int) {
    auto player = impl::lookup(movie);
    if (!player) return -1;
    return player->play() ? 0 : -1;
}

int PauseGraphMovie(Handle movie, int) {
    auto player = impl::lookup(movie);
    if (!player) return -1;
    player->stop();
    return 0;
}

int IsGraphMoviePlaying(Handle movie) {
    auto player = impl::lookup(movie);
    if (!player) return -1;
    return player->playing() ? 1 : 0;
}

}  // namespace platform
