/*
 * Takes one movie through a fixed order of steps: open the file, create the stream, choose the
 * compressor, set the format, write frames, then close or cancel. Flags in the writer record how
 * far it has come, and a step called too early returns false without setting an error text.
 * Failures reported by the encoder or by the size and format checks leave their text in
 * last_error.
 */
#include "foundation/avi_writer.h"

#include <cctype>
#include <cstdio>

#include "platform/video_encoder.h"

// Its destructor closes the movie at normal program exit, so one left open with frames in it is
// still finished.
avi_writer movie_writer;

namespace {

constexpr int avi_frames_per_second = 30;

// The names the encoder library knows, which differ from the names users type: raw_bgr is rawvideo
// here and raw in avi_codec_name.
const char* encoder_name(avi_codec codec) {
    switch (codec) {
        case avi_codec::mjpeg: return "mjpeg";
        case avi_codec::raw_bgr: return "rawvideo";
        case avi_codec::ffv1: return "ffv1";
        case avi_codec::h264: return "libx264";
    }
    return "mjpeg";
}

// The order matters: the first one present is used when the preferred codec is missing.
constexpr avi_codec all_codecs[] = {avi_codec::mjpeg, avi_codec::raw_bgr, avi_codec::ffv1,
                                    avi_codec::h264};

// Leaves last_error, file_name and preferred_codec alone, so a failure can still be reported and
// the next movie keeps its settings.
void clear_state(avi_writer& w) {
    w.encoder.reset();
    w.path.clear();
    w.stream_made = w.compressor_chosen = w.format_set = false;
    w.width = w.height = 0;
    w.frame_size = 0;
    w.frames_written = 0;
}

}  // namespace

avi_writer::avi_writer() = default;
avi_writer::~avi_writer() { close_avi(*this); }

const char* avi_codec_name(avi_codec codec) {
    switch (codec) {
        case avi_codec::mjpeg: return "mjpeg";
        case avi_codec::raw_bgr: return "raw";
        case avi_codec::ffv1: return "ffv1";
        case avi_codec::h264: return "h264";
    }
    return "mjpeg";
}

bool parse_avi_codec(std::string_view name, avi_codec& codec) {
    std::string lower(name);
    // tolower is undefined for negative values, which a plain char outside ASCII can hold, hence
    // the cast. When no name matches, the caller's codec stays unchanged.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (avi_codec c : all_codecs) {
        if (lower == avi_codec_name(c)) {
            codec = c;
            return true;
        }
    }
    return false;
}

std::vector<avi_codec> available_avi_codecs() {
    std::vector<avi_codec> present;
    for (avi_codec c : all_codecs)
        if (video_encoder_available(encoder_name(c))) present.push_back(c);
    return present;
}

bool open_avi(avi_writer& w) {
    // A movie still open is finished, or deleted if empty, before its encoder is replaced.
    close_avi(w);
    w.encoder = std::make_unique<video_encoder>();
    if (!open_video_file(*w.encoder, w.file_name, "avi", w.last_error)) {
        clear_state(w);
        return false;
    }
    // A copy, so changing file_name later cannot redirect the deletion in close_avi or cancel_avi.
    // It is set only after a successful open, so a failed open deletes nothing.
    w.path = w.file_name;
    return true;
}

bool create_avi_stream(int width, int height, avi_writer& w) {
    if (!w.encoder || !w.encoder->state || w.format_set) return false;
    if (width <= 0 || height <= 0 || width > max_image_side || height > max_image_side) {
        w.last_error = "bad frame size";
        return false;
    }
    w.width = width;
    w.height = height;
    w.bit_count = 24;
    w.bytes_per_pixel = 3;
    // DIB rows are padded to a multiple of four bytes: 5 pixels take 16 bytes, not 15, and 3 such
    // rows 48.
    w.frame_size = dib_stride(24, width) * height;
    w.stream_made = true;
    return true;
}

bool choose_avi_compressor(avi_writer& w) {
    if (!w.encoder || !w.encoder->state || !w.stream_made || w.compressor_chosen) return false;
    std::vector<avi_codec> present = available_avi_codecs();
    if (present.empty()) {
        w.last_error = "no video encoder is present";
        return false;
    }
    avi_codec chosen = present.front();
    // The preferred codec wins if present.
    for (avi_codec c : present)
        if (c == w.preferred_codec) chosen = c;
    if (!add_video_stream(*w.encoder, encoder_name(chosen), w.width, w.height,
                          avi_frames_per_second, w.last_error))
        return false;
    // Records the codec really in use, which may differ from the preferred one.
    w.codec = chosen;
    w.compressor_chosen = true;
    return true;
}

bool set_avi_format(const bitmap_info_header& header, avi_writer& w) {
    if (!w.encoder || !w.encoder->state || !w.compressor_chosen || w.format_set) return false;
    // The stream's height is positive, so a top-down bitmap, whose header has a negative height,
    // is refused too. Compression 0 is plain RGB.
    if (header.width != w.width || header.height != w.height || header.bit_count != 24 ||
        header.compression != 0) {
        w.last_error = "the frames' format does not match the stream";
        return false;
    }
    if (!begin_video(*w.encoder, w.last_error)) return false;
    w.format_set = true;
    return true;
}

bool write_avi_frame(const std::uint8_t* bits, std::int64_t byte_count, std::int64_t frame_number,
                     avi_writer& w) {
    if (!w.encoder || !w.encoder->state || !w.format_set || !bits) return false;
    // The stream's size was fixed when it was made; any other buffer would be over- or
    // under-read.
    if (byte_count != w.frame_size) {
        w.last_error = "the frame is not the stream's size";
        return false;
    }
    if (!encode_video_frame(*w.encoder, bits, dib_stride(24, w.width), frame_number, w.last_error))
        return false;
    // Counts only frames the encoder accepted; close_avi uses it to decide whether the file is
    // kept.
    ++w.frames_written;
    return true;
}

bool write_avi_frame(const dib_surface& surface, std::int64_t frame_number, avi_writer& w) {
    // The byte count alone cannot tell shapes apart: 4 x 2 and 8 x 1 pixels both take 24 bytes.
    if (surface.header.width != w.width || surface.header.height != w.height ||
        surface.header.bit_count != 24) {
        w.last_error = "the frame is not the stream's size";
        return false;
    }
    return write_avi_frame(surface.bits.data(), static_cast<std::int64_t>(surface.bits.size()),
                           frame_number, w);
}

void close_avi(avi_writer& w) {
    if (!w.encoder) return;
    const bool empty = w.frames_written == 0;
    if (w.encoder->state) {
        if (empty)
            abandon_video(*w.encoder);
        else
            finish_video(*w.encoder, w.last_error);
    }
    // A movie without frames plays as nothing and only confuses; do not leave it behind.
    if (empty && !w.path.empty()) std::remove(w.path.c_str());
    // Drops the encoder, so a second close, such as the destructor's after an explicit one,
    // returns at once.
    clear_state(w);
}

// Unlike closing, this deletes the file even when frames have been written.
void cancel_avi(avi_writer& w) {
    if (!w.encoder) return;
    if (w.encoder->state) abandon_video(*w.encoder);
    if (!w.path.empty()) std::remove(w.path.c_str());
    clear_state(w);
}
