#pragma once
// Shared by the image readers and writers only.
#include <cstdint>
#include <cstdio>

#include "foundation/image_buffer.h"

void set_image_file_error(const char* message);

// Bytes left from the current position of a seekable stream, or -1 when it cannot tell.
std::int64_t stream_bytes_left(std::FILE* stream);

// Runs one read or write of an image file whose steps throw img_err: the message becomes the
// image-file error, success clears it.
template <typename Step>
bool run_image_step(Step step) {
    try {
        step();
        set_image_file_error("");
        return true;
    } catch (const img_err& e) {
        set_image_file_error(e.message);
        return false;
    }
}

// One row of width pixels of channels bytes each as B, G, R. Grey (with or without alpha) gives
// equal B, G and R; a fourth channel is dropped.
inline void pixels_to_bgr_row(const std::uint8_t* in, int channels, std::int32_t width,
                              std::uint8_t* out) {
    for (std::int32_t x = 0; x < width; ++x, in += channels, out += 3) {
        out[0] = channels >= 3 ? in[2] : in[0];
        out[1] = channels >= 3 ? in[1] : in[0];
        out[2] = in[0];
    }
}
