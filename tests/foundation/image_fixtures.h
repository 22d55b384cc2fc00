#pragma once
// Small image files built byte by byte or with libpng/libjpeg directly, for the reader tests
// and the fuzzers' seed corpus. Each function returns the whole file.
#include <png.h>
#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fixtures {

using bytes = std::string;

inline void put_le16(bytes& b, unsigned v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put_le32(bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// An 18-byte TGA header.
inline bytes tga_header(int image_type, int width, int height, int depth, int descriptor,
                        int id_length = 0) {
    bytes b;
    b.push_back(static_cast<char>(id_length));
    b.push_back(0);  // no colour map
    b.push_back(static_cast<char>(image_type));
    put_le16(b, 0);
    put_le16(b, 0);
    b.push_back(0);
    put_le16(b, 0);
    put_le16(b, 0);
    put_le16(b, static_cast<unsigned>(width));
    put_le16(b, static_cast<unsigned>(height));
    b.push_back(static_cast<char>(depth));
    b.push_back(static_cast<char>(descriptor));
    b.append(static_cast<std::size_t>(id_length), 'i');
    return b;
}

// 2 x 2, run-length: one run of 3 red pixels then a raw packet with one blue pixel.
inline bytes rle_tga() {
    bytes b = tga_header(10, 2, 2, 24, 0);
    b.push_back(static_cast<char>(0x80 | 2));
    b += bytes("\x00\x00\xff", 3);
    b.push_back(0);
    b += bytes("\xff\x00\x00", 3);
    return b;
}

// A BMP with the given bit count, width and (signed) height; pixel (x, y) in file order is
// B = x * 40, G = y * 40, R = 200.
inline bytes bmp_file(int bits, int width, int height) {
    const int rows = height < 0 ? -height : height;
    const int stride = (bits * width + 31) / 32 * 4;
    bytes b = "BM";
    put_le32(b, static_cast<std::uint32_t>(54 + stride * rows));
    put_le32(b, 0);
    put_le32(b, 54);
    put_le32(b, 40);
    put_le32(b, static_cast<std::uint32_t>(width));
    put_le32(b, static_cast<std::uint32_t>(height));
    put_le16(b, 1);
    put_le16(b, static_cast<unsigned>(bits));
    for (int i = 0; i < 6; ++i) put_le32(b, 0);
    for (int y = 0; y < rows; ++y) {
        bytes row;
        for (int x = 0; x < width; ++x) {
            row.push_back(static_cast<char>(x * 40));
            row.push_back(static_cast<char>(y * 40));
            row.push_back(static_cast<char>(200));
            if (bits == 32) row.push_back(static_cast<char>(0x7F));
        }
        row.resize(static_cast<std::size_t>(stride), 0);
        b += row;
    }
    return b;
}

inline void png_append(png_structp png, png_bytep data, png_size_t n) {
    static_cast<bytes*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

// A PNG written straight through libpng. rows are top-down, each already packed for bit_depth.
inline bytes png_file(int width, int height, int bit_depth, int colour_type,
                      const std::vector<std::vector<std::uint8_t>>& rows,
                      const std::vector<png_color>& palette = {},
                      const std::vector<std::uint8_t>& trns_alpha = {},
                      const png_color_16* trns_colour = nullptr, bool interlaced = false) {
    bytes out;
    std::vector<png_bytep> pointers;  // before setjmp: a jump back must not skip a destructor
    for (const auto& r : rows) pointers.push_back(const_cast<png_bytep>(r.data()));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, png_append, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 bit_depth, colour_type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!trns_alpha.empty() || trns_colour) {
        png_set_tRNS(png, info, trns_alpha.empty() ? nullptr : trns_alpha.data(),
                     static_cast<int>(trns_alpha.size()), trns_colour);
    }
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// 3 x 2 palette image, entries red / green / blue, alpha 255 / 128 / 0 through tRNS.
inline bytes palette_png_with_transparency() {
    return png_file(3, 2, 8, PNG_COLOR_TYPE_PALETTE, {{0, 1, 2}, {2, 1, 0}},
                    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {255, 128, 0});
}

// 2 x 2 16-bit grey: 0x1234, 0xABCD on the top row, 0xFFFF, 0x0000 on the bottom.
inline bytes grey16_png() {
    return png_file(2, 2, 16, PNG_COLOR_TYPE_GRAY,
                    {{0x12, 0x34, 0xAB, 0xCD}, {0xFF, 0xFF, 0x00, 0x00}});
}

// 8 x 1 1-bit grey, alternating black and white, white marked transparent.
inline bytes grey1_png_with_transparency() {
    static const png_color_16 white{0, 0, 0, 0, 1};
    return png_file(8, 1, 1, PNG_COLOR_TYPE_GRAY, {{0x55}}, {}, {}, &white);
}

// A CMYK JPEG (what print tools write).
inline bytes cmyk_jpeg(int width = 8, int height = 8) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4, 0x40);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    bytes out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

inline bool write_file(const std::string& path, const bytes& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

inline bytes read_file(const std::string& path) {
    bytes out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

}  // namespace fixtures
