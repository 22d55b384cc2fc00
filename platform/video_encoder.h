#pragma once
// Writing and reading back video files through libavformat / libavcodec / libswscale. Frames
// come in as the program's off-screen bitmaps hold them: bottom-up rows of B, G, R bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct video_encoder_state;

struct video_encoder {
    std::unique_ptr<video_encoder_state> state;

    video_encoder();
    ~video_encoder();  // abandons an unfinished file (see abandon_video)
    video_encoder(const video_encoder&) = delete;
    video_encoder& operator=(const video_encoder&) = delete;
};

// libavcodec encoder names we know how to drive: "mjpeg", "rawvideo" (BGR), "ffv1", "libx264".
bool video_encoder_available(const std::string& encoder_name);

// Creates the file and its container ("avi"). False with the reason in error.
bool open_video_file(video_encoder& encoder, const std::string& path, const std::string& container,
                     std::string& error);

// Adds the one video stream: width x height at fps frames per second, every frame a key frame
// where the codec allows it.
bool add_video_stream(video_encoder& encoder, const std::string& encoder_name, int width,
                      int height, int fps, std::string& error);

// Writes the container header; frames may follow.
bool begin_video(video_encoder& encoder, std::string& error);

// Encodes one frame of width x height bottom-up B, G, R rows, stride bytes apart, at frame
// number pts (which must grow from frame to frame).
bool encode_video_frame(video_encoder& encoder, const std::uint8_t* bits, std::int64_t stride,
                        std::int64_t pts, std::string& error);

// Drains the encoder, writes the trailer and closes the file.
bool finish_video(video_encoder& encoder, std::string& error);

// Closes the file without a trailer and frees everything (the caller may remove the file).
void abandon_video(video_encoder& encoder);

struct video_file_info {
    int width = 0;
    int height = 0;
    std::int64_t frames = 0;  // packets of the video stream, counted
    double frames_per_second = 0;
    std::string codec;
};

// The first video stream of a file, for tests and checks. False when it cannot be read.
bool probe_video_file(const std::string& path, video_file_info& info);

// Decodes frame index of the file to top-down R, G, B rows (width * 3 bytes each).
bool decode_video_frame_rgb(const std::string& path, int index, int& width, int& height,
                            std::vector<std::uint8_t>& rgb);
