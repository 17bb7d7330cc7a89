/*
 * Decodes an MPEG-1 system stream on a worker thread that open starts. The worker reads packets
 * and turns pictures into bottom-up BGRA frames and sound into 16-bit stereo at kAudioRate. It
 * queues both under mutex_. The main thread takes frames by time with takeFrame and sound with
 * readAudio. Each take wakes the worker through changed_, and mayDecode bounds the queues so the
 * worker waits once enough is buffered. blocked_ tells a waiting reader that the worker is paused
 * on full queues, so the reader stops waiting. Pixel buffers that are done with go back through
 * spare_ for reuse.
 */
#include "platform/ffmpeg_video_decoder.h"

#include "platform/file_system.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace kagami {
namespace {

// FFmpeg reports broken streams on stderr; the game logs its own lines instead.
void quietLibraryLog() {
    // call_once sets the level a single time, even when several decoders open together.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool isMpegAudio(AVCodecID id) {
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

} // namespace

// Owns the library objects of one open movie. The FFmpeg free functions take the nulls that a
// failed open leaves, so an early return from open cleans up just by dropping the unique_ptr.
struct FfmpegVideoDecoder::Stream {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // The sound the resampler was made for.
    AVChannelLayout resampledLayout{};
    int resampledFormat = -1;
    int resampledRate = 0;
    AVPacket* packet = nullptr;
    AVFrame* picture = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    // The stream's start, in AV_TIME_BASE units: frame times count from here.
    int64_t start = 0;
    // This is the time given to a picture without a timestamp: the previous picture's time plus
    // one frame duration.
    int64_t nextVideoMs = 0;
    bool audioStarted = false;
    std::vector<int16_t> samples;

    ~Stream() {
        av_frame_free(&picture);
        av_packet_free(&packet);
        swr_free(&resampler);
        av_channel_layout_uninit(&resampledLayout);
        sws_freeContext(scaler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }

    // Example: pts 90000 in a 1/90000 base with start 500000 gives 1000 - 500 = 500 ms.
    int64_t toMs(int64_t pts, AVRational base) const {
        const int64_t ms = av_rescale_q(pts, base, AVRational{1, 1000});
        return ms - start / 1000;
    }
};

FfmpegVideoDecoder::FfmpegVideoDecoder() = default;

FfmpegVideoDecoder::~FfmpegVideoDecoder() {
    // The worker uses stream_ and the queues, so it is joined before they are destroyed.
    stopThread();
}

std::unique_ptr<VideoDecoder> createVideoDecoder() {
    return std::make_unique<FfmpegVideoDecoder>();
}

bool FfmpegVideoDecoder::open(const std::string& path, std::string& error, int& code) {
    quietLibraryLog();
    code = 0;
    // Once an open succeeds, stream_ and the worker thread exist, so a decoder opens only one
    // movie.
    if (stream_) {
        error = "the decoder is already open";
        return false;
    }
    // A FIFO or a device in place of the movie would block the reads for ever.
    std::FILE* probe = openRegularFile(path);
    if (!probe) {
        error = "cannot open " + path;
        code = AVERROR(ENOENT);
        return false;
    }
    std::fclose(probe);

    auto s = std::make_unique<Stream>();
    code = avformat_open_input(&s->format, path.c_str(), nullptr, nullptr);
    if (code < 0) {
        error = path + ": " + errorText(code);
        return false;
    }
    // Only MPEG program (system) streams are movies.
    if (std::strcmp(s->format->iformat->name, "mpeg") != 0) {
        error = path + ": not an MPEG-1 system stream (" + s->format->iformat->name + ")";
        return false;
    }
    code = avformat_find_stream_info(s->format, nullptr);
    if (code < 0) {
        error = path + ": " + errorText(code);
        return false;
    }
    // code is reset so that later failures that carry no library error, such as no video stream,
    // report 0.
    code = 0;
    // The first video stream and the first MPEG audio stream are used. run ignores packets from
    // every other stream.
    for (unsigned i = 0; i < s->format->nb_streams; ++i) {
        const AVCodecParameters* p = s->format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && s->videoIndex < 0) {
            s->videoIndex = static_cast<int>(i);
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && s->audioIndex < 0 &&
                   isMpegAudio(p->codec_id)) {
            s->audioIndex = static_cast<int>(i);
        }
    }
    if (s->videoIndex < 0) {
        error = path + ": no video stream";
        return false;
    }
    AVStream* video = s->format->streams[s->videoIndex];
    if (video->codecpar->codec_id != AV_CODEC_ID_MPEG1VIDEO) {
        error = path + ": the video is not MPEG-1 (" + avcodec_get_name(video->codecpar->codec_id) +
                ")";
        return false;
    }
    const int w = video->codecpar->width;
    const int h = video->codecpar->height;
    if (w <= 0 || h <= 0 || w > kMaxWidth || h > kMaxHeight) {
        error = path + ": frame size " + std::to_string(w) + " x " + std::to_string(h) +
                " outside 1 x 1 .. " + std::to_string(kMaxWidth) + " x " +
                std::to_string(kMaxHeight);
        return false;
    }

    const AVCodec* videoCodec = avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO);
    s->video = videoCodec ? avcodec_alloc_context3(videoCodec) : nullptr;
    if (!s->video || (code = avcodec_parameters_to_context(s->video, video->codecpar)) < 0 ||
        (code = avcodec_open2(s->video, videoCodec, nullptr)) < 0) {
        error = path + ": cannot open the video decoder";
        return false;
    }
    const AVRational rate = av_guess_frame_rate(s->format, video, nullptr);
    // Example: 25/1 gives 40 ms, and 30000/1001 gives 1001000 / 30000 = 33 ms. An unknown rate
    // falls back to 40.
    frameDurationMs_ = rate.num > 0 && rate.den > 0
                           ? std::clamp(static_cast<int>(1000LL * rate.den / rate.num), 1, 1000)
                           : 40;

    if (s->audioIndex >= 0) {
        AVStream* audio = s->format->streams[s->audioIndex];
        const AVCodec* audioCodec = avcodec_find_decoder(audio->codecpar->codec_id);
        s->audio = audioCodec ? avcodec_alloc_context3(audioCodec) : nullptr;
        if (!s->audio || avcodec_parameters_to_context(s->audio, audio->codecpar) < 0 ||
            avcodec_open2(s->audio, audioCodec, nullptr) < 0) {
            // The picture still plays, without sound.
            avcodec_free_context(&s->audio);
            s->audioIndex = -1;
        }
    }

    s->packet = av_packet_alloc();
    s->picture = av_frame_alloc();
    if (!s->packet || !s->picture) {
        error = path + ": out of memory";
        code = AVERROR(ENOMEM);
        return false;
    }
    s->start = s->format->start_time != AV_NOPTS_VALUE ? s->format->start_time : 0;
    width_ = w;
    height_ = h;
    hasAudio_ = s->audioIndex >= 0;
    // The frame queue holds at least kQueuedFrames + 1 frames, and more when the frames are small
    // enough that kMaxQueuedBytes covers more.
    maxQueuedFrames_ = std::max(
        kQueuedFrames + 1, kMaxQueuedBytes / (static_cast<size_t>(w) * static_cast<size_t>(h) * 4));
    stream_ = std::move(s);
    // The thread starts only after every field it reads has been set.
    thread_ = std::thread([this] { run(); });
    return true;
}

// Called with mutex_ held. The worker goes on while fewer than kQueuedFrames pictures wait, or
// while sound is below kWantedAudioFrames. It never passes maxQueuedFrames_ or kMaxAudioFrames, so
// a movie with sound may queue extra pictures to reach enough sound. audio_ is interleaved stereo,
// hence size / 2.
bool FfmpegVideoDecoder::mayDecode() const {
    if (stopping_ || endOfStream_) {
        return false;
    }
    const size_t audioFrames = audio_.size() / 2;
    if (frames_.size() >= maxQueuedFrames_ || audioFrames >= kMaxAudioFrames) {
        return false;
    }
    return frames_.size() < kQueuedFrames || (hasAudio_ && audioFrames < kWantedAudioFrames);
}

// May return an empty vector. The caller resizes whatever it gets, so a recycled buffer avoids a
// new allocation.
std::vector<uint8_t> FfmpegVideoDecoder::takeBuffer() {
    std::lock_guard lock(mutex_);
    std::vector<uint8_t> buffer;
    if (!spare_.empty()) {
        buffer = std::move(spare_.back());
        spare_.pop_back();
    }
    return buffer;
}

void FfmpegVideoDecoder::deliverFrame(int64_t timeMs, std::vector<uint8_t>&& pixels) {
    std::lock_guard lock(mutex_);
    frames_.push_back(VideoFrame{timeMs, std::move(pixels)});
    changed_.notify_all();
}

void FfmpegVideoDecoder::deliverAudio(const int16_t* samples, size_t frames) {
    std::lock_guard lock(mutex_);
    audio_.insert(audio_.end(), samples, samples + frames * 2);
    changed_.notify_all();
}

void FfmpegVideoDecoder::run() {
    Stream& s = *stream_;
    const size_t frameBytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;

    auto convertPicture = [&](AVFrame* picture) {
        // A stream whose pictures change size mid-way is cut to the size it opened with: such
        // pictures are dropped rather than written past the frame buffer.
        if (picture->width != width_ || picture->height != height_) {
            return;
        }
        // The cached context is reused while the picture's pixel format stays the same.
        s.scaler = sws_getCachedContext(
            s.scaler, width_, height_, static_cast<AVPixelFormat>(picture->format), width_, height_,
            AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!s.scaler) {
            return;
        }
        std::vector<uint8_t> pixels = takeBuffer();
        pixels.resize(frameBytes);
        // Written from the last row up: the frame's rows run bottom first.
        uint8_t* planes[4] = {pixels.data() + (frameBytes - static_cast<size_t>(width_) * 4),
                              nullptr, nullptr, nullptr};
        // The negative stride steps upwards through the frame from the last row.
        int strides[4] = {-width_ * 4, 0, 0, 0};
        sws_scale(s.scaler, picture->data, picture->linesize, 0, height_, planes, strides);
        int64_t timeMs = s.nextVideoMs;
        if (picture->best_effort_timestamp != AV_NOPTS_VALUE) {
            timeMs =
                s.toMs(picture->best_effort_timestamp, s.format->streams[s.videoIndex]->time_base);
        }
        // Times before the stream start are held at 0. The next untimed picture follows one frame
        // duration after this one.
        timeMs = std::max<int64_t>(timeMs, 0);
        s.nextVideoMs = timeMs + frameDurationMs_;
        deliverFrame(timeMs, std::move(pixels));
    };

    auto convertSound = [&](AVFrame* block) {
        // A block whose channels, sample format or rate differ from those the resampler was
        // made for (a damaged or spliced stream) gets a resampler of its own: the old one would
        // read planes the block does not have.
        if (s.resampler &&
            (block->format != s.resampledFormat || block->sample_rate != s.resampledRate ||
             av_channel_layout_compare(&block->ch_layout, &s.resampledLayout) != 0)) {
            swr_free(&s.resampler);
        }
        if (!s.resampler) {
            if (block->sample_rate <= 0 || block->ch_layout.nb_channels <= 0) {
                return;
            }
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&s.resampler, &stereo, AV_SAMPLE_FMT_S16, kAudioRate,
                                    &block->ch_layout, static_cast<AVSampleFormat>(block->format),
                                    block->sample_rate, 0, nullptr) < 0 ||
                swr_init(s.resampler) < 0 ||
                av_channel_layout_copy(&s.resampledLayout, &block->ch_layout) < 0) {
                swr_free(&s.resampler);
                return;
            }
            s.resampledFormat = block->format;
            s.resampledRate = block->sample_rate;
        }
        if (!s.audioStarted) {
            s.audioStarted = true;
            // Sound that starts after the picture is preceded by silence (at most 5 seconds),
            // so that both keep their places.
            if (block->best_effort_timestamp != AV_NOPTS_VALUE) {
                const int64_t lead = s.toMs(block->best_effort_timestamp,
                                            s.format->streams[s.audioIndex]->time_base);
                // Example: a lead of 200 ms gives 200 * kAudioRate / 1000 frames of zeros.
                const size_t silence =
                    static_cast<size_t>(std::clamp<int64_t>(lead, 0, 5000)) * kAudioRate / 1000;
                s.samples.assign(silence * 2, 0);
                deliverAudio(s.samples.data(), silence);
            }
        }
        // This is an upper bound that includes samples the resampler still holds, so the converted
        // block fits in samples.
        const int capacity = swr_get_out_samples(s.resampler, block->nb_samples);
        if (capacity <= 0) {
            return;
        }
        s.samples.resize(static_cast<size_t>(capacity) * 2);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(s.samples.data())};
        const int got =
            swr_convert(s.resampler, out, capacity,
                        const_cast<const uint8_t**>(block->extended_data), block->nb_samples);
        if (got > 0) {
            deliverAudio(s.samples.data(), static_cast<size_t>(got));
        }
    };

    // Receives every frame the codec has ready. s.picture serves both kinds of frame and is
    // unreferenced after each one.
    auto drain = [&](AVCodecContext* codec, bool isVideo) {
        while (avcodec_receive_frame(codec, s.picture) == 0) {
            if (isVideo) {
                convertPicture(s.picture);
            } else {
                convertSound(s.picture);
            }
            av_frame_unref(s.picture);
        }
    };

    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // blocked_ is set and announced under the lock before the wait. A reader waiting for
            // more then learns that nothing will come until it takes something.
            blocked_ = !mayDecode();
            if (blocked_) {
                changed_.notify_all();
            }
            changed_.wait(lock, [this] { return stopping_ || mayDecode(); });
            blocked_ = false;
            if (stopping_) {
                return;
            }
        }
        // Reading and decoding happen outside the lock, so takers are not held up meanwhile.
        const int read = av_read_frame(s.format, s.packet);
        if (read < 0) {
            // The end of the file (or a read error, which ends the movie the same way): what
            // the decoders still hold comes out, then nothing more.
            avcodec_send_packet(s.video, nullptr);
            drain(s.video, true);
            if (s.audio) {
                avcodec_send_packet(s.audio, nullptr);
                drain(s.audio, false);
            }
            std::lock_guard lock(mutex_);
            endOfStream_ = true;
            changed_.notify_all();
            break;
        }
        // A packet the decoder refuses is dropped without a retry.
        if (s.packet->stream_index == s.videoIndex) {
            if (avcodec_send_packet(s.video, s.packet) == 0) {
                drain(s.video, true);
            }
        } else if (s.packet->stream_index == s.audioIndex && s.audio) {
            if (avcodec_send_packet(s.audio, s.packet) == 0) {
                drain(s.audio, false);
            }
        }
        av_packet_unref(s.packet);
    }
}

// Takes the latest frame due by timeMs and passes over older ones; each frame passed over gives
// its pixels to spare_. Example: with frames at 0, 40 and 80 queued and timeMs 50, frame ends as
// 40 and 80 stays queued. With wait, it waits only while the queue is empty and the worker may
// still deliver.
bool FfmpegVideoDecoder::takeFrame(int64_t timeMs, bool wait, VideoFrame& frame) {
    std::unique_lock lock(mutex_);
    bool taken = false;
    for (;;) {
        // The first picture shows as the movie starts, even when the sound leads it by a few
        // milliseconds.
        while (!frames_.empty() && (frames_.front().timeMs <= timeMs || !firstTaken_)) {
            firstTaken_ = true;
            if (!frame.pixels.empty()) {
                spare_.push_back(std::move(frame.pixels));
            }
            frame = std::move(frames_.front());
            frames_.pop_front();
            taken = true;
            // The decoder may go on now; counting it as blocked any longer would end a wait
            // early, depending on how soon its thread wakes.
            blocked_ = blocked_ && !mayDecode();
            changed_.notify_all();
        }
        // Before open there is no stream, so the call never waits.
        if (!wait || !frames_.empty() || endOfStream_ || blocked_ || !stream_) {
            break;
        }
        changed_.wait(lock);
    }
    // A few buffers are kept for the next frames; the rest go.
    while (spare_.size() > kQueuedFrames) {
        spare_.pop_back();
    }
    return taken;
}

// frames counts stereo frames, so out holds frames * 2 values. With wait, it returns fewer than
// asked only at the end of the stream, while the worker is blocked, or before open.
size_t FfmpegVideoDecoder::readAudio(int16_t* out, size_t frames, bool wait) {
    std::unique_lock lock(mutex_);
    if (wait) {
        changed_.wait(lock, [&] {
            return audio_.size() / 2 >= frames || endOfStream_ || blocked_ || !stream_;
        });
    }
    const size_t count = std::min(frames, audio_.size() / 2);
    std::copy_n(audio_.begin(), count * 2, out);
    audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(count * 2));
    if (count > 0) {
        blocked_ = blocked_ && !mayDecode();
        changed_.notify_all();
    }
    return count;
}

bool FfmpegVideoDecoder::endOfStream() const {
    std::lock_guard lock(mutex_);
    return endOfStream_ || !stream_;
}

bool FfmpegVideoDecoder::drained() const {
    std::lock_guard lock(mutex_);
    // audio_.size() < 2 means less than one stereo frame is left.
    return (endOfStream_ || !stream_) && frames_.empty() && audio_.size() < 2;
}

void FfmpegVideoDecoder::stopThread() {
    {
        // stopping_ is set under the lock and announced, which wakes a worker that is waiting. A
        // worker busy decoding sees the flag at its next check. With no thread started, the call
        // only sets the flag.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace kagami
