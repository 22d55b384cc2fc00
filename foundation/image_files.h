#pragma once
// Image files: TGA and BMP read and written here, PNG through libpng, JPEG through libjpeg.
// Files store rows top-down or bottom-up; every reader and writer converts to and from the
// bottom-up rows of image_buffer. Every operation reports failure by returning false, and a
// failed read leaves the image released.
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/image_buffer.h"

// Chooses the reader by the extension, case-blind: ".bmp", ".jpg", ".png", ".tga". Any other
// extension gives false without opening the file.
bool load_image_file(const std::string& path, image_buffer& image);

bool load_tga(const std::string& path, image_buffer& image);
bool load_png(const std::string& path, image_buffer& image);
bool load_jpeg(const std::string& path, image_buffer& image);
bool load_bmp(const std::string& path, image_buffer& image);

// PNG compression levels: 9 for the single files the program saves; image sequences may ask
// for a faster level (see bench/image_bench.cpp for the cost).
inline constexpr int png_best_compression = 9;

// False when the image has no pixels or the file cannot be created. A failed write removes
// the partial file.
bool save_tga(const image_buffer& image, const std::string& path);
bool save_jpeg(const image_buffer& image, const std::string& path);
bool save_png(const image_buffer& image, const std::string& path,
              int compression_level = png_best_compression);
bool save_bmp(const image_buffer& image, const std::string& path);

// Readers of an open binary stream (TGA and BMP: 3 channels; PNG 1 to 4; JPEG 1 or 3).
bool read_tga(std::FILE* stream, image_buffer& image);
bool read_png(std::FILE* stream, image_buffer& image);
bool read_jpeg(std::FILE* stream, image_buffer& image);
bool read_bmp(std::FILE* stream, image_buffer& image);

// Writers. TGA and BMP write 24-bit pixels and JPEG grey or RGB: grey images are expanded (or
// kept grey in JPEG) and alpha is dropped. PNG keeps 1 to 4 channels. An image whose pixels do
// not match its size is refused.
bool write_tga(const image_buffer& image, std::FILE* stream);
bool write_jpeg(const image_buffer& image, std::FILE* stream);
bool write_png(const image_buffer& image, std::FILE* stream,
               int compression_level = png_best_compression);
bool write_bmp(const image_buffer& image, std::FILE* stream);

// The message of the last failed read or write on this thread ("" after a success).
const char* image_file_error();

// One TGA pixel (2 bytes: little-endian 1-5-5-5; 3 or 4 bytes: B, G, R[, A]) as R, G, B.
void tga_pixel_to_rgb(const std::uint8_t* source, int bytes_per_pixel, std::uint8_t rgb[3]);
