/*
 * Writes BGR pictures into a video file through libav, and reads files back to count or decode
 * their frames. The libav functions are looked up at run time and called through one shared table
 * that is filled on first use. Writing has a fixed order: open_video_file, add_video_stream,
 * begin_video, encode_video_frame for each picture, then finish_video, or abandon_video to give
 * up. One state object carries the libav objects between these calls and releases them when it is
 * dropped.
 */
#include "platform/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <mutex>
#include <string>

#include "platform/shared_library.h"

namespace {

// The four libraries, opened on first use. Each X(name) is a function of the library.
#define CELVAN_LIBAVUTIL(X)   \
    X(av_frame_alloc)         \
    X(av_frame_free)          \
    X(av_frame_get_buffer)    \
    X(av_frame_make_writable) \
    X(av_log_set_level)       \
    X(av_opt_set)             \
    X(av_strerror)
#define CELVAN_LIBAVCODEC(X)             \
    X(av_packet_alloc)                   \
    X(av_packet_free)                    \
    X(av_packet_rescale_ts)              \
    X(av_packet_unref)                   \
    X(avcodec_alloc_context3)            \
    X(avcodec_find_best_pix_fmt_of_list) \
    X(avcodec_find_encoder_by_name)      \
    X(avcodec_free_context)              \
    X(avcodec_get_name)                  \
    X(avcodec_open2)                     \
    X(avcodec_parameters_from_context)   \
    X(avcodec_parameters_to_context)     \
    X(avcodec_receive_frame)             \
    X(avcodec_receive_packet)            \
    X(avcodec_send_frame)                \
    X(avcodec_send_packet)
#define CELVAN_LIBAVFORMAT(X)         \
    X(av_find_best_stream)            \
    X(av_interleaved_write_frame)     \
    X(av_read_frame)                  \
    X(av_write_trailer)               \
    X(avformat_alloc_output_context2) \
    X(avformat_close_input)           \
    X(avformat_find_stream_info)      \
    X(avformat_free_context)          \
    X(avformat_new_stream)            \
    X(avformat_open_input)            \
    X(avformat_write_header)          \
    X(avio_closep)                    \
    X(avio_open)
#define CELVAN_LIBSWSCALE(X) \
    X(sws_freeContext)       \
    X(sws_getContext)        \
    X(sws_scale)

// Holds a pointer for each listed function, typed from its declaration in the libav headers.
// decltype does not evaluate its operand, so this does not make the program link against the
// libraries. A function called through lav must be in one of the four lists.
struct libav_functions {
#define CELVAN_POINTER(name) decltype(&::name) name = nullptr;
    CELVAN_LIBAVUTIL(CELVAN_POINTER)
    CELVAN_LIBAVCODEC(CELVAN_POINTER)
    CELVAN_LIBAVFORMAT(CELVAN_POINTER)
    CELVAN_LIBSWSCALE(CELVAN_POINTER)
#undef CELVAN_POINTER
};

// Written only inside libav_failure. The pointers are null before that, and again when loading
// fails, so calls through lav are allowed only after open_libav has returned true.
libav_functions lav;

struct libav_libraries {
    shared_library util, codec, format, scale;
    std::string error;  // empty once every function is bound
};

// Opens the libraries of the versions the program was built with, once; the reason when not.
const std::string& libav_failure() {
    static libav_libraries libraries;
    static std::once_flag once;
    std::call_once(once, [] {
        libav_libraries& l = libraries;
        // The major version of the build's headers goes into the name, for instance
        // libavutil.so.58 for 58, because the code below uses fields of libav structures directly
        // and their layout can change between major versions.
        const auto soname = [](const char* name, int major) {
            return "lib" + std::string(name) + ".so." + std::to_string(major);
        };
        bool ok = open_shared_library(l.util, soname("avutil", LIBAVUTIL_VERSION_MAJOR)) &&
                  open_shared_library(l.codec, soname("avcodec", LIBAVCODEC_VERSION_MAJOR)) &&
                  open_shared_library(l.format, soname("avformat", LIBAVFORMAT_VERSION_MAJOR)) &&
                  open_shared_library(l.scale, soname("swscale", LIBSWSCALE_VERSION_MAJOR));
// Once ok is false, && skips the remaining lookups, so the error of the first missing function is
// the one kept.
#define CELVAN_BIND_UTIL(name) ok = ok && bind_library_function(l.util, #name, lav.name);
#define CELVAN_BIND_CODEC(name) ok = ok && bind_library_function(l.codec, #name, lav.name);
#define CELVAN_BIND_FORMAT(name) ok = ok && bind_library_function(l.format, #name, lav.name);
#define CELVAN_BIND_SCALE(name) ok = ok && bind_library_function(l.scale, #name, lav.name);
        CELVAN_LIBAVUTIL(CELVAN_BIND_UTIL)
        CELVAN_LIBAVCODEC(CELVAN_BIND_CODEC)
        CELVAN_LIBAVFORMAT(CELVAN_BIND_FORMAT)
        CELVAN_LIBSWSCALE(CELVAN_BIND_SCALE)
#undef CELVAN_BIND_UTIL
#undef CELVAN_BIND_CODEC
#undef CELVAN_BIND_FORMAT
#undef CELVAN_BIND_SCALE
        if (!ok) {
            for (const shared_library* lib : {&l.util, &l.codec, &l.format, &l.scale})
                if (!lib->error.empty())
                    l.error = "the video libraries are not usable: " + lib->error;
            if (l.error.empty()) l.error = "the video libraries are not usable";
            // Some pointers may already be set; clearing them all leaves no half-filled table.
            lav = libav_functions{};
            return;
        }
        lav.av_log_set_level(AV_LOG_ERROR);  // quiet but for errors
    });
    return libraries.error;
}

// True once the libraries are open.
bool open_libav() {
    return libav_failure().empty();
}

std::string av_error_text(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    lav.av_strerror(code, text, sizeof text);
    return text;
}

struct packet_deleter {
    void operator()(AVPacket* p) const { lav.av_packet_free(&p); }
};
struct frame_deleter {
    void operator()(AVFrame* f) const { lav.av_frame_free(&f); }
};
struct codec_deleter {
    void operator()(AVCodecContext* c) const { lav.avcodec_free_context(&c); }
};
struct input_deleter {
    void operator()(AVFormatContext* f) const { lav.avformat_close_input(&f); }
};

// The encoder's pixel format for BGR input: its own choice among what it lists, with the
// full-range JPEG formats first for MJPEG and 4:2:0 for H.264 where the size allows.
AVPixelFormat pick_pixel_format(const AVCodec* codec, int width, int height) {
    if (codec->id == AV_CODEC_ID_RAWVIDEO) return AV_PIX_FMT_BGR24;
    if (codec->id == AV_CODEC_ID_MJPEG) return AV_PIX_FMT_YUVJ420P;
    // 4:2:0 keeps one colour sample for each 2 by 2 block of pixels, so both sides must be even:
    // 640 x 480 gets YUV420P, 641 x 480 gets YUV444P.
    if (codec->id == AV_CODEC_ID_H264)
        return (width % 2 == 0 && height % 2 == 0) ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV444P;
    if (!codec->pix_fmts) return AV_PIX_FMT_NONE;
    return lav.avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGR24, 0, nullptr);
}

}  // namespace

// The destructor body runs before the members are destroyed, so the muxer goes first, then packet,
// frame and codec context, in reverse order of declaration. stream belongs to format and must not
// be freed on its own.
struct video_encoder_state {
    AVFormatContext* format = nullptr;
    std::unique_ptr<AVCodecContext, codec_deleter> codec;
    AVStream* stream = nullptr;
    std::unique_ptr<AVFrame, frame_deleter> frame;
    std::unique_ptr<AVPacket, packet_deleter> packet;
    SwsContext* scaler = nullptr;
    bool header_written = false;
    std::int64_t last_pts = -1;

    // Also the way out after a failed step, so it copes with parts not yet made. The file is
    // closed before the context that holds pb is freed; no trailer is written here.
    ~video_encoder_state() {
        lav.sws_freeContext(scaler);
        if (format) {
            if (format->pb) lav.avio_closep(&format->pb);
            lav.avformat_free_context(format);
        }
    }

    // Hands every packet the encoder has ready to the muxer.
    bool drain(std::string& error) {
        for (;;) {
            const int r = lav.avcodec_receive_packet(codec.get(), packet.get());
            // EAGAIN means the encoder wants another frame first, EOF that it has been flushed and
            // is empty; both end the loop normally.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) {
                error = "encoding failed: " + av_error_text(r);
                return false;
            }
            // The encoder counts in units of 1/fps, the muxer in the stream's time base, which
            // writing the header may have changed. At 25 frames a second and a stream base of
            // 1/12800, frame 3 becomes 3 * 512 = 1536.
            lav.av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, so it can be
            // used again without av_packet_unref.
            const int w = lav.av_interleaved_write_frame(format, packet.get());
            if (w < 0) {
                error = "writing the video failed: " + av_error_text(w);
                return false;
            }
        }
    }
};

video_encoder::video_encoder() = default;
video_encoder::~video_encoder() = default;

bool video_encoder_available(const std::string& encoder_name) {
    return open_libav() && lav.avcodec_find_encoder_by_name(encoder_name.c_str()) != nullptr;
}

// Builds the new state in a local pointer and hands it over only once the file is open, so a
// failure frees whatever was made. A video already open in encoder is dropped before that, even if
// the new one then fails.
bool open_video_file(video_encoder& encoder, const std::string& path, const std::string& container,
                     std::string& error) {
    if (!open_libav()) {
        error = libav_failure();
        return false;
    }
    abandon_video(encoder);
    auto state = std::make_unique<video_encoder_state>();
    int r = lav.avformat_alloc_output_context2(&state->format, nullptr, container.c_str(),
                                               path.c_str());
    if (r < 0 || !state->format) {
        error = "no " + container + " writer: " + av_error_text(r);
        return false;
    }
    r = lav.avio_open(&state->format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
        error = "cannot create " + path + ": " + av_error_text(r);
        return false;
    }
    encoder.state = std::move(state);
    return true;
}

bool add_video_stream(video_encoder& encoder, const std::string& encoder_name, int width,
                      int height, int fps, std::string& error) {
    video_encoder_state* s = encoder.state.get();
    if (!s || s->stream) {
        error = "no file open, or it already has its stream";
        return false;
    }
    if (width <= 0 || height <= 0 || fps <= 0) {
        error = "bad frame size or rate";
        return false;
    }
    const AVCodec* codec = lav.avcodec_find_encoder_by_name(encoder_name.c_str());
    if (!codec) {
        error = "encoder " + encoder_name + " is not present";
        return false;
    }
    const AVPixelFormat pixel_format = pick_pixel_format(codec, width, height);
    if (pixel_format == AV_PIX_FMT_NONE) {
        error = "encoder " + encoder_name + " takes no known pixel format";
        return false;
    }
    s->codec.reset(lav.avcodec_alloc_context3(codec));
    s->frame.reset(lav.av_frame_alloc());
    s->packet.reset(lav.av_packet_alloc());
    if (!s->codec || !s->frame || !s->packet) {
        error = "out of memory";
        return false;
    }
    AVCodecContext* c = s->codec.get();
    c->width = width;
    c->height = height;
    // One tick is one frame, so pts is a plain frame number: at fps 25, pts 50 falls at 2 s.
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->pix_fmt = pixel_format;
    c->gop_size = 1;  // every frame a key frame
    c->max_b_frames = 0;
    if (codec->id == AV_CODEC_ID_MJPEG) {
        c->color_range = AVCOL_RANGE_JPEG;
        // Asks for fixed quality instead of a target bit rate: the quantiser comes from
        // global_quality, here 3 in libav's lambda units. A lower value gives better pictures and
        // larger files.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 3;
    }
    if (codec->id == AV_CODEC_ID_H264) lav.av_opt_set(c->priv_data, "preset", "fast", 0);
    // Containers such as MP4 store the codec's setup data once in the file header instead of with
    // the key frames, and the encoder must be told before it is opened.
    if (s->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = lav.avcodec_open2(c, codec, nullptr);
    if (r < 0) {
        error = "cannot open encoder " + encoder_name + ": " + av_error_text(r);
        return false;
    }
    s->stream = lav.avformat_new_stream(s->format, nullptr);
    if (!s->stream) {
        error = "cannot add the video stream";
        return false;
    }
    s->stream->time_base = c->time_base;
    s->stream->avg_frame_rate = c->framerate;
    r = lav.avcodec_parameters_from_context(s->stream->codecpar, c);
    if (r < 0) {
        error = "cannot describe the stream: " + av_error_text(r);
        return false;
    }
    s->frame->format = pixel_format;
    s->frame->width = width;
    s->frame->height = height;
    // The buffer size follows from format, width and height, so these are set first; 0 lets libav
    // choose the alignment.
    r = lav.av_frame_get_buffer(s->frame.get(), 0);
    if (r < 0) {
        error = "cannot allocate a frame: " + av_error_text(r);
        return false;
    }
    s->scaler = lav.sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, pixel_format,
                                   SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!s->scaler) {
        error = "no colour conversion to the encoder's format";
        return false;
    }
    return true;
}

// Runs once for each file: header_written bars a second call, lets encode_video_frame accept
// pictures and tells finish_video to write a trailer.
bool begin_video(video_encoder& encoder, std::string& error) {
    video_encoder_state* s = encoder.state.get();
    if (!s || !s->stream || s->header_written) {
        error = "no stream to begin";
        return false;
    }
    const int r = lav.avformat_write_header(s->format, nullptr);
    if (r < 0) {
        error = "cannot write the file header: " + av_error_text(r);
        return false;
    }
    s->header_written = true;
    return true;
}

bool encode_video_frame(video_encoder& encoder, const std::uint8_t* bits, std::int64_t stride,
                        std::int64_t pts, std::string& error) {
    video_encoder_state* s = encoder.state.get();
    if (!s || !s->header_written || !bits) {
        error = "the video has not begun";
        return false;
    }
    if (pts <= s->last_pts) {
        error = "frame numbers must grow";
        return false;
    }
    const AVCodecContext* c = s->codec.get();
    // A row needs three bytes for each pixel, 1920 at width 640, and may have padding after them.
    // The upper limit keeps the cast to int below in range.
    if (stride < std::int64_t{c->width} * 3 || stride > INT32_MAX) {
        error = "frame rows are too short";
        return false;
    }
    // The encoder may still hold a reference to the previous picture's buffer; the frame then gets
    // a new one, so the conversion does not overwrite a picture still in use.
    int r = lav.av_frame_make_writable(s->frame.get());
    if (r < 0) {
        error = "frame not writable: " + av_error_text(r);
        return false;
    }
    // The encoder wants top-down rows: start at the last (top) row and step backwards.
    const std::uint8_t* top = bits + (c->height - 1) * stride;
    const std::uint8_t* planes[1] = {top};
    // For 640 x 480 with a stride of 1920, top is bits + 479 * 1920 = bits + 919680, and each row
    // lies 1920 bytes before the last, ending at bits.
    const int strides[1] = {-static_cast<int>(stride)};
    lav.sws_scale(s->scaler, planes, strides, 0, c->height, s->frame->data, s->frame->linesize);
    s->frame->pts = pts;
    s->frame->pict_type = AV_PICTURE_TYPE_I;
    r = lav.avcodec_send_frame(s->codec.get(), s->frame.get());
    if (r < 0) {
        error = "encoding failed: " + av_error_text(r);
        return false;
    }
    // Advanced as soon as the encoder has taken the frame, so this number is refused afterwards
    // even if drain fails.
    s->last_pts = pts;
    return s->drain(error);
}

bool finish_video(video_encoder& encoder, std::string& error) {
    video_encoder_state* s = encoder.state.get();
    if (!s) {
        error = "no video open";
        return false;
    }
    bool ok = true;
    // A trailer may only follow a header. The null frame tells the encoder that no more will come,
    // so drain collects the packets it held back. The trailer is tried even after drain fails, and
    // the first error is the one reported.
    if (s->header_written) {
        lav.avcodec_send_frame(s->codec.get(), nullptr);
        ok = s->drain(error);
        const int r = lav.av_write_trailer(s->format);
        if (r < 0 && ok) {
            error = "cannot finish the file: " + av_error_text(r);
            ok = false;
        }
    }
    // Closed here and not left to the destructor, because a failure to write out buffered bytes
    // must reach the caller. avio_closep sets pb to null, so the destructor does not close it
    // again.
    if (s->format->pb) {
        if (lav.avio_closep(&s->format->pb) < 0 && ok) {
            error = "cannot close the file";
            ok = false;
        }
    }
    encoder.state.reset();
    return ok;
}

void abandon_video(video_encoder& encoder) { encoder.state.reset(); }

// info is written only after a video stream has been found, so a false result leaves it unchanged.
// Frames are counted as packets, without decoding, by reading to the end; the time taken grows
// with the file.
bool probe_video_file(const std::string& path, video_file_info& info) {
    if (!open_libav()) return false;
    AVFormatContext* raw = nullptr;
    if (lav.avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return false;
    std::unique_ptr<AVFormatContext, input_deleter> input(raw);
    if (lav.avformat_find_stream_info(raw, nullptr) < 0) return false;
    const int index = lav.av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return false;
    const AVStream* stream = raw->streams[index];
    info.width = stream->codecpar->width;
    info.height = stream->codecpar->height;
    // A zero numerator means the average rate is unknown, and r_frame_rate stands in. 30000/1001
    // gives about 29.97.
    info.frames_per_second = av_q2d(stream->avg_frame_rate.num ? stream->avg_frame_rate
                                                               : stream->r_frame_rate);
    info.codec = lav.avcodec_get_name(stream->codecpar->codec_id);
    std::unique_ptr<AVPacket, packet_deleter> packet(lav.av_packet_alloc());
    info.frames = 0;
    while (lav.av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == index) ++info.frames;
        lav.av_packet_unref(packet.get());
    }
    return true;
}

// Decodes from the start without seeking, so later frames take longer. wanted counts from 0; a
// negative number or one past the end reads the whole file and returns false. rgb changes only on
// success, with rows packed without padding.
bool decode_video_frame_rgb(const std::string& path, int wanted, int& width, int& height,
                            std::vector<std::uint8_t>& rgb) {
    if (!open_libav()) return false;
    AVFormatContext* raw = nullptr;
    if (lav.avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return false;
    std::unique_ptr<AVFormatContext, input_deleter> input(raw);
    if (lav.avformat_find_stream_info(raw, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    const int index = lav.av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return false;
    std::unique_ptr<AVCodecContext, codec_deleter> context(lav.avcodec_alloc_context3(codec));
    if (!context ||
        lav.avcodec_parameters_to_context(context.get(), raw->streams[index]->codecpar) < 0 ||
        lav.avcodec_open2(context.get(), codec, nullptr) < 0)
        return false;
    std::unique_ptr<AVPacket, packet_deleter> packet(lav.av_packet_alloc());
    std::unique_ptr<AVFrame, frame_deleter> frame(lav.av_frame_alloc());
    int decoded = 0;
    bool flushing = false;
    while (true) {
        if (!flushing) {
            const int r = lav.av_read_frame(raw, packet.get());
            if (r < 0) {
                flushing = true;
                // The null packet makes the decoder give out the frames it still holds; the last
                // ones may appear only after it.
                lav.avcodec_send_packet(context.get(), nullptr);
            } else {
                if (packet->stream_index == index)
                    lav.avcodec_send_packet(context.get(), packet.get());
                lav.av_packet_unref(packet.get());
            }
        }
        while (lav.avcodec_receive_frame(context.get(), frame.get()) == 0) {
            // For wanted 2, the first two frames meet decoded at 0 and 1 and are passed over; the
            // third is converted.
            if (decoded++ != wanted) continue;
            width = frame->width;
            height = frame->height;
            SwsContext* to_rgb =
                lav.sws_getContext(width, height, static_cast<AVPixelFormat>(frame->format), width,
                                   height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
            if (!to_rgb) return false;
            rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
            std::uint8_t* planes[1] = {rgb.data()};
            const int strides[1] = {width * 3};
            lav.sws_scale(to_rgb, frame->data, frame->linesize, 0, height, planes, strides);
            lav.sws_freeContext(to_rgb);
            return true;
        }
        if (flushing) return false;
    }
}
