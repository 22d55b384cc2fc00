// Windows bitmaps: uncompressed 24- and 32-bit.
#include <climits>
#include <cstring>
#include <vector>

#include "foundation/image_file_internal.h"
#include "foundation/image_files.h"
#include "foundation/record_bytes.h"

namespace {

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 gives 4
// words, so 16 bytes.
std::int64_t bmp_stride(std::int64_t bits, std::int64_t width) {
    return (bits * width + 31) / 32 * 4;
}

// Checks the headers before pixel memory is taken, then reads row by row into a 3-channel image.
// Failures throw img_err, which read_bmp turns into false and a released image.
void read_bmp_pixels(std::FILE* stream, image_buffer& image) {
    std::uint8_t file_header[14];
    if (std::fread(file_header, 1, sizeof file_header, stream) != sizeof file_header)
        throw img_err{"Can't open BITMAPFILEHEADER"};
    if (file_header[0] != 'B' || file_header[1] != 'M')
        throw img_err{"This file is not a BMP file"};
    const std::uint32_t offset = get_le_u32(file_header + 10);

    std::uint8_t info[40];
    if (std::fread(info, 1, sizeof info, stream) != sizeof info)
        throw img_err{"Can't open BITMAPINFOHEADER"};
    const std::uint32_t info_size = get_le_u32(info);
    const auto width = static_cast<std::int32_t>(get_le_u32(info + 4));
    const auto raw_height = static_cast<std::int32_t>(get_le_u32(info + 8));
    const std::uint16_t bit_count = get_le_u16(info + 14);
    const std::uint32_t compression = get_le_u32(info + 16);
    // Older 12-byte headers would be read as garbage by the fields above.
    if (info_size < 40) throw img_err{"This BMP header is not supported"};
    if (compression != 0) throw img_err{"This BMP is not RGB format"};
    if (bit_count != 24 && bit_count != 32) throw img_err{"This BMP is not 24- or 32-bit"};
    // INT_MIN has no positive counterpart in 32 bits, so it must be refused before the height is
    // negated.
    if (width <= 0 || raw_height == 0 || raw_height == INT_MIN)
        throw img_err{"This BMP has no pixels"};
    // A negative height means the rows are stored top-down.
    const bool top_down = raw_height < 0;
    const std::int32_t height = top_down ? -raw_height : raw_height;

    // The pixels start where the file header says, which need not be right after the 54 header
    // bytes read so far.
    if (std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0)
        throw img_err{"Failed to jump to the start point of the pixel data"};
    // Size first: the sums below are only safe for sides the image could hold.
    if (image_byte_count(width, height, 3) < 0) throw img_err{"This BMP is too large"};
    const std::int64_t stride = bmp_stride(bit_count, width);
    const int bpp = bit_count / 8;
    // A file too short for its claimed size fails here, before memory is taken for it. A 5 x 2
    // image of 24 bits needs 16 + 15 = 31 bytes, as the last row's padding is not demanded. With
    // -1 the length is unknown and a short file is left for fread to find.
    const std::int64_t left = stream_bytes_left(stream);
    if (left >= 0 && left < stride * (height - 1) + std::int64_t{width} * bpp)
        throw img_err{"error in BMP load"};
    if (!alloc_image(image, width, height, 3)) throw img_err{"This BMP is too large"};

    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride));
    const std::size_t out_row = static_cast<std::size_t>(width) * 3;
    for (std::int32_t y = 0; y < height; ++y) {
        // The last row may come without its padding.
        const std::size_t want =
            y + 1 < height ? row.size() : static_cast<std::size_t>(width) * bpp;
        if (std::fread(row.data(), 1, want, stream) != want) throw img_err{"error in BMP load"};
        // Image rows run bottom-up, so with height 3 the first row of a top-down file lands in row
        // 2.
        const std::int32_t dest = top_down ? height - 1 - y : y;
        std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(dest) * out_row;
        const std::uint8_t* in = row.data();
        for (std::int32_t x = 0; x < width; ++x, in += bpp, out += 3) {
            // The file holds B, G, R; a 32-bit pixel's fourth byte is skipped because in moves on
            // by bpp.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
}

// Writes 24 bits per pixel whatever the channel count, so alpha is not kept.
void write_bmp_pixels(const image_buffer& image, std::FILE* stream) {
    if (!image_is_consistent(image)) throw img_err{"The image's pixels do not match its size"};
    const std::int64_t stride = bmp_stride(24, image.width);
    // The headers take 14 + 40 = 54 bytes; a 5 x 2 image adds two rows of 16, 86 in total. The
    // header's size field has 32 bits, hence the limit below.
    const std::int64_t file_size = 54 + stride * image.height;
    if (file_size > UINT32_MAX) throw img_err{"BMP cannot hold an image this large"};

    std::uint8_t file_header[14] = {'B', 'M'};
    put_le_u32(file_header + 2, static_cast<std::uint32_t>(file_size));
    put_le_u32(file_header + 10, 54);
    if (std::fwrite(file_header, 1, sizeof file_header, stream) != sizeof file_header)
        throw img_err{"Can't write BITMAPFILEHEADER"};
    std::uint8_t info[40] = {};
    put_le_u32(info, 40);
    put_le_u32(info + 4, static_cast<std::uint32_t>(image.width));
    // A positive height declares bottom-up rows, the order the image already has, so the loop
    // below writes them unreversed.
    put_le_u32(info + 8, static_cast<std::uint32_t>(image.height));
    put_le_u16(info + 12, 1);
    put_le_u16(info + 14, 24);
    if (std::fwrite(info, 1, sizeof info, stream) != sizeof info)
        throw img_err{"Can't write BITMAPINFOHEADER"};

    const int c = image.channels;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
    const std::uint8_t* in = image.pixels.data();
    for (std::int32_t y = 0; y < image.height;
         ++y, in += static_cast<std::ptrdiff_t>(image.width) * c) {
        // Only the first width * 3 bytes are overwritten; the padding keeps the zeros the row was
        // created with.
        pixels_to_bgr_row(in, c, image.width, row.data());
        if (std::fwrite(row.data(), 1, row.size(), stream) != row.size())
            throw img_err{"error in BMP save"};
    }
}

}  // namespace

// The reader can fail midway with the image already sized; releasing it keeps half-read pixels
// from the caller.
bool read_bmp(std::FILE* stream, image_buffer& image) {
    if (run_image_step([&] { read_bmp_pixels(stream, image); })) return true;
    release_image(image);
    return false;
}

bool write_bmp(const image_buffer& image, std::FILE* stream) {
    return run_image_step([&] { write_bmp_pixels(image, stream); });
}
