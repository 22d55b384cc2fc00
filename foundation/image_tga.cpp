// Truevision TGA: uncompressed (type 2) and run-length (type 10) true-colour images.
#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/image_file_internal.h"
#include "foundation/image_files.h"
#include "foundation/record_bytes.h"

namespace {

// Bits of the descriptor, the last header byte. With neither set the file starts at the
// bottom-left corner, as image_buffer does.
constexpr std::uint8_t tga_right_to_left = 0x10;
constexpr std::uint8_t tga_top_to_bottom = 0x20;

// A short read is an exception, which ends the step that read_tga hands to run_image_step. A count
// of zero returns without touching the stream.
void read_exact(std::FILE* stream, void* out, std::size_t n) {
    if (n != 0 && std::fread(out, 1, n, stream) != n) throw img_err{"error in TGA load"};
}

void write_exact(std::FILE* stream, const void* data, std::size_t n) {
    if (n != 0 && std::fwrite(data, 1, n, stream) != n) throw img_err{"error in TGA save"};
}

// Reads rather than seeks, so a file that ends inside the skipped part fails here. 1300 bytes go
// as 512, 512 and 276; zero skips nothing.
void skip_bytes(std::FILE* stream, std::int64_t n) {
    std::uint8_t scratch[512];
    while (n > 0) {
        const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(n, sizeof scratch));
        read_exact(stream, scratch, chunk);
        n -= static_cast<std::int64_t>(chunk);
    }
}

// Rows were decoded in file order from the bottom-left corner; the descriptor says where the
// file really started.
void apply_origin(image_buffer& image, std::uint8_t descriptor) {
    const std::size_t row = static_cast<std::size_t>(image.width) * 3;
    std::uint8_t* p = image.pixels.data();
    // Swaps rows in pairs from the outside in, and an odd middle row stays: with 5 rows, 0 and 4,
    // then 1 and 3.
    if (descriptor & tga_top_to_bottom) {
        std::vector<std::uint8_t> tmp(row);
        for (std::int32_t top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
            std::uint8_t* a = p + static_cast<std::size_t>(top) * row;
            std::uint8_t* b = p + static_cast<std::size_t>(bottom) * row;
            std::memcpy(tmp.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, tmp.data(), row);
        }
    }
    // Whole 3-byte pixels change places, so R, G, B keep their order within each pixel.
    if (descriptor & tga_right_to_left) {
        for (std::int32_t y = 0; y < image.height; ++y) {
            std::uint8_t* r = p + static_cast<std::size_t>(y) * row;
            for (std::int32_t l = 0, h = image.width - 1; l < h; ++l, --h)
                std::swap_ranges(r + 3 * l, r + 3 * l + 3, r + 3 * h);
        }
    }
}

void read_tga_pixels(std::FILE* stream, image_buffer& image) {
    std::uint8_t header[18];
    if (std::fread(header, 1, sizeof header, stream) != sizeof header)
        throw img_err{"Can't read the TGA header"};
    const std::uint8_t id_length = header[0];
    const std::uint8_t map_type = header[1];
    const std::uint8_t image_type = header[2];
    const std::uint16_t map_length = get_le_u16(header + 5);
    const std::uint8_t map_entry_bits = header[7];
    const std::int32_t width = get_le_u16(header + 12);
    const std::int32_t height = get_le_u16(header + 14);
    const std::uint8_t depth = header[16];
    const std::uint8_t descriptor = header[17];
    if ((image_type != 2 && image_type != 10) || map_type > 1 ||
        (depth != 16 && depth != 24 && depth != 32))
        throw img_err{"This TGA is not a true-colour image"};
    if (width == 0 || height == 0) throw img_err{"This TGA has no pixels"};

    // The pixels hold their colours directly, so a colour map is just stepped over. Entry bits
    // round up to whole bytes: 256 entries of 15 bits take 256 * 2 = 512 bytes.
    const std::int64_t map_bytes = map_type == 0 ? 0 : map_length * ((map_entry_bits + 7) / 8);
    skip_bytes(stream, id_length + map_bytes);

    const int bpp = depth / 8;
    const std::int64_t count = std::int64_t{width} * height;
    // Refuse a header that claims more pixels than the file can hold before allocating.
    const std::int64_t left = stream_bytes_left(stream);
    // A run-length packet covers at most 128 pixels and takes at least 1 + bpp bytes. 1000 pixels
    // at 24 bits need 8 packets, so no fewer than 32 bytes. A negative value in left skips the
    // test.
    const std::int64_t least = image_type == 2 ? count * bpp : (count + 127) / 128 * (1 + bpp);
    if (left >= 0 && left < least) throw img_err{"error in TGA load"};
    if (!alloc_image(image, width, height, 3)) throw img_err{"This TGA is too large"};

    std::uint8_t* out = image.pixels.data();
    if (image_type == 2) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * bpp);
        for (std::int32_t y = 0; y < height; ++y) {
            read_exact(stream, row.data(), row.size());
            for (std::int32_t x = 0; x < width; ++x, out += 3)
                tga_pixel_to_rgb(row.data() + static_cast<std::size_t>(x) * bpp, bpp, out);
        }
    } else {
        std::int64_t filled = 0;
        std::uint8_t value[4];
        // Packets are counted against the whole image, not a row, so one may run on over the end
        // of a row.
        while (filled < count) {
            std::uint8_t packet = 0;
            read_exact(stream, &packet, 1);
            // The low 7 bits hold the length less one: 0x85 means 6 pixels and 0xFF means 128.
            const std::int64_t run =
                std::min<std::int64_t>((packet & 0x7F) + 1, count - filled);  // never past the end
            // With the high bit set, one stored pixel is repeated for the whole run; otherwise the
            // run's pixels follow one by one.
            if (packet & 0x80) {
                read_exact(stream, value, static_cast<std::size_t>(bpp));
                std::uint8_t rgb[3];
                tga_pixel_to_rgb(value, bpp, rgb);
                for (std::int64_t i = 0; i < run; ++i, out += 3) std::memcpy(out, rgb, 3);
            } else {
                for (std::int64_t i = 0; i < run; ++i, out += 3) {
                    read_exact(stream, value, static_cast<std::size_t>(bpp));
                    tga_pixel_to_rgb(value, bpp, out);
                }
            }
            filled += run;
        }
    }
    apply_origin(image, descriptor);
}

void write_tga_pixels(const image_buffer& image, std::FILE* stream) {
    if (!image_is_consistent(image)) throw img_err{"The image's pixels do not match its size"};
    // The header's size fields are 16 bits wide, and the casts below would silently cut a larger
    // value.
    if (image.width > 65535 || image.height > 65535)
        throw img_err{"TGA cannot describe an image this large"};
    // The bytes left at zero say no id, no colour map and a bottom-left origin, so rows go out in
    // the buffer's own order without a flip.
    std::uint8_t header[18] = {};
    header[2] = 2;
    put_le_u16(header + 12, static_cast<std::uint16_t>(image.width));
    put_le_u16(header + 14, static_cast<std::uint16_t>(image.height));
    header[16] = 24;
    write_exact(stream, header, sizeof header);
    const int c = image.channels;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 3);
    const std::uint8_t* in = image.pixels.data();
    for (std::int32_t y = 0; y < image.height;
         ++y, in += static_cast<std::ptrdiff_t>(image.width) * c) {
        pixels_to_bgr_row(in, c, image.width, row.data());
        write_exact(stream, row.data(), row.size());
    }
}

}  // namespace

// The source and rgb must not overlap: with 3 or 4 bytes, rgb[0] is written before source[0] is
// read. A fourth byte, the alpha, is ignored.
void tga_pixel_to_rgb(const std::uint8_t* source, int bytes_per_pixel, std::uint8_t rgb[3]) {
    if (bytes_per_pixel == 2) {
        const unsigned word = get_le_u16(source);
        // Each 5-bit value moves to the top of its byte, so 31 becomes 248, not 255. The word
        // 0x7C00 gives 248, 0, 0; the top bit of the word is ignored.
        rgb[0] = static_cast<std::uint8_t>(((word >> 10) & 31) << 3);
        rgb[1] = static_cast<std::uint8_t>(((word >> 5) & 31) << 3);
        rgb[2] = static_cast<std::uint8_t>((word & 31) << 3);
    } else {
        rgb[0] = source[2];
        rgb[1] = source[1];
        rgb[2] = source[0];
    }
}

bool read_tga(std::FILE* stream, image_buffer& image) {
    if (run_image_step([&] { read_tga_pixels(stream, image); })) return true;
    // The step can fail after the image is allocated and partly filled, so the buffer is dropped.
    release_image(image);
    return false;
}

bool write_tga(const image_buffer& image, std::FILE* stream) {
    return run_image_step([&] { write_tga_pixels(image, stream); });
}
