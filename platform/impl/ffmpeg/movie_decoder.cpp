/*
 * Opens an MP4 file with H.264 video and optional AAC sound, and turns it into RGBA pictures and
 * 44,100 Hz float stereo. FFmpeg reads through callbacks on the kit's file handle. A movie with
 * sound is opened twice: one pass over its packets checks how far the two tracks lie apart, and a
 * second decoder is made for play. There readPacket decodes sound at once and queues picture
 * packets; takeAudio hands over the sound, and receiveVideo feeds the queue to the video decoder
 * and asks for more input when it is empty. The first failure is kept and stops both.
 */
#include "platform/impl/ffmpeg/movie_decoder.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/file.h"

namespace platform::impl {
namespace {

constexpr int ioBufferSize = 64 * 1024;

// The kit's file handle behind the demuxer's reads and seeks.
struct FileSource {
    int handle = 0;
    int64_t size = 0;
};

int readFile(void* opaque, uint8_t* buffer, int size) {
    auto* source = static_cast<FileSource*>(opaque);
    int64_t got = FileReadBytes(buffer, size, source->handle);
    if (got < 0) return AVERROR(EIO);
    // The demuxer expects this code at the end of the file, not a count of 0.
    if (got == 0) return AVERROR_EOF;
    return int(got);
}

int64_t seekFile(void* opaque, int64_t offset, int whence) {
    auto* source = static_cast<FileSource*>(opaque);
    // The force flag may be added to any of the other values and has to be removed before they are
    // compared.
    whence &= ~AVSEEK_FORCE;
    // A question about the length, which must not move the file position.
    if (whence == AVSEEK_SIZE) return source->size;
    int origin = whence == SEEK_CUR ? 1 : whence == SEEK_END ? 2 : 0;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
    if (FileSeek(source->handle, offset, origin) != 0) return AVERROR(EIO);
    return FileTell(source->handle);
}

}  // namespace

// Whole MiB are cut off, not rounded: a bound of 1,572,864 bytes reads "1 MiB". Bounds under 1
// MiB, which small files get, are given in bytes.
std::string pictureBytesAhead(int64_t bound) {
    return "the picture read ahead of the sound takes more than " +
           (bound >= (int64_t(1) << 20) ? std::to_string(bound >> 20) + " MiB" : std::to_string(bound) + " bytes");
}

namespace {

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// Owns every FFmpeg object and the file handle. Each member starts as null or 0 and the destructor
// accepts that, so an opening that stops halfway is cleaned up by dropping the decoder.
struct MovieDecoder::State {
    // FFmpeg's I/O context keeps a pointer to this member, so the State must stay at one address
    // while it lives.
    FileSource file;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // audioIndex stays -1 until both the sound decoder and the resampler are ready; packets of a
    // sound track that is not played then match neither index and are passed over.
    int videoIndex = -1, audioIndex = -1;
    int width = 0, height = 0;
    int64_t videoStart = 0;
    int64_t frameDuration = 0;  // samples; from the frame rate
    int64_t audioLength = 0;    // in the sound track's time base; 0 when unknown
    int64_t audioReadTo = 0;    // the end of the last sound packet read, same base
    // What the resampler was made for; a frame of another rate, layout or
    // sample format makes it anew.
    int resamplerRate = 0;
    AVChannelLayout resamplerLayout{};
    int resamplerFormat = -1;
    bool videoFlushed = false;
    // Owns its packets: each is a clone that is freed after it was sent to the decoder, or by the
    // destructor.
    std::deque<AVPacket*> videoPackets;
    int64_t videoPacketBytes = 0;  // of videoPackets

    ~State() {
        av_channel_layout_uninit(&resamplerLayout);
        for (AVPacket* queued : videoPackets) av_packet_free(&queued);
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(scaler);
        swr_free(&resampler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        // The format context goes before the I/O context it reads through. As the I/O is marked
        // custom, closing the format does not free it.
        if (format) avformat_close_input(&format);
        if (io) {
            // FFmpeg may have replaced the buffer it was given, so the one to free is the one the
            // context holds now.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        // Closed last, since the callbacks above read through this handle.
        if (file.handle != 0) FileCloseRead(file.handle);
    }
};

MovieDecoder::MovieDecoder() : state_(std::make_unique<State>()) {}
MovieDecoder::~MovieDecoder() = default;

int MovieDecoder::width() const { return state_->width; }
int MovieDecoder::height() const { return state_->height; }
bool MovieDecoder::hasAudio() const { return state_->audio != nullptr; }
size_t MovieDecoder::queuedVideoPackets() const { return state_->videoPackets.size(); }
// An estimate from the frame rate, not from the packets' own durations: 30 packets at 1470 samples
// each count as 44,100, one second.
int64_t MovieDecoder::queuedVideoSamples() const {
    return int64_t(state_->videoPackets.size()) * state_->frameDuration;
}
int64_t MovieDecoder::queuedVideoBytes() const { return state_->videoPacketBytes; }
// A file smaller than the fixed bound can never hold that much picture, so its own size is the
// limit.
int64_t MovieDecoder::readAheadBytes() const { return std::min(movieReadAheadBytes, state_->file.size); }
// Lets a caller know that the sound has ended before the file has. When the track's length is
// unknown it is 0 and the answer stays false.
bool MovieDecoder::audioComplete() const {
    return state_->audio != nullptr && state_->audioLength > 0 && state_->audioReadTo >= state_->audioLength;
}

void MovieDecoder::fail(const std::string& what, int code) {
    // Later errors often follow from the first, so only the first is kept. A code of 0 means that
    // FFmpeg gave no reason to add.
    if (error_.empty()) error_ = code ? what + ": " + errorText(code) : what;
}

namespace {

// A resampler from the given input to 44,100 Hz float stereo; false when the
// input cannot be converted.
bool makeResampler(SwrContext** resampler, AVChannelLayout* layout, int format, int rate) {
    // Also sets the pointer to null, so after a false return no resampler for the former input is
    // left behind.
    swr_free(resampler);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (rate <= 0 || layout->nb_channels <= 0 || format < 0) return false;
    if (swr_alloc_set_opts2(resampler, &stereo, AV_SAMPLE_FMT_FLT, movieAudioRate, layout, AVSampleFormat(format), rate,
                            0, nullptr) != 0 ||
        swr_init(*resampler) != 0) {
        swr_free(resampler);
        return false;
    }
    return true;
}

AVCodecContext* openDecoder(const AVStream* stream, AVCodecID id) {
    const AVCodec* codec = avcodec_find_decoder(id);
    if (codec == nullptr) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr) return nullptr;
    context->thread_count = 1;  // the decode thread is the movie's one core
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    // Freeing the context sets it to null, so a decoder that failed to open is returned as null
    // too.
    return context;
}

}  // namespace

// A movie without sound has no tracks to compare and plays from the first opening. When an opening
// fails, openTracks has already filled in the error.
std::unique_ptr<MovieDecoder> MovieDecoder::open(const char* path, std::string* error) {
    std::unique_ptr<MovieDecoder> decoder = openTracks(path, error);
    if (!decoder || !decoder->hasAudio()) return decoder;
    // The packets are read once ahead, then the file is opened afresh for play.
    const std::string apart = decoder->tracksApart();
    if (!apart.empty()) {
        *error = apart;
        return nullptr;
    }
    return openTracks(path, error);
}

// Reads every packet without decoding, in the order play reads them, and
// says whether the sound runs further ahead of the picture (the sound read
// by the time a picture's packet comes, against that picture's time), or
// the picture further ahead of sound still to come, than play may buffer,
// in play time or in bytes. Sound is counted as it decodes: a packet's
// samples at the movie's rate. The pass stops once the packets have held as
// many bytes as the file.
std::string MovieDecoder::tracksApart() {
    State& s = *state_;
    const AVStream* video = s.format->streams[s.videoIndex];
    const AVRational samples{1, movieAudioRate};
    // One packet's samples as they will be after resampling: 1024 samples at 22,050 Hz count as
    // 2048 at 44,100 Hz. If the decoder gives no frame size or rate, 1024 is assumed.
    const int64_t packetSamples = s.audio->frame_size > 0 && s.audio->sample_rate > 0
                                      ? av_rescale(s.audio->frame_size, movieAudioRate, s.audio->sample_rate)
                                      : 1024;
    const int64_t bytesAhead = readAheadBytes();
    // Times are in samples at the movie's rate. The two leads describe the picture packets read
    // since the last sound packet, and bytesRead counts the packets of all tracks.
    int64_t soundRead = 0, pictureAt = 0, pictureLead = 0, pictureLeadBytes = 0, bytesRead = 0;
    while (av_read_frame(s.format, s.packet) >= 0) {
        // The packets of a movie lie side by side in its file: more bytes than it
        // holds means they overlap, and reading on could take a long while.
        bytesRead += s.packet->size;
        if (bytesRead > s.file.size) {
            av_packet_unref(s.packet);
            return "the packets of the movie hold more bytes than its file";
        }
        // Bytes count for every picture packet, even one without a timestamp that the time check
        // below has to skip.
        if (s.packet->stream_index == s.videoIndex) pictureLeadBytes += s.packet->size;
        if (s.packet->stream_index == s.videoIndex && s.packet->pts != AV_NOPTS_VALUE) {
            // From the track's time base to samples: 180,000 ticks of 1/90,000 second past the
            // start are 2 seconds, or 88,200.
            const int64_t at = av_rescale_q(s.packet->pts - s.videoStart, video->time_base, samples);
            // Packets come in decoding order, in which a later picture may precede an earlier one,
            // so the furthest time is kept. The sound's lead is measured against this packet's own
            // time.
            pictureAt = std::max(pictureAt, at);
            pictureLead = std::max(pictureLead, pictureAt - soundRead);
            if (soundRead - at > movieReadAhead) {
                av_packet_unref(s.packet);
                return "the sound lies more than 4 seconds ahead of the picture in the file";
            }
        } else if (s.packet->stream_index == s.audioIndex) {
            // The picture's lead is judged only when more sound arrives. Picture after the last
            // sound packet does not count, so a movie whose sound ends early is not refused for
            // it.
            if (pictureLead > movieReadAhead) {
                av_packet_unref(s.packet);
                return "the picture lies more than 4 seconds ahead of the sound in the file";
            }
            if (pictureLeadBytes > bytesAhead) {
                av_packet_unref(s.packet);
                return pictureBytesAhead(bytesAhead);
            }
            soundRead += packetSamples;
            // Play has caught up with the sound here, so the next lead is measured afresh.
            pictureLead = 0;
            pictureLeadBytes = 0;
        }
        av_packet_unref(s.packet);
    }
    // An empty text tells open() that no limit was passed.
    return {};
}

// Every refusal returns null and drops the decoder, whose State frees what was made so far. The
// demuxer checks come first, then the picture, then the sound, which can fail without refusing the
// movie.
std::unique_ptr<MovieDecoder> MovieDecoder::openTracks(const char* path, std::string* error) {
    // This level holds for the whole process, not just for this decoder.
    av_log_set_level(AV_LOG_QUIET);  // failures are reported by our own log lines
    std::unique_ptr<MovieDecoder> decoder(new MovieDecoder());
    State& s = *decoder->state_;
    auto refuse = [&](const std::string& why) {
        *error = why;
        return nullptr;
    };
    s.file.handle = FileOpenRead(path);
    if (s.file.handle == 0) return refuse("cannot open the file");
    // The size is found by going to the end and asking for the position; the demuxer must then
    // start from the beginning again.
    if (FileSeek(s.file.handle, 0, 2) != 0) return refuse("cannot seek in the file");
    s.file.size = FileTell(s.file.handle);
    FileSeek(s.file.handle, 0, 0);

    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    s.io = avio_alloc_context(buffer, ioBufferSize, 0, &s.file, readFile, nullptr, seekFile);
    if (s.io == nullptr) {
        // No context took the buffer over, so it is still ours to free.
        av_free(buffer);
        return refuse("out of memory");
    }
    s.format = avformat_alloc_context();
    if (s.format == nullptr) return refuse("out of memory");
    s.format->pb = s.io;
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The format context frees these strings with FFmpeg's allocator, so they must be made with
    // av_strdup. The lists keep FFmpeg from opening other decoders or containers, whatever the
    // file says it holds.
    s.format->codec_whitelist = av_strdup("h264,aac");
    s.format->format_whitelist = av_strdup("mov,mp4,m4a,3gp,3g2,mj2");
    // Naming the demuxer avoids a guess from the contents, so a file of another kind fails to
    // open.
    const AVInputFormat* mp4 = av_find_input_format("mp4");
    int code = avformat_open_input(&s.format, nullptr, mp4, nullptr);
    if (code < 0) {
        s.format = nullptr;  // freed by the failed open
        return refuse("not an MP4 file: " + errorText(code));
    }
    if ((code = avformat_find_stream_info(s.format, nullptr)) < 0) return refuse("no stream info: " + errorText(code));

    s.videoIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s.videoIndex < 0) return refuse("no video stream");
    const AVStream* video = s.format->streams[s.videoIndex];
    if (video->codecpar->codec_id != AV_CODEC_ID_H264) return refuse("the video is not H.264");
    s.width = video->codecpar->width;
    s.height = video->codecpar->height;
    // Checked before the decoder is opened, and it also bounds the RGBA buffer that each picture
    // needs.
    if (s.width <= 0 || s.height <= 0 || s.width > movieMaxWidth || s.height > movieMaxHeight)
        return refuse("unsupported picture size " + std::to_string(s.width) + "x" + std::to_string(s.height));
    s.video = openDecoder(video, AV_CODEC_ID_H264);
    if (s.video == nullptr) return refuse("cannot open the H.264 decoder");
    // Taken off every picture's timestamp, so that a track starting late in its own time still
    // begins at 0.
    s.videoStart = video->start_time == AV_NOPTS_VALUE ? 0 : video->start_time;
    AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
    if (rate.num > 0 && rate.den > 0 && av_cmp_q(rate, AVRational{movieMaxFrameRate, 1}) > 0)
        return refuse("an implausible frame rate of " + std::to_string(int64_t(av_q2d(rate) + 0.5)) +
                      " frames a second");
    // Samples per picture, used where a picture has no duration of its own. At 30000/1001 pictures
    // a second this is 44,100 * 1001 / 30000, rounded to 1471; without a known rate it is 1470, a
    // thirtieth of a second.
    s.frameDuration =
        rate.num > 0 && rate.den > 0 ? av_rescale(movieAudioRate, rate.den, rate.num) : movieAudioRate / 30;
    // Less than one picture a second, or a result rounded to 0, is taken as a wrong rate.
    if (s.frameDuration <= 0 || s.frameDuration > movieAudioRate) s.frameDuration = movieAudioRate / 30;

    // Audio is optional: a movie without an AAC track plays silent.
    int audioIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audioIndex >= 0 && s.format->streams[audioIndex]->codecpar->codec_id == AV_CODEC_ID_AAC) {
        s.audio = openDecoder(s.format->streams[audioIndex], AV_CODEC_ID_AAC);
        // All three steps must succeed before audioIndex is set, because readPacket sends that
        // track's packets to the decoder unconditionally.
        if (s.audio && makeResampler(&s.resampler, &s.audio->ch_layout, s.audio->sample_fmt, s.audio->sample_rate) &&
            av_channel_layout_copy(&s.resamplerLayout, &s.audio->ch_layout) == 0) {
            s.audioIndex = audioIndex;
            s.resamplerRate = s.audio->sample_rate;
            s.resamplerFormat = s.audio->sample_fmt;
            const AVStream* sound = s.format->streams[audioIndex];
            s.audioLength = sound->duration == AV_NOPTS_VALUE ? 0 : std::max<int64_t>(0, sound->duration);
        } else {
            // Leaves the audio pointer null, so hasAudio() is false and the movie plays silent.
            avcodec_free_context(&s.audio);
            swr_free(&s.resampler);
        }
    }
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.packet || !s.frame) return refuse("out of memory");
    return decoder;
}

// True means that a packet was read, even one of a track that is not played. False means the end
// or a failure, which the caller tells apart by the recorded error.
bool MovieDecoder::readPacket() {
    State& s = *state_;
    if (endOfInput_ || failed()) return false;
    int code = av_read_frame(s.format, s.packet);
    if (code == AVERROR_EOF) {
        endOfInput_ = true;
        if (s.audio) {
            // A null packet tells the decoder that no more will come, so it gives out the frames
            // it still holds.
            avcodec_send_packet(s.audio, nullptr);
            decodeAudioPacket();
        }
        return false;
    }
    if (code < 0) {
        fail("cannot read the movie", code);
        return false;
    }
    if (s.packet->stream_index == s.videoIndex) {
        // s.packet is used again for the next read, so the queue needs a packet with its own
        // reference to the data.
        AVPacket* queued = av_packet_clone(s.packet);
        if (queued == nullptr) {
            fail("out of memory", 0);
        } else {
            s.videoPackets.push_back(queued);
            // receiveVideo takes the same size off again when it removes the packet; the two must
            // stay in step for the byte count to be right.
            s.videoPacketBytes += queued->size;
        }
    } else if (s.packet->stream_index == s.audioIndex) {
        const AVStream* sound = s.format->streams[s.audioIndex];
        const int64_t start = sound->start_time == AV_NOPTS_VALUE ? 0 : sound->start_time;
        // The end of this packet, counted from the track's start as the track's duration is: pts
        // 3072, start 1024 and duration 1024 give 3072.
        if (s.packet->pts != AV_NOPTS_VALUE)
            s.audioReadTo = std::max(s.audioReadTo, s.packet->pts - start + std::max<int64_t>(0, s.packet->duration));
        code = avcodec_send_packet(s.audio, s.packet);
        if (code < 0 && code != AVERROR(EAGAIN)) fail("broken audio", code);
        // Taking all finished frames after each packet makes room in the decoder for the next one.
        decodeAudioPacket();
    }
    // Gives back the demuxer's reference, also for packets of other tracks and after a failure.
    av_packet_unref(s.packet);
    return !failed();
}

// Drains the audio decoder into the output, converted to 44,100 Hz stereo.
void MovieDecoder::decodeAudioPacket() {
    State& s = *state_;
    while (!failed()) {
        int code = avcodec_receive_frame(s.audio, s.frame);
        // Either the decoder needs another packet, or it has been flushed and is empty; neither is
        // an error.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) break;
        if (code < 0) return fail("broken audio", code);
        // The resampler must match this frame: a stream may change its rate
        // or channels midway, and a frame converted as another would be read
        // past its planes.
        if (s.frame->sample_rate != s.resamplerRate || s.frame->format != s.resamplerFormat ||
            av_channel_layout_compare(&s.frame->ch_layout, &s.resamplerLayout) != 0) {
            av_channel_layout_uninit(&s.resamplerLayout);
            if (!makeResampler(&s.resampler, &s.frame->ch_layout, s.frame->format, s.frame->sample_rate) ||
                av_channel_layout_copy(&s.resamplerLayout, &s.frame->ch_layout) != 0) {
                av_frame_unref(s.frame);
                return fail("cannot convert the audio: unsupported rate or channels", 0);
            }
            s.resamplerRate = s.frame->sample_rate;
            s.resamplerFormat = s.frame->format;
        }
        // An upper bound that includes samples the resampler still holds from earlier frames. The
        // output grows by this much and is cut to the real count afterwards: with room for 1030
        // and 1024 received, 2060 floats are added and 2048 stay, two per sample.
        int room = swr_get_out_samples(s.resampler, s.frame->nb_samples);
        if (room < 0) return fail("cannot convert the audio", room);
        size_t at = audio_.size();
        audio_.resize(at + size_t(room) * 2);
        // Must be taken after the resize, which may move the data. Interleaved stereo has a single
        // plane, so one pointer is enough.
        auto* out = reinterpret_cast<uint8_t*>(audio_.data() + at);
        int got = swr_convert(s.resampler, &out, room, const_cast<const uint8_t**>(s.frame->extended_data),
                              s.frame->nb_samples);
        av_frame_unref(s.frame);
        if (got < 0) return fail("cannot convert the audio", got);
        audio_.resize(at + size_t(got) * 2);
    }
}

std::vector<float> MovieDecoder::takeAudio() {
    std::vector<float> out;
    // Hands the samples over without copying and leaves audio_ empty for the next packets.
    out.swap(audio_);
    return out;
}

// Asks the decoder for a picture first and sends it a queued packet only when it wants one.
// NeedInput tells the caller to call readPacket and try again; End comes once the file is read,
// the queue is empty and the decoder has given out its last picture.
MovieDecoder::Result MovieDecoder::receiveVideo(MovieFrame* out) {
    State& s = *state_;
    while (!failed()) {
        int code = avcodec_receive_frame(s.video, s.frame);
        if (code == AVERROR_EOF) return Result::End;
        if (code == AVERROR(EAGAIN)) {
            if (!s.videoPackets.empty()) {
                AVPacket* next = s.videoPackets.front();
                s.videoPackets.pop_front();
                s.videoPacketBytes -= next->size;
                code = avcodec_send_packet(s.video, next);
                av_packet_free(&next);
                if (code < 0 && code != AVERROR(EAGAIN)) fail("broken video", code);
            } else if (endOfInput_ && !s.videoFlushed) {
                // Flushed only once, and only after the queue is empty, since the decoder takes no
                // packets after the null one.
                s.videoFlushed = true;
                avcodec_send_packet(s.video, nullptr);
            } else {
                return endOfInput_ ? Result::End : Result::NeedInput;
            }
            continue;
        }
        if (code < 0) {
            fail("broken video", code);
            break;
        }
        AVFrame* f = s.frame;
        // Callers were told one size by width() and height(), so a stream that changes it midway
        // is refused.
        if (f->width != s.width || f->height != s.height) {
            av_frame_unref(f);
            fail("a frame changed the picture size", 0);
            break;
        }
        // Returns the same scaler while the input stays the same and replaces it when the pixel
        // format changes, so keep the returned pointer.
        s.scaler = sws_getCachedContext(s.scaler, f->width, f->height, AVPixelFormat(f->format), s.width, s.height,
                                        AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (s.scaler == nullptr) {
            av_frame_unref(f);
            fail("unsupported pixel format", 0);
            break;
        }
        // A caller that passes the same MovieFrame again reuses its memory. A picture of 640 by
        // 480 takes 1,228,800 bytes in rows of 2560, without padding.
        out->rgba.resize(size_t(s.width) * s.height * 4);
        uint8_t* rows[4] = {out->rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {s.width * 4, 0, 0, 0};
        sws_scale(s.scaler, f->data, f->linesize, 0, f->height, rows, strides);
        const AVRational base = s.format->streams[s.videoIndex]->time_base;
        // A picture without a usable timestamp is placed at 0, and one before the track's start is
        // moved to 0 below.
        int64_t ts = f->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : f->best_effort_timestamp - s.videoStart;
        // In samples of the 44,100 Hz sound, so pictures can be compared with it directly: 2002
        // ticks of 1/30000 second become 2943.
        out->pts = std::max<int64_t>(0, av_rescale_q(ts, base, AVRational{1, movieAudioRate}));
        out->duration =
            f->pkt_duration > 0 ? av_rescale_q(f->pkt_duration, base, AVRational{1, movieAudioRate}) : s.frameDuration;
        // A duration of 0 or of more than one second is not believed, and the one from the frame
        // rate is used instead.
        if (out->duration <= 0 || out->duration > movieAudioRate) out->duration = s.frameDuration;
        av_frame_unref(f);
        return Result::Frame;
    }
    // Reached after a failure in this call or an earlier one, in readPacket too; the reason is in
    // error_.
    return Result::Error;
}

}  // namespace platform::impl
