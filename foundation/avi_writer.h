#pragma once
// The program's one AVI output, for camera-path movies: 30 frames per second, every frame a key
// frame where the codec allows. The compressor is one of the encoders present, chosen by the
// [MakeMovie] setting the configuration copies in (MJPEG when it names none that is present).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dib_surface.h"

struct video_encoder;

enum class avi_codec { mjpeg, raw_bgr, ffv1, h264 };

// "mjpeg", "raw", "ffv1", "h264": the names the ini file uses.
const char* avi_codec_name(avi_codec codec);
// Case-blind; false for an unknown name.
bool parse_avi_codec(std::string_view name, avi_codec& codec);
// The codecs whose encoders this machine has, MJPEG first.
std::vector<avi_codec> available_avi_codecs();

struct avi_writer {
    // Copied in by the configuration.
    std::string file_name = "movie.avi";
    avi_codec preferred_codec = avi_codec::mjpeg;

    // The open movie.
    std::unique_ptr<video_encoder> encoder;
    std::string path;  // the file being written
    bool stream_made = false;
    bool compressor_chosen = false;
    bool format_set = false;
    avi_codec codec = avi_codec::mjpeg;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bit_count = 24;
    std::int32_t bytes_per_pixel = 3;
    std::int64_t frame_size = 0;  // height x stride
    std::int64_t frames_written = 0;
    std::string last_error;

    avi_writer();
    ~avi_writer();
    avi_writer(const avi_writer&) = delete;
    avi_writer& operator=(const avi_writer&) = delete;
};

extern avi_writer movie_writer;

// Creates file_name for writing. False (nothing open) when it cannot be created.
bool open_avi(avi_writer& writer = movie_writer);

// Fixes the frame size (the drawing area's size) for the stream. False without a file.
bool create_avi_stream(int width, int height, avi_writer& writer = movie_writer);

// Picks the compressor: preferred_codec when present, else the first present one.
bool choose_avi_compressor(avi_writer& writer = movie_writer);

// The frames' bitmap header must describe 24-bit frames of the stream's size; then the file's
// header is written. False without a file or compressor, or for another size.
bool set_avi_format(const bitmap_info_header& header, avi_writer& writer = movie_writer);

// Writes one frame of bottom-up B, G, R rows as frame number frame_number. The bytes must be
// exactly the stream's frame size; a surface must have the stream's width and height.
bool write_avi_frame(const std::uint8_t* bits, std::int64_t byte_count, std::int64_t frame_number,
                     avi_writer& writer = movie_writer);
bool write_avi_frame(const dib_surface& surface, std::int64_t frame_number,
                     avi_writer& writer = movie_writer);

// Finishes and closes the movie. A movie that never received a frame is removed rather than
// left behind as an empty file. Also runs at exit.
void close_avi(avi_writer& writer = movie_writer);

// Stops writing and removes the file.
void cancel_avi(avi_writer& writer = movie_writer);
