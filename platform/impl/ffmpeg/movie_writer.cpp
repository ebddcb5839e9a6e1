/*
 * Encodes RGBA pictures and optional float stereo sound into an MP4 file with H.264 and AAC.
 * create() checks the options and returns a writer only after open() has set up the encoders, the
 * file and the header, in that order. Pictures are converted to YUV and sound is queued until it
 * fills an encoder block; both then pass through encode(), which moves finished packets to the
 * muxer. A failure while encoding sets failed_, after which addFrame and addSound refuse. finish()
 * drains the encoders and writes the trailer, and the destructor calls it if the caller did not.
 */
#include "platform/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// Nothing here resamples, so callers must supply 44100 stereo pairs for a second of sound.
constexpr int soundRate = 44100;

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class FfmpegMovieWriter final : public MovieWriter {
public:
    ~FfmpegMovieWriter() override {
        // A writer dropped without finish() still gets its trailer, though the result is lost. If
        // open() stopped before the header, finish() returns early and touches no encoder.
        if (!finished_ && output_) finish();
        sws_freeContext(scaler_);
        av_frame_free(&picture_);
        av_frame_free(&sound_);
        av_packet_free(&packet_);
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        if (output_) {
            // avformat_free_context does not close the file, so that has to come first; it does
            // free the streams.
            if (output_->pb) avio_closep(&output_->pb);
            avformat_free_context(output_);
        }
    }

    bool open(const std::string& path, const MovieWriterOptions& options, std::string* error) {
        options_ = options;
        av_log_set_level(AV_LOG_ERROR);
        int code = avformat_alloc_output_context2(&output_, nullptr, "mp4", path.c_str());
        if (code < 0) return refuse(error, "no MP4 muxer", code);
        output_->flags |= AVFMT_FLAG_BITEXACT;
        if (!openVideo(error)) return false;
        if (options.sound && !openAudio(error)) return false;
        // The file is created only once the encoders are open, so a missing encoder does not
        // truncate an existing movie.
        if ((code = avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
            return refuse(error, "cannot create " + path, code);
        // Needs the streams in place, and may replace their time bases, which is why encode()
        // rescales packets.
        if ((code = avformat_write_header(output_, nullptr)) < 0) return refuse(error, "cannot write the header", code);
        headerWritten_ = true;
        packet_ = av_packet_alloc();
        return packet_ != nullptr;
    }

    bool addFrame(const uint8_t* rgba) override {
        if (failed_ || finished_) return false;
        // The encoder may still hold a reference to the previous picture; this gives the frame a
        // buffer of its own before the pixels are overwritten.
        if (av_frame_make_writable(picture_) < 0) return fail();
        const uint8_t* rows[4] = {rgba, nullptr, nullptr, nullptr};
        const int strides[4] = {options_.width * 4, 0, 0, 0};
        sws_scale(scaler_, rows, strides, 0, options_.height, picture_->data, picture_->linesize);
        // Counts in the 1/framesPerSecond time base, so pictures are evenly spaced whatever the
        // time between calls.
        picture_->pts = frames_++;
        return encode(video_, videoStream_, picture_);
    }

    bool addSound(const float* stereo, int frames) override {
        if (failed_ || finished_) return false;
        if (!audio_) return true;
        pending_.insert(pending_.end(), stereo, stereo + size_t(frames) * 2);
        const size_t frameSize = size_t(audio_->frame_size);
        // AAC takes blocks of a fixed size, commonly 1024 pairs. With 735 pairs a call, the first
        // call sends nothing; the second finds 1470, sends 1024 and leaves 446.
        while (pending_.size() / 2 >= frameSize)
            if (!sendSound(frameSize)) return false;
        return true;
    }

    bool finish() override {
        if (finished_) return !failed_;
        finished_ = true;
        if (!headerWritten_) return fail();
        // Only the last block may be shorter than frame_size. It must go in before the null frame,
        // after which the encoder accepts no more input.
        if (!failed_ && audio_ && !pending_.empty()) sendSound(pending_.size() / 2);
        if (!failed_) encode(video_, videoStream_, nullptr);
        if (!failed_ && audio_) encode(audio_, audioStream_, nullptr);
        // The trailer is tried even after a failed encode, since the header is already out; the
        // result stays false.
        if (av_write_trailer(output_) < 0) failed_ = true;
        avio_closep(&output_->pb);
        return !failed_;
    }

private:
    // A zero code means there is no libav error to describe, so the message stands alone. error
    // must not be null.
    bool refuse(std::string* error, const std::string& what, int code) {
        *error = code ? what + ": " + errorText(code) : what;
        return false;
    }
    bool fail() { return !(failed_ = true); }

    // H.264 through libx264 on one thread, so the bytes never depend on timing.
    bool openVideo(std::string* error) {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (codec == nullptr) return refuse(error, "no H.264 encoder", 0);
        video_ = avcodec_alloc_context3(codec);
        video_->width = options_.width;
        video_->height = options_.height;
        video_->time_base = AVRational{1, options_.framesPerSecond};
        video_->framerate = AVRational{options_.framesPerSecond, 1};
        // 4:2:0 stores one chroma sample for 2 by 2 pixels, hence the even sizes that create()
        // insists on.
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        video_->gop_size = options_.framesPerSecond;
        video_->thread_count = 1;
        video_->flags |= AV_CODEC_FLAG_BITEXACT;
        // MP4 keeps the codec headers once, outside the packets; the flag only works if set before
        // avcodec_open2.
        if (output_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(video_->priv_data, "preset", "veryfast", 0);
        av_opt_set(video_->priv_data, "x264-params", "threads=1:lookahead-threads=1:sliced-threads=0", 0);
        int code = avcodec_open2(video_, codec, nullptr);
        if (code < 0) return refuse(error, "cannot open the H.264 encoder", code);
        videoStream_ = avformat_new_stream(output_, nullptr);
        // Copied after the encoder is open, because opening fills in the extradata the muxer
        // needs.
        avcodec_parameters_from_context(videoStream_->codecpar, video_);
        videoStream_->time_base = video_->time_base;
        picture_ = av_frame_alloc();
        picture_->format = AV_PIX_FMT_YUV420P;
        picture_->width = options_.width;
        picture_->height = options_.height;
        if (av_frame_get_buffer(picture_, 0) < 0) return refuse(error, "out of memory", 0);
        scaler_ = sws_getContext(options_.width, options_.height, AV_PIX_FMT_RGBA, options_.width, options_.height,
                                 AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr,
                                 nullptr);
        return scaler_ != nullptr || refuse(error, "no colour conversion", 0);
    }

    bool openAudio(std::string* error) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (codec == nullptr) return refuse(error, "no AAC encoder", 0);
        audio_ = avcodec_alloc_context3(codec);
        audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio_->sample_rate = soundRate;
        audio_->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        audio_->bit_rate = 128000;
        audio_->time_base = AVRational{1, soundRate};
        audio_->flags |= AV_CODEC_FLAG_BITEXACT;
        if (output_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int code = avcodec_open2(audio_, codec, nullptr);
        if (code < 0) return refuse(error, "cannot open the AAC encoder", code);
        audioStream_ = avformat_new_stream(output_, nullptr);
        avcodec_parameters_from_context(audioStream_->codecpar, audio_);
        audioStream_->time_base = audio_->time_base;
        sound_ = av_frame_alloc();
        return sound_ != nullptr || refuse(error, "out of memory", 0);
    }

    // Moves the given number of pairs from the front of pending_ to the encoder; the caller makes
    // sure that many are queued.
    bool sendSound(size_t frames) {
        // The encoder may keep the previous buffer, so each block gets a fresh one. The unref also
        // clears the fields, which are therefore set again.
        av_frame_unref(sound_);
        sound_->format = AV_SAMPLE_FMT_FLTP;
        sound_->sample_rate = soundRate;
        sound_->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        sound_->nb_samples = int(frames);
        if (av_frame_get_buffer(sound_, 0) < 0) return fail();
        auto* left = reinterpret_cast<float*>(sound_->data[0]);
        auto* right = reinterpret_cast<float*>(sound_->data[1]);
        for (size_t i = 0; i < frames; ++i) {
            left[i] = pending_[2 * i];
            right[i] = pending_[2 * i + 1];
        }
        pending_.erase(pending_.begin(), pending_.begin() + ptrdiff_t(frames * 2));
        sound_->pts = soundFrames_;
        soundFrames_ += int64_t(frames);
        return encode(audio_, audioStream_, sound_);
    }

    bool encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
        if (avcodec_send_frame(codec, frame) < 0) return fail();
        for (;;) {
            int code = avcodec_receive_packet(codec, packet_);
            // EAGAIN means the encoder wants more input, which is normal while it looks ahead; EOF
            // ends a drain.
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
            if (code < 0) return fail();
            // Every picture lasts one frame; without it the last one falls out of the movie's length.
            if (codec == video_ && packet_->duration == 0) packet_->duration = 1;
            // From the encoder's ticks to the stream's: at 30 pictures a second and a stream base
            // of 1/15360, time 3 becomes 1536.
            av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            // Takes over the packet's data and leaves packet_ blank for the next round; the muxer
            // may hold packets back to interleave sound and pictures by time.
            if (av_interleaved_write_frame(output_, packet_) < 0) return fail();
        }
    }

    MovieWriterOptions options_;
    AVFormatContext* output_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVFrame* sound_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    std::vector<float> pending_;
    int64_t frames_ = 0;
    int64_t soundFrames_ = 0;
    bool failed_ = false;
    bool finished_ = false;
    bool headerWritten_ = false;
};

}  // namespace

std::unique_ptr<MovieWriter> MovieWriter::create(const std::string& path, const MovieWriterOptions& options,
                                                 std::string* error) {
    if (options.width <= 0 || options.height <= 0 || options.width % 2 || options.height % 2 ||
        options.framesPerSecond <= 0) {
        *error = "the picture size must be even and positive";
        return nullptr;
    }
    auto writer = std::make_unique<FfmpegMovieWriter>();
    if (!writer->open(path, options, error)) return nullptr;
    return writer;
}

}  // namespace platform
