/*
 * Turns raw pictures and 16-bit stereo sound into a WebM or MP4 through FFmpeg, with one worker
 * thread doing the encoding. The constructor opens both encoders and the file on the caller's
 * thread, then starts the worker. From then on the caller only copies its data into jobs on a
 * queue, and the worker takes them in order, converts them, encodes them and writes the packets. A
 * failure in the worker is kept as text and thrown on the caller's thread by a later call. A
 * complete file needs finish(), since destruction alone writes no trailer.
 */
#include "video/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvex {

namespace {

std::string av_text(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Only negative codes are failures by FFmpeg's convention; zero and positive results, such as a
// count of samples, pass.
void check(int code, const char* what) {
    if (code < 0) throw VideoError(std::string(what) + ": " + av_text(code));
}

struct Names {
    const char* format;
    const char* video;
    const char* audio;
};
Names names_of(Container c) {
    if (c == Container::webm) return {"webm", EncoderSettings::vp9, EncoderSettings::opus};
    return {"mp4", EncoderSettings::h264, EncoderSettings::aac};
}

// The encoder's own sample format nearest to the mixer's 16-bit samples.
AVSampleFormat sample_format_for(const AVCodec* codec) {
    const AVSampleFormat* f = codec->sample_fmts;
    // A codec that lists no formats gets the mixer's own.
    if (!f) return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* p = f; *p != AV_SAMPLE_FMT_NONE; ++p)
        if (*p == AV_SAMPLE_FMT_S16) return *p;
    // With no interleaved 16-bit format on offer, the first one listed is taken and the resampler
    // converts to it; FFmpeg's AAC encoder, for one, wants planar float.
    return f[0];
}

}  // namespace

std::optional<Container> container_for(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "runs/v1.2/clip" has no extension, while
    // "runs/v1.2/clip.MP4" gives mp4.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
    std::string ext(path.substr(dot + 1));
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (ext == "webm") return Container::webm;
    if (ext == "mp4") return Container::mp4;
    return std::nullopt;
}

// Looks up both encoders by name and joins the absent ones, so an FFmpeg without either MP4
// encoder is reported as "libx264 and aac".
std::string missing_encoders(Container c) {
    const Names n = names_of(c);
    std::string missing;
    for (const char* name : {n.video, n.audio})
        if (!avcodec_find_encoder_by_name(name)) missing += std::string(missing.empty() ? "" : " and ") + name;
    if (missing.empty()) return {};
    if (c == Container::mp4) return "this FFmpeg has no " + missing + " encoder for .mp4: write a .webm instead";
    return "this FFmpeg has no " + missing + " encoder for .webm";
}

// Owns every FFmpeg object of one video. Pointers start null so that the destructor can clean up
// after a constructor that threw halfway. The mutex guards the jobs, the count of waiting
// pictures, the spare buffers, the error and the finished flag; the encoding state above them
// needs no lock, because the caller leaves it alone once the worker runs.
struct VideoFile::Encoder {
    // ---- set up on the caller's thread, then used by the worker alone
    AVFormatContext* fmt = nullptr;
    AVCodecContext* vctx = nullptr;
    AVCodecContext* actx = nullptr;
    AVStream* vst = nullptr;
    AVStream* ast = nullptr;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* vframe = nullptr;
    AVFrame* aframe = nullptr;
    AVPacket* packet = nullptr;
    int width = 0, height = 0;
    // Samples per channel handed to the sound encoder at a time; 1024 stands when the encoder sets
    // no fixed size.
    int audio_frame_size = 1024;
    // Whether the encoder accepts a last sound frame shorter than the others; if not, it is filled
    // up with silence.
    bool small_last_frame = false;
    // The next timestamps, counted in pictures and in samples: at 30 fps, picture 90 is shown at 3
    // seconds.
    std::int64_t vpts = 0, apts = 0;
    bool header_written = false;
    bool file_open = false;

    // ---- the queue between the two threads
    struct Job {
        // finish writes the end of the file but leaves the thread running; only stop ends it.
        enum class Kind : std::uint8_t { picture, sound, finish, stop } kind;
        std::vector<std::uint8_t> pixels;
        int pitch = 0;
        std::vector<std::int16_t> sound;
    };
    // Bounds the memory when drawing outruns encoding: a 1280x720 picture takes 3,686,400 bytes,
    // so six take about 22 MB.
    static constexpr std::size_t most_pictures_waiting = 6;
    std::mutex mutex;
    // Shared by three waits: for room in the queue, for a job, and for the end. Each wait tests
    // its own condition again after waking.
    std::condition_variable changed;
    std::deque<Job> jobs;
    // Pictures still in the queue; the one being encoded no longer counts.
    std::size_t pictures_waiting = 0;
    std::vector<std::vector<std::uint8_t>> spare;  // picture buffers to use again
    std::string error;                             // the worker's first failure
    bool finished = false;                         // the worker has written the end
    std::thread worker;

    ~Encoder() {
        // The worker has to be gone before anything it uses is freed. The stop job goes behind
        // those already queued, so waiting pictures are still encoded first unless an error has
        // been recorded.
        if (worker.joinable()) {
            push(Job{Job::Kind::stop, {}, 0, {}});
            worker.join();
        }
        // avformat_free_context does not close the file, so a run that never reached the end of
        // end_file() closes it here.
        if (file_open) avio_closep(&fmt->pb);
        av_packet_free(&packet);
        av_frame_free(&vframe);
        av_frame_free(&aframe);
        if (fifo) av_audio_fifo_free(fifo);
        swr_free(&swr);
        sws_freeContext(sws);
        avcodec_free_context(&vctx);
        avcodec_free_context(&actx);
        avformat_free_context(fmt);
    }

    void push(Job job) {
        std::unique_lock lock(mutex);
        if (job.kind == Job::Kind::picture) {
            // Only pictures wait for room; sound, finish and stop go straight in. A recorded error
            // also ends the wait, and the picture is then queued just to be dropped by the worker.
            changed.wait(lock, [this] { return pictures_waiting < most_pictures_waiting || !error.empty(); });
            ++pictures_waiting;
        }
        jobs.push_back(std::move(job));
        changed.notify_all();
    }
    // The error is never cleared, so once the worker has failed every later call that checks it
    // throws too.
    void throw_if_failed() {
        std::lock_guard lock(mutex);
        if (!error.empty()) throw VideoError(error);
    }

    void open_video(Container c, int fps) {
        const AVCodec* codec = avcodec_find_encoder_by_name(names_of(c).video);
        if (!codec) throw VideoError(missing_encoders(c));
        vst = avformat_new_stream(fmt, nullptr);
        vctx = avcodec_alloc_context3(codec);
        if (!vst || !vctx) throw VideoError("out of memory");
        vctx->width = width;
        vctx->height = height;
        // One tick per picture, which lets the timestamp simply count up by one.
        vctx->time_base = AVRational{1, fps};
        vctx->framerate = AVRational{fps, 1};
        vctx->pix_fmt = AV_PIX_FMT_YUV420P;
        // In pictures: 30 fps times 5 seconds gives a key frame at least every 150.
        vctx->gop_size = fps * EncoderSettings::key_seconds;
        // hardware_concurrency() may return 0 when the number is unknown.
        vctx->thread_count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        // The pictures are high definition: BT.709, the range a player expects.
        vctx->colorspace = AVCOL_SPC_BT709;
        vctx->color_primaries = AVCOL_PRI_BT709;
        vctx->color_trc = AVCOL_TRC_BT709;
        vctx->color_range = AVCOL_RANGE_MPEG;
        if (c == Container::webm) {
            vctx->bit_rate = 0;  // with a CRF: constant quality
            av_opt_set(vctx->priv_data, "deadline", EncoderSettings::vp9_deadline, 0);
            av_opt_set_int(vctx->priv_data, "cpu-used", EncoderSettings::vp9_cpu_used, 0);
            av_opt_set_int(vctx->priv_data, "row-mt", EncoderSettings::vp9_row_mt, 0);
            av_opt_set_int(vctx->priv_data, "tile-columns", EncoderSettings::vp9_tile_columns, 0);
            av_opt_set_int(vctx->priv_data, "crf", EncoderSettings::vp9_crf, 0);
            // No look-ahead: the encoder does not hold pictures back to plan for later ones.
            av_opt_set_int(vctx->priv_data, "lag-in-frames", 0, 0);
        } else {
            av_opt_set(vctx->priv_data, "preset", EncoderSettings::h264_preset, 0);
            av_opt_set_int(vctx->priv_data, "crf", EncoderSettings::h264_crf, 0);
        }
        // Containers such as MP4 keep the codec's headers in the file's own header instead of in
        // the stream. The flag has to be set before the encoder is opened.
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) vctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(vctx, codec, nullptr), "cannot open the video encoder");
        // Copied after opening, because opening fills in the codec headers that the container
        // needs.
        check(avcodec_parameters_from_context(vst->codecpar, vctx), "video stream");
        vst->time_base = vctx->time_base;
        vst->avg_frame_rate = vctx->framerate;

        vframe = av_frame_alloc();
        if (!vframe) throw VideoError("out of memory");
        vframe->format = vctx->pix_fmt;
        vframe->width = width;
        vframe->height = height;
        check(av_frame_get_buffer(vframe, 0), "picture buffer");
        // The conversion to the video's colours takes slices of the picture on several threads.
        sws = sws_alloc_context();
        if (!sws) throw VideoError("out of memory");
        // Set through options because the thread count can't be passed to the shorter
        // sws_getContext call.
        av_opt_set_int(sws, "srcw", width, 0);
        av_opt_set_int(sws, "srch", height, 0);
        av_opt_set_int(sws, "src_format", AV_PIX_FMT_BGR0, 0);
        av_opt_set_int(sws, "dstw", width, 0);
        av_opt_set_int(sws, "dsth", height, 0);
        av_opt_set_int(sws, "dst_format", AV_PIX_FMT_YUV420P, 0);
        av_opt_set_int(sws, "sws_flags", SWS_BILINEAR, 0);
        av_opt_set_int(sws, "threads", vctx->thread_count, 0);
        if (sws_init_context(sws, nullptr, nullptr) < 0) throw VideoError("cannot convert the pictures");
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // The canvas's pixels use the full range; the video the limited one.
        sws_setColorspaceDetails(sws, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }

    void open_audio(Container c) {
        const AVCodec* codec = avcodec_find_encoder_by_name(names_of(c).audio);
        if (!codec) throw VideoError(missing_encoders(c));
        ast = avformat_new_stream(fmt, nullptr);
        actx = avcodec_alloc_context3(codec);
        if (!ast || !actx) throw VideoError("out of memory");
        actx->sample_fmt = sample_format_for(codec);
        // Opus does not run at 44.1 kHz, so for WebM each 44,100 mixer frames become 48,000; AAC
        // keeps the mixer's rate.
        actx->sample_rate = c == Container::webm ? EncoderSettings::opus_rate : sound_rate;
        actx->bit_rate = c == Container::webm ? EncoderSettings::opus_bit_rate : EncoderSettings::aac_bit_rate;
        av_channel_layout_default(&actx->ch_layout, 2);
        actx->time_base = AVRational{1, actx->sample_rate};
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) actx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(actx, codec, nullptr), "cannot open the sound encoder");
        check(avcodec_parameters_from_context(ast->codecpar, actx), "sound stream");
        ast->time_base = actx->time_base;
        if (actx->frame_size > 0 && !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
            audio_frame_size = actx->frame_size;
        small_last_frame = (codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;

        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, 2);
        check(swr_alloc_set_opts2(&swr, &actx->ch_layout, actx->sample_fmt, actx->sample_rate, &stereo,
                                  AV_SAMPLE_FMT_S16, sound_rate, 0, nullptr),
              "sound conversion");
        check(swr_init(swr), "sound conversion");
        // The size is only a start, as the fifo grows when more is written to it.
        fifo = av_audio_fifo_alloc(actx->sample_fmt, actx->ch_layout.nb_channels, 4 * audio_frame_size);
        aframe = av_frame_alloc();
        if (!fifo || !aframe) throw VideoError("out of memory");
    }

    // Hands `frame` (null: the end) to `ctx` and writes every packet it gives back.
    void send(AVCodecContext* ctx, AVStream* stream, const AVFrame* frame) {
        check(avcodec_send_frame(ctx, frame), "encoding");
        // One frame may yield no packet or several. EAGAIN means the encoder wants more input, and
        // EOF that it is drained after the null frame.
        for (;;) {
            const int got = avcodec_receive_packet(ctx, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            check(got, "encoding");
            packet->stream_index = stream->index;
            // The muxer may have replaced the stream's time base when the header was written. WebM
            // counts milliseconds, so at 30 fps timestamp 1 becomes 33.
            av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
            // This call takes over the packet's data and leaves it blank, which is why the same
            // packet can be used again without an unref.
            check(av_interleaved_write_frame(fmt, packet), "cannot write the video");
        }
    }

    void encode_picture(const Job& job) {
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame a new one in that case, so that picture isn't overwritten.
        check(av_frame_make_writable(vframe), "picture buffer");
        const std::uint8_t* src[1] = {job.pixels.data()};
        const int stride[1] = {job.pitch};
        sws_scale(sws, src, stride, 0, height, vframe->data, vframe->linesize);
        vframe->pts = vpts++;
        send(vctx, vst, vframe);
    }

    // Whole frames of the encoder's size from the fifo; with `last`, the rest too.
    void encode_sound(bool last) {
        while (av_audio_fifo_size(fifo) >= audio_frame_size || (last && av_audio_fifo_size(fifo) > 0)) {
            const int have = std::min(av_audio_fifo_size(fifo), audio_frame_size);
            // Each round takes a fresh buffer, since the encoder may keep the last one. The unref
            // also resets the fields, so they are all set again.
            av_frame_unref(aframe);
            // With 300 samples left and a frame size of 1024, this is a frame of 300, or one of
            // 1024 whose last 724 are silence.
            aframe->nb_samples = small_last_frame ? have : audio_frame_size;
            aframe->format = actx->sample_fmt;
            aframe->sample_rate = actx->sample_rate;
            check(av_channel_layout_copy(&aframe->ch_layout, &actx->ch_layout), "sound frame");
            check(av_frame_get_buffer(aframe, 0), "sound frame");
            if (have < aframe->nb_samples)
                av_samples_set_silence(aframe->data, 0, aframe->nb_samples, actx->ch_layout.nb_channels,
                                       actx->sample_fmt);
            if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(aframe->data), have) != have)
                throw VideoError("sound buffer");
            aframe->pts = apts;
            apts += aframe->nb_samples;
            send(actx, ast, aframe);
        }
    }

    // `frames` stereo frames at the mixer's rate (none: what the resampler still holds).
    void resample(const std::int16_t* in, int frames) {
        // An upper bound that includes what the resampler holds from earlier calls; the real
        // number comes from swr_convert.
        const int room = swr_get_out_samples(swr, frames);
        if (room <= 0) return;
        uint8_t** out = nullptr;
        int linesize = 0;
        check(av_samples_alloc_array_and_samples(&out, &linesize, actx->ch_layout.nb_channels, room,
                                                 actx->sample_fmt, 0),
              "sound buffer");
        const std::uint8_t* src[1] = {reinterpret_cast<const std::uint8_t*>(in)};
        // A null input tells the resampler to give up its remaining samples.
        const int made = swr_convert(swr, out, room, in ? src : nullptr, frames);
        int wrote = made;
        if (made > 0) wrote = av_audio_fifo_write(fifo, reinterpret_cast<void**>(out), made);
        // The samples and the array of channel pointers are separate allocations. Both are freed
        // before the results are checked, so a throw leaks neither.
        av_freep(&out[0]);
        av_freep(&out);
        check(made, "sound conversion");
        if (wrote < made) throw VideoError("sound buffer");
    }

    // Drains the stages in the order the data passes them: resampler, fifo, both encoders, then
    // the trailer. The trailer has to come after the last packet.
    void end_file() {
        resample(nullptr, 0);
        encode_sound(true);
        send(actx, ast, nullptr);
        send(vctx, vst, nullptr);
        check(av_write_trailer(fmt), "cannot write the video");
        const int closed = avio_closep(&fmt->pb);
        // Cleared before the check, because avio_closep has let go of the file even when it
        // reports an error, and the destructor must not close it again.
        file_open = false;
        check(closed, "cannot write the video");
    }

    // The worker's loop: takes one job at a time under the lock and encodes it without the lock,
    // so the caller can queue more meanwhile.
    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
                if (job.kind == Job::Kind::picture) --pictures_waiting;
                changed.notify_all();
                if (!error.empty() && job.kind != Job::Kind::stop) {
                    // Set after the notify but under the same lock, so finish() can't test the
                    // flag before it is true.
                    if (job.kind == Job::Kind::finish) finished = true;
                    continue;  // after a failure the rest is let go
                }
            }
            try {
                switch (job.kind) {
                    case Job::Kind::picture: encode_picture(job); break;
                    case Job::Kind::sound:
                        // Two values make one stereo frame: 2,940 values are 1,470 frames, the
                        // sound of one picture at 30 fps.
                        resample(job.sound.data(), static_cast<int>(job.sound.size() / 2));
                        encode_sound(false);
                        break;
                    case Job::Kind::finish: end_file(); break;
                    case Job::Kind::stop: return;
                }
            } catch (const VideoError& e) {
                std::lock_guard lock(mutex);
                if (error.empty()) error = e.what();
            }
            std::lock_guard lock(mutex);
            // The buffer goes back for add_picture() to fill again, which saves an allocation per
            // picture.
            if (job.kind == Job::Kind::picture) spare.push_back(std::move(job.pixels));
            if (job.kind == Job::Kind::finish) {
                // Set even when end_file() threw; otherwise finish() would wait forever instead of
                // reporting the error.
                finished = true;
                changed.notify_all();
            }
        }
    }
};

// The file is opened only after both encoders are, so a missing encoder leaves whatever is at the
// path untouched. If a step throws, the Encoder is already owned and its destructor frees what
// exists so far.
VideoFile::VideoFile(const std::string& path, Container container, int width, int height, int fps)
    : e_(std::make_unique<Encoder>()) {
    // The encoders' own reports of every run are kept off the player's terminal.
    av_log_set_level(AV_LOG_ERROR);
    Encoder& e = *e_;
    e.width = width;
    e.height = height;
    check(avformat_alloc_output_context2(&e.fmt, nullptr, names_of(container).format, path.c_str()),
          "cannot make the video");
    e.packet = av_packet_alloc();
    if (!e.packet) throw VideoError("out of memory");
    e.open_video(container, fps);
    e.open_audio(container);
    check(avio_open(&e.fmt->pb, path.c_str(), AVIO_FLAG_WRITE), ("cannot write " + path).c_str());
    e.file_open = true;
    AVDictionary* options = nullptr;
    // An MP4 that a browser starts to play before it has all of it.
    if (container == Container::mp4) av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(e.fmt, &options);
    // avformat_write_header leaves the options it didn't use in the dictionary, so it is freed
    // before the result can throw.
    av_dict_free(&options);
    check(header, "cannot write the video");
    e.header_written = true;
    // Started last: the worker uses everything set up above without a lock.
    e.worker = std::thread([&e] { e.work(); });
}

// Defined here because Encoder is incomplete in the header, and unique_ptr needs the whole type to
// delete it.
VideoFile::~VideoFile() = default;

// Reads pitch times height bytes from the source, padding of the last row included. The lock is
// held only to take a spare buffer, not during the copy, and the call blocks while six pictures
// wait.
void VideoFile::add_picture(const std::uint8_t* bgrx, int pitch) {
    e_->throw_if_failed();
    std::vector<std::uint8_t> pixels;
    {
        std::lock_guard lock(e_->mutex);
        if (!e_->spare.empty()) {
            pixels = std::move(e_->spare.back());
            e_->spare.pop_back();
        }
    }
    const std::size_t bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(e_->height);
    // Changes nothing for a reused buffer when the pitch stays the same.
    pixels.resize(bytes);
    std::memcpy(pixels.data(), bgrx, bytes);
    e_->push(Encoder::Job{Encoder::Job::Kind::picture, std::move(pixels), pitch, {}});
}

void VideoFile::add_sound(const std::int16_t* stereo, std::size_t frames) {
    e_->throw_if_failed();
    // Two samples per frame, so the copy spans 2 * frames values.
    e_->push(Encoder::Job{Encoder::Job::Kind::sound, {}, 0, std::vector<std::int16_t>(stereo, stereo + 2 * frames)});
}

// Blocks until the worker has handled everything queued before it and the end of the file, then
// throws whatever failed on the way. The file is complete only if this returns normally.
void VideoFile::finish() {
    e_->push(Encoder::Job{Encoder::Job::Kind::finish, {}, 0, {}});
    {
        std::unique_lock lock(e_->mutex);
        e_->changed.wait(lock, [this] { return e_->finished; });
    }
    e_->throw_if_failed();
}

}  // namespace quorvex
