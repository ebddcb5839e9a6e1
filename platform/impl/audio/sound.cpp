#include "platform/sound.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <new>
#include <string>
#include <unordered_map>

#include "platform/impl/audio/audio_log.h"
#include "platform/impl/audio/mixer.h"
#include "platform/impl/common/handles.h"
#include "platform/impl/common/paths.h"
#include "platform/testing_audio.h"

namespace platform {
namespace impl {
namespace {

constexpr int streamedMode = 3;
constexpr int loopType = 3;
constexpr int maxRate = mixRate * 16;

std::atomic<int> loadMode{0};

// A sound handle's object: the game thread's view of its voice. Changes
// apply here at once and reach the audio thread with the frame's batch.
struct SoundStore {
    explicit SoundStore(std::shared_ptr<SoundSource> source)
        : voice(std::make_shared<Voice>(std::move(source))), rate(voice->source->format.rate) {}
    ~SoundStore() { Mixer::instance().queue({AudioCommand::Kind::Release, voice}); }

    const SoundFormat& format() const { return voice->source->format; }
    Stream* stream() const { return voice->source->stream.get(); }
    // Queues the command for this store's voice, stamped with its serials.
    void send(AudioCommand command) {
        command.voice = voice;
        command.playSerial = playSerial;
        command.positionSerial = positionSerial;
        Mixer::instance().queue(std::move(command));
    }
    bool sounding() const { return playing && voice->feedback.endedPlay.load() != playSerial; }
    bool ranToEnd() const { return playSerial != 0 && voice->feedback.endedPlay.load() == playSerial; }
    int64_t position() const {
        if (voice->feedback.appliedPosition.load() != positionSerial) return pendingPosition;
        return voice->feedback.position.load();
    }
    void tellStream() const {
        if (stream()) stream()->setPlayback(rate, looping, loopPoint, loopEnd);
    }

    std::shared_ptr<Voice> voice;
    bool playing = false;
    bool looping = false;
    uint32_t playSerial = 0;
    uint32_t positionSerial = 0;
    int64_t pendingPosition = 0;
    int rate;
    int volume = 255;
    int pan = 0;
    int64_t loopPoint = 0;
    int64_t loopEnd = 0;
};

std::shared_ptr<SoundStore> lookup(Handle sound) { return LookupAs<SoundStore>(sound, HandleKind::Sound); }

// What one file's decoded samples take; the total over the files decoded
// now, each counted once, and the limit on it.
std::atomic<int64_t> decodedBytes{0};
std::atomic<int64_t> decodedLimit{-1};

int64_t pcmBytes(int64_t samples) { return samples * int64_t(sizeof(int16_t)); }

// The file a path names, whatever its spelling: the loose file it resolves to
// (the kit matches names without ASCII case, with either separator), or, for
// a file that is not loose (inside an archive), the spelling with its steps
// resolved and its ASCII letters lower-cased, as the archives match names.
std::string fileKey(const char* path) {
    std::optional<std::string> host = HostPath(path);
    if (!host) return std::string("?") + path;
    const std::string normal = std::filesystem::path(*host).lexically_normal().generic_string();
    const std::string resolved = ResolveCase(normal);
    std::error_code error;
    if (std::filesystem::is_regular_file(resolved, error)) {
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(resolved, error);
        return "file:" + (error ? resolved : canonical.string());
    }
    std::string lowered = normal;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return "data:" + lowered;
}

// The decoded sounds by file, for as long as a handle holds one; the lock
// also guards the streamed files below.
std::mutex decodedLock;
std::unordered_map<std::string, std::weak_ptr<SoundSource>> decodedFiles;

std::shared_ptr<SoundSource> sharedDecoded(const std::string& key) {
    std::lock_guard lock(decodedLock);
    auto found = decodedFiles.find(key);
    if (found == decodedFiles.end()) return nullptr;
    std::shared_ptr<SoundSource> source = found->second.lock();
    if (!source) decodedFiles.erase(found);
    return source;
}

// Hands the decoded samples to shared ownership: counted in the total until
// the last handle of the file lets them go.
std::shared_ptr<SoundSource> shareDecoded(const std::string& key, std::unique_ptr<SoundSource> decoded) {
    const int64_t bytes = pcmBytes(int64_t(decoded->pcm.size()));
    decodedBytes += bytes;
    std::shared_ptr<SoundSource> source(decoded.release(), [bytes](SoundSource* done) {
        decodedBytes -= bytes;
        delete done;
    });
    std::lock_guard lock(decodedLock);
    decodedFiles[key] = source;
    return source;
}

bool withinLimit(int64_t moreBytes) {
    const int64_t limit = decodedLimit.load();
    return limit < 0 || decodedBytes.load() + moreBytes <= limit;
}

std::shared_ptr<SoundSource> decodeWhole(const char* path) {
    const std::string key = fileKey(path);
    if (std::shared_ptr<SoundSource> shared = sharedDecoded(key)) return shared;
    std::string error;
    std::unique_ptr<SoundFile> file = OpenSoundFile(path);
    if (!file) return nullptr;  // missing files are common (the dummy voice); not worth a line
    std::unique_ptr<Decoder> decoder = OpenDecoder(std::move(file), &error);
    if (!decoder) {
        AudioWarn(std::string("cannot load sound ") + path + ": " + error);
        return nullptr;
    }
    auto source = std::make_unique<SoundSource>();
    source->format = decoder->format();
    const int channels = source->format.channels;
    const int64_t chunk = 16384;
    const int64_t declared = source->format.frames;
    int64_t frames = 0;
    // The buffer grows with what is actually decoded, never past the length
    // the header declares nor past the limit on decoded sounds; running out
    // of memory fails the load.
    try {
        while (frames < declared) {
            const int64_t want = std::min(chunk, declared - frames);
            if (!withinLimit(pcmBytes((frames + want) * channels))) {
                AudioWarn(std::string("cannot load sound ") + path + ": the sounds in memory would take more than " +
                          std::to_string(decodedLimit.load() >> 20) + " MiB");
                return nullptr;
            }
            source->pcm.resize(size_t((frames + want) * channels));
            int64_t got = decoder->read(source->pcm.data() + frames * channels, want);
            if (got < 0) {
                AudioWarn(std::string("cannot decode sound ") + path);
                return nullptr;
            }
            if (got == 0) break;
            frames += got;
        }
        source->pcm.resize(size_t(frames * channels));
        source->pcm.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        // The partial buffer goes first, so that the warning has room to be built.
        source.reset();
        try {
            AudioWarn(std::string("cannot load sound ") + path + ": not enough memory");
        } catch (const std::bad_alloc&) {}
        return nullptr;
    }
    source->format.frames = frames;
    // A load of the same file meanwhile (another thread) keeps its copy; this
    // one is shared from now on.
    return shareDecoded(key, std::move(source));
}

// The streamed sounds by file, for as long as a handle holds one. Each
// handle streams on its own (its place, rate and loop are its own), but a
// file streamed already is not opened again to read its header: a table that
// names one track on many rows reads it once.
std::unordered_map<std::string, std::weak_ptr<SoundSource>> streamedFiles;

std::shared_ptr<SoundSource> newStream(const char* path, const SoundFormat& format) {
    auto source = std::make_shared<SoundSource>();
    source->format = format;
    source->stream = std::make_shared<Stream>(path, format);
    Mixer::instance().addStream(source->stream);
    return source;
}

// Streams read only the header now; the feeder opens the file on first use.
std::shared_ptr<SoundSource> openStreamed(const char* path) {
    const std::string key = fileKey(path);
    {
        std::lock_guard lock(decodedLock);
        auto found = streamedFiles.find(key);
        if (found != streamedFiles.end()) {
            if (std::shared_ptr<SoundSource> known = found->second.lock()) return newStream(path, known->format);
            streamedFiles.erase(found);
        }
    }
    std::string error;
    std::unique_ptr<SoundFile> file = OpenSoundFile(path);
    if (!file) return nullptr;
    std::unique_ptr<Decoder> decoder = OpenDecoder(std::move(file), &error);
    if (!decoder) {
        AudioWarn(std::string("cannot load sound ") + path + ": " + error);
        return nullptr;
    }
    std::shared_ptr<SoundSource> source = newStream(path, decoder->format());
    std::lock_guard lock(decodedLock);
    streamedFiles[key] = source;
    return source;
}

int64_t millisecondsToFrames(int64_t milliseconds, const SoundFormat& format) {
    if (milliseconds <= 0) return 0;
    long double frames = (long double)milliseconds * format.rate / 1000.0L;
    return frames >= (long double)format.frames ? format.frames : int64_t(frames);
}

}  // namespace

}  // namespace impl

using impl::AudioCommand;

int SetDecodedSoundLimit(int64_t bytes) {
    impl::decodedLimit.store(bytes < 0 ? -1 : bytes);
    return 0;
}

int64_t GetDecodedSoundLimit() { return impl::decodedLimit.load(); }
int64_t GetDecodedSoundBytes() { return impl::decodedBytes.load(); }

int SetSoundLoadMode(int mode) {
    impl::loadMode.store(mode);
    return 0;
}

Handle LoadSound(const char* path, int, int) {
    if (path == nullptr) return kFail;
    std::shared_ptr<impl::SoundSource> source =
        impl::loadMode.load() == impl::streamedMode ? impl::openStreamed(path) : impl::decodeWhole(path);
    if (!source) return kFail;
    return impl::RegisterHandle(impl::HandleKind::Sound, std::make_shared<impl::SoundStore>(std::move(source)));
}

int GetSoundFrequency(Handle sound) {
    auto store = impl::lookup(sound);
    return store ? store->rate : -1;
}

int SetSoundFrequency(int hertz, Handle sound) {
    auto store = impl::lookup(sound);
    if (!store) return -1;
    store->rate = hertz <= 0 ? store->format().rate : std::min(hertz, impl::maxRate);
    store->tellStream();
    store->send({.kind = AudioCommand::Kind::Rate, .rate = store->rate});
    return 0;
}

namespace {

int setLoop(Handle sound, int64_t milliseconds, bool end) {
    auto store = impl::lookup(sound);
    if (!store) return -1;
    int64_t frame = impl::millisecondsToFrames(milliseconds, store->format());
    (end ? store->loopEnd : store->loopPoint) = frame;
    store->tellStream();
    store->send({.kind = AudioCommand::Kind::Loop, .loopPoint = store->loopPoint, .loopEnd = store->loopEnd});
    return 0;
}

}  // namespace

int SetSoundLoopPoint(int64_t milliseconds, Handle sound) { return setLoop(sound, milliseconds, false); }
int SetSoundLoopStart(int64_t milliseconds, Handle sound) { return setLoop(sound, milliseconds, true); }

int PlaySoundHandle(Handle sound, int playType, int fromStart) {
    auto store = impl::lookup(sound);
    if (!store) return -1;
    int64_t start = (fromStart != 0 || store->ranToEnd()) ? 0 : store->position();
    if (fromStart != 0) {
        ++store->positionSerial;
        store->pendingPosition = 0;
    }
    ++store->playSerial;
    store->playing = true;
    store->looping = playType == impl::loopType;
    store->tellStream();
    if (store->stream()) store->stream()->setPendingStart(start);
    store->send({.kind = AudioCommand::Kind::Play, .fromStart = fromStart != 0, .looping = store->looping});
    return 0;
}

int StopSoundHandle(Handle sound) {
    auto store = impl::lookup(sound);
    if (!store) return -1;
    store->playing = false;
    store->send({.kind = AudioCommand::Kind::Stop});
    return 0;
}

int IsSoundPlaying(Handle sound) {
    auto store = impl::lookup(sound);
    if (!store) return -1;
    return store->sounding() ? 1 : 0;
}

int SetSoundVolume(int volume, Handle sound) {
    auto store = impl::lookup(sound);
    if (!store) return -1;
    store->volume = std::clamp(volume, 0, 255);
    store->send({.kind = AudioCommand::Kind::Volume, .volume = store->volume});
    return 0;
}

int SetSoundPan(int pan, Handle sound) {
    auto store = impl::lookup(sound);
    if (!store) return -1;
    store->pan = std::clamp(pan, -255, 255);
    store->send({.kind = AudioCommand::Kind::Pan, .pan = store->pan});
    return 0;
}

int SetSoundPlaySample(int64_t sample, Handle sound) {
    auto store = impl::lookup(sound);
    if (!store) return -1;
    sample = std::clamp<int64_t>(sample, 0, store->format().frames);
    ++store->positionSerial;
    store->pendingPosition = sample;
    if (store->stream()) store->stream()->setPendingStart(sample);
    store->send({.kind = AudioCommand::Kind::Seek, .frame = sample});
    return 0;
}

int64_t GetSoundPlaySample(Handle sound) {
    auto store = impl::lookup(sound);
    return store ? store->position() : -1;
}

int64_t GetSoundLengthMs(Handle sound) {
    auto store = impl::lookup(sound);
    if (!store) return -1;
    const impl::SoundFormat& format = store->format();
    return format.frames * 1000 / format.rate;
}

namespace testing {

SoundStateInfo SoundState(Handle sound) {
    auto store = impl::lookup(sound);
    if (!store) return {};
    return {store->position(), store->rate, store->volume, store->pan, store->sounding()};
}

}  // namespace testing
}  // namespace platform
