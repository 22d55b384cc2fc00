#pragma once
// The off-screen bitmap into which images are copied for painting and for the movie writer:
// bottom-up rows of B, G, R with each row padded to 4 bytes, described by a 40-byte bitmap
// header as a Windows DIB would be.
#include <cstdint>
#include <vector>

#include "foundation/image_buffer.h"

struct bitmap_info_header {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  // positive: bottom-up
    std::uint16_t planes = 1;
    std::uint16_t bit_count = 24;
    std::uint32_t compression = 0;
    std::uint32_t image_size = 0;
    std::int32_t x_pixels_per_metre = 0;
    std::int32_t y_pixels_per_metre = 0;
    std::uint32_t colours_used = 0;
    std::uint32_t colours_important = 0;
};

struct dib_surface {
    bitmap_info_header header;
    std::vector<std::uint8_t> bits;     // empty: no bitmap
    std::vector<std::uint8_t> palette;  // B, G, R, 0 per entry, for 1-, 4- and 8-bit surfaces
    std::int32_t stride = 0;
};

// Bytes per row: ((bit count x width + 31) div 32) x 4.
std::int64_t dib_stride(int bit_count, std::int64_t width);

// A surface of the given size (the main window's client size).
void make_dib_surface(dib_surface& surface, int width, int height);

// Keeps the bitmap when it already is 24-bit at this size; otherwise makes a new one.
void ensure_dib_size(dib_surface& surface, int width, int height);

// Makes the bitmap the header describes (bit counts 1, 4, 8, 16, 24, 32; 1-, 4- and 8-bit ones
// get a grey palette). Nothing for a width or height that is not positive; false (and no
// bitmap) when the size cannot be held.
bool create_dib_section(const bitmap_info_header& header, dib_surface& surface);

void release_dib_bitmap(dib_surface& surface);
void destroy_dib_surface(dib_surface& surface);

// Sizes the surface to the image and copies it: R, G, B (or grey for 1 and 2 channels) to
// B, G, R. Rows correspond one to one, both being bottom-up.
void copy_image_to_dib(const image_buffer& image, dib_surface& surface);
