/*
 * Checks the TGA, BMP, PNG and JPEG readers and writers with round trips, hand-made byte strings
 * and damaged files. Readers take a FILE pointer, so read_bytes can feed them from memory, while
 * writers and the choice by extension go through real files in a temporary directory. Both sides
 * meet in image_buffer, whose rows run from the bottom up, and a refused read has to leave that
 * buffer empty. The reason for a failure is fetched separately through image_file_error, so it is
 * looked at right after the call that failed.
 */
#include "foundation/image_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "tests/foundation/image_fixtures.h"

namespace {

namespace fs = std::filesystem;
using reader_fn = bool (*)(std::FILE*, image_buffer&);

// Makes the directory on each call, so no test depends on another having run first. Files stay
// there afterwards, and later saves under the same name replace them.
std::string temp_path(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("celvan_image_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    return (dir / name).string();
}

// Runs a reader on bytes in memory. The stream uses the caller's data directly and is closed
// before returning, so data need only live for the call. A false result can also mean that the
// stream couldn't be opened.
bool read_bytes(reader_fn reader, const fixtures::bytes& data, image_buffer& image) {
    // fmemopen asks for a non-const pointer whatever the mode; the "rb" mode only reads, which
    // makes the const_cast harmless.
    std::FILE* f = fmemopen(const_cast<char*>(data.data()), data.size(), "rb");
    if (!f) return false;
    const bool ok = reader(f, image);
    std::fclose(f);
    return ok;
}

// Pixel (x, y) of channel k differs everywhere, so any swap of rows, columns or channels shows.
image_buffer pattern(int width, int height, int channels) {
    image_buffer image;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and won't compile in a
    // function that returns an image.
    EXPECT_TRUE(alloc_image(image, width, height, channels));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < channels; ++k)
                image.pixels[static_cast<std::size_t>(((y * width) + x) * channels + k)] =
                    static_cast<std::uint8_t>(17 * x + 61 * y + 97 * k + 5);
    return image;
}

// What a 24-bit writer keeps of pixel (x, y): grey spread to R, G, B, alpha dropped.
std::uint8_t expected_rgb(const image_buffer& source, int x, int y, int k) {
    // With one or two channels the grey value at p[0] answers for each k, and the alpha at p[1] is
    // never looked at.
    const int c = source.channels;
    const std::uint8_t* p = &source.pixels[static_cast<std::size_t>((y * source.width + x) * c)];
    return c >= 3 ? p[k] : p[0];
}

// One writer together with the shape its file should come back in. channels is what gets saved,
// channels_read what the reader delivers: 3 for each TGA and BMP, the same count for PNG, and 1 or
// 3 for JPEG, which has no alpha. tolerance is the largest difference allowed in a single byte.
struct round_trip_case {
    const char* name;
    bool (*save)(const image_buffer&, const std::string&);
    const char* extension;
    int channels;
    int channels_read;
    int tolerance;  // JPEG is lossy
};

// Gives save_png exactly the two-argument signature that the save pointer in the table requires.
bool save_png_default(const image_buffer& image, const std::string& path) {
    return save_png(image, path);
}

TEST(image_files, round_trip_every_format_and_channel_count) {
    const round_trip_case cases[] = {
        {"tga", save_tga, ".tga", 1, 3, 0},  {"tga", save_tga, ".tga", 2, 3, 0},
        {"tga", save_tga, ".tga", 3, 3, 0},  {"tga", save_tga, ".tga", 4, 3, 0},
        {"bmp", save_bmp, ".bmp", 1, 3, 0},  {"bmp", save_bmp, ".bmp", 2, 3, 0},
        {"bmp", save_bmp, ".bmp", 3, 3, 0},  {"bmp", save_bmp, ".bmp", 4, 3, 0},
        {"png", save_png_default, ".png", 1, 1, 0}, {"png", save_png_default, ".png", 2, 2, 0},
        {"png", save_png_default, ".png", 3, 3, 0}, {"png", save_png_default, ".png", 4, 4, 0},
        {"jpg", save_jpeg, ".jpg", 1, 1, 12}, {"jpg", save_jpeg, ".jpg", 2, 1, 12},
        {"jpg", save_jpeg, ".jpg", 3, 3, 40}, {"jpg", save_jpeg, ".jpg", 4, 3, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.channels) + " channels");
        // Odd width: BMP rows need padding; JPEG gets smooth content to stay near the source.
        image_buffer source = pattern(7, 5, c.channels);
        // Lossy cases get rows of constant colour that change only with y. The largest value is 4
        // * 50 + 3 * 10 = 230, so nothing wraps and there are no sudden jumps for JPEG to smear.
        if (c.tolerance > 0)
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x)
                    for (int k = 0; k < c.channels; ++k)
                        source.pixels[static_cast<std::size_t>((y * 7 + x) * c.channels + k)] =
                            static_cast<std::uint8_t>(y * 50 + k * 10);
        // Cases of one format share a file name, so each save has to replace the file of the case
        // before.
        const std::string path = temp_path(std::string("round") + c.extension);
        ASSERT_TRUE(c.save(source, path)) << image_file_error();
        image_buffer back;
        ASSERT_TRUE(load_image_file(path, back)) << image_file_error();
        ASSERT_EQ(back.width, 7);
        ASSERT_EQ(back.height, 5);
        ASSERT_EQ(back.channels, c.channels_read);
        ASSERT_EQ(back.size, 7 * 5 * c.channels_read);
        int worst = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                for (int k = 0; k < c.channels_read; ++k) {
                    // With equal counts, bytes are compared one to one, alpha included. Otherwise
                    // expected_rgb says what survived: a grey and alpha pixel saved as TGA is
                    // expected back as three copies of its grey.
                    const int want = c.channels_read == c.channels
                                         ? source.pixels[static_cast<std::size_t>(
                                               (y * 7 + x) * c.channels + k)]
                                         : expected_rgb(source, x, y, k);
                    const int got = back.pixels[static_cast<std::size_t>((y * 7 + x) *
                                                                         c.channels_read + k)];
                    worst = std::max(worst, std::abs(want - got));
                }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(image_files, jpeg_keeps_bottom_up_row_order) {
    // Top half white, bottom half black: a flipped image would be obvious even after JPEG.
    image_buffer image;
    ASSERT_TRUE(alloc_image(image, 16, 16, 3));
    // Each row is 16 * 3 = 48 bytes. The edge at row 8 falls between JPEG's 8 x 8 blocks, so no
    // block has to hold both black and white.
    for (int y = 0; y < 16; ++y)
        std::memset(&image.pixels[static_cast<std::size_t>(y * 16 * 3)], y >= 8 ? 255 : 0, 48);
    const std::string path = temp_path("order.jpg");
    ASSERT_TRUE(save_jpeg(image, path));
    image_buffer back;
    ASSERT_TRUE(load_jpeg(path, back));
    EXPECT_LT(back.pixels[0], 20);                               // bottom-left
    EXPECT_GT(back.pixels[static_cast<std::size_t>(15 * 48)], 235);  // top-left
}

TEST(image_files, bmp_sizes_and_padding) {
    // The headers take 14 + 40 = 54 bytes, and each row is padded to a multiple of 4. Width 2
    // needs 6 bytes, padded to 8, so two rows give 54 + 16 = 70. Width 3 pads 9 to 12, and width 4
    // fills 12 exactly.
    struct {
        int width, height;
        std::uintmax_t file_size;
    } cases[] = {{2, 2, 70}, {3, 1, 54 + 12}, {4, 3, 54 + 3 * 12}};
    for (const auto& c : cases) {
        const std::string path = temp_path("size.bmp");
        ASSERT_TRUE(save_bmp(pattern(c.width, c.height, 3), path));
        EXPECT_EQ(fs::file_size(path), c.file_size) << c.width << "x" << c.height;
    }
}

TEST(image_files, bmp_signature_must_be_bm) {
    // Each signature is wrong in one letter only, so both bytes have to be checked.
    for (const char* sig : {"BA", "XM"}) {
        fixtures::bytes file = fixtures::bmp_file(24, 2, 2);
        file[0] = sig[0];
        file[1] = sig[1];
        image_buffer image;
        EXPECT_FALSE(read_bytes(read_bmp, file, image)) << sig;
        EXPECT_STREQ(image_file_error(), "This file is not a BMP file");
    }
}

TEST(image_files, bmp_32_bit_and_top_down) {
    for (int bits : {24, 32})
        for (int height : {3, -3}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, height " + std::to_string(height));
            image_buffer image;
            ASSERT_TRUE(read_bytes(read_bmp, fixtures::bmp_file(bits, 3, height), image))
                << image_file_error();
            ASSERT_EQ(image.channels, 3);
            // File row y holds G = y * 40; a top-down file's first row is the top.
            for (int y = 0; y < 3; ++y) {
                // A negative height marks a top-down file. For -3, buffer row 0, the bottom one,
                // is file row 2, so its green is 80.
                const int file_row = height > 0 ? y : 2 - y;
                const std::uint8_t* p = &image.pixels[static_cast<std::size_t>((y * 3 + 2) * 3)];
                EXPECT_EQ(p[0], 200);
                EXPECT_EQ(p[1], file_row * 40);
                EXPECT_EQ(p[2], 80);
            }
        }
}

TEST(image_files, bmp_refuses_what_it_cannot_read) {
    // Each entry spoils one header field of a good file: the data offset at byte 10, header size
    // at 14, width at 18, height at 22, bit depth at 28, compression at 30. Fields are
    // little-endian, so setting byte 21 to 0x7F makes the width 0x7F000002, over two thousand
    // million. A null message means that only the refusal is checked, not its wording.
    struct {
        const char* what;
        std::function<void(fixtures::bytes&)> damage;
        const char* message;
    } cases[] = {
        {"compressed", [](fixtures::bytes& b) { b[30] = 1; }, "This BMP is not RGB format"},
        {"8-bit", [](fixtures::bytes& b) { b[28] = 8; }, "This BMP is not 24- or 32-bit"},
        {"zero width", [](fixtures::bytes& b) { std::memset(&b[18], 0, 4); }, nullptr},
        {"negative width", [](fixtures::bytes& b) { std::memset(&b[18], 0xFF, 4); }, nullptr},
        {"zero height", [](fixtures::bytes& b) { std::memset(&b[22], 0, 4); }, nullptr},
        {"huge", [](fixtures::bytes& b) { b[21] = 0x7F; }, nullptr},
        {"huge both ways", [](fixtures::bytes& b) { b[21] = 0x7F; b[25] = 0x7F; }, nullptr},
        {"offset past the end", [](fixtures::bytes& b) { b[13] = 0x7F; }, nullptr},
        {"core header", [](fixtures::bytes& b) { b[14] = 12; }, nullptr},
    };
    for (const auto& c : cases) {
        // Built anew for each case, since damage changes the bytes in place.
        fixtures::bytes file = fixtures::bmp_file(24, 2, 2);
        c.damage(file);
        image_buffer image;
        EXPECT_FALSE(read_bytes(read_bmp, file, image)) << c.what;
        EXPECT_TRUE(image.pixels.empty()) << c.what;
        EXPECT_EQ(image.width, 0) << c.what;
        if (c.message) {
            EXPECT_STREQ(image_file_error(), c.message) << c.what;
        }
    }
}

TEST(image_files, tga_run_past_the_last_pixel_fills_and_stops) {
    fixtures::bytes file = fixtures::tga_header(10, 2, 2, 24, 0);
    // The top bit marks a run and the low seven bits hold the count minus one, so 127 means 128
    // pixels. The reader has to stop at the four that the image holds and still report success.
    file.push_back(static_cast<char>(0x80 | 127));  // 128 pixels for an image of 4
    file += fixtures::bytes("\x10\x20\x30", 3);
    image_buffer image;
    ASSERT_TRUE(read_bytes(read_tga, file, image)) << image_file_error();
    for (int i = 0; i < 4; ++i) {
        // TGA stores blue first, so the file's third byte, 0x30, becomes red.
        EXPECT_EQ(image.pixels[static_cast<std::size_t>(i * 3)], 0x30);
        EXPECT_EQ(image.pixels[static_cast<std::size_t>(i * 3 + 2)], 0x10);
    }
}

TEST(image_files, tga_mixed_packets) {
    image_buffer image;
    ASSERT_TRUE(read_bytes(read_tga, fixtures::rle_tga(), image)) << image_file_error();
    const std::uint8_t want[] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255};
    EXPECT_EQ(std::memcmp(image.pixels.data(), want, sizeof want), 0);
}

TEST(image_files, tga_honours_the_origin_bits) {
    // 2 x 2 pixels in file order: a b / c d, each 24-bit with B = index.
    fixtures::bytes pixels;
    // The index goes in first, where a 24-bit TGA keeps blue, so the checks read byte 2 of each
    // RGB pixel.
    for (char i = 1; i <= 4; ++i) pixels += fixtures::bytes{i, 0, 0};
    // Bit 0x20 says that the file's first row is the top one, and 0x10 that rows run from right to
    // left. With 0x20 the rows a b / c d land in the bottom-up buffer as c d, a b, which is 3, 4,
    // 1, 2. With 0x10 only the order within each row turns round.
    struct {
        int descriptor;
        std::uint8_t bottom_up_order[4];  // blue value of buffer pixels 0..3
    } cases[] = {{0x00, {1, 2, 3, 4}}, {0x20, {3, 4, 1, 2}}, {0x10, {2, 1, 4, 3}},
                 {0x30, {4, 3, 2, 1}}};
    for (const auto& c : cases) {
        image_buffer image;
        ASSERT_TRUE(read_bytes(read_tga, fixtures::tga_header(2, 2, 2, 24, c.descriptor) + pixels,
                               image));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(image.pixels[static_cast<std::size_t>(i * 3 + 2)], c.bottom_up_order[i])
                << "descriptor " << c.descriptor << " pixel " << i;
    }
}

TEST(image_files, tga_pixel_conversion) {
    // Two-byte pixels are little-endian with five bits per colour: 0x00, 0x7C is 0x7C00, whose red
    // field is 31. Shifting it up by three gives 248, not 255, because the low bits stay zero.
    struct {
        std::uint8_t source[4];
        int bytes;
        std::uint8_t rgb[3];
    } cases[] = {
        {{0x00, 0x7C}, 2, {248, 0, 0}},       // 0111 1100 0000 0000: red
        {{0xE0, 0x03}, 2, {0, 248, 0}},       // green
        {{0x1F, 0x80}, 2, {0, 0, 248}},       // blue, the attribute bit ignored
        {{10, 20, 30}, 3, {30, 20, 10}},
        {{10, 20, 30, 40}, 4, {30, 20, 10}},  // alpha dropped
    };
    for (const auto& c : cases) {
        // Left unset on purpose of the output-only contract: tga_pixel_to_rgb has to write all
        // three bytes for the comparison to hold.
        std::uint8_t rgb[3];
        tga_pixel_to_rgb(c.source, c.bytes, rgb);
        EXPECT_EQ(std::memcmp(rgb, c.rgb, 3), 0) << c.bytes << " bytes";
    }
}

TEST(image_files, tga_16_and_32_bit_with_id_field) {
    // The id field lies between header and pixels and has to be skipped, or its bytes would be
    // taken for colour. The explicit length 2 matters, because the string begins with a zero byte.
    fixtures::bytes file16 = fixtures::tga_header(2, 1, 1, 16, 0, 5) + fixtures::bytes("\x00\x7C", 2);
    // The 8 in the descriptor is the count of alpha bits. It shares the byte with the origin bits,
    // which stay clear here.
    fixtures::bytes file32 = fixtures::tga_header(2, 1, 1, 32, 8, 0) + fixtures::bytes("\x01\x02\x03\x04", 4);
    image_buffer image;
    ASSERT_TRUE(read_bytes(read_tga, file16, image));
    EXPECT_EQ(image.pixels[0], 248);
    ASSERT_TRUE(read_bytes(read_tga, file32, image));
    EXPECT_EQ(image.pixels[0], 3);
    EXPECT_EQ(image.pixels[2], 1);
}

TEST(image_files, tga_refuses_what_it_cannot_read) {
    // Three bytes are all that a 1 x 1 24-bit image needs, so those rows can't be refused for lack
    // of data; the header itself must be the reason. For the largest sides, 65535 * 65535 * 3 is
    // about 12.9 thousand million, more than 32 bits can hold.
    const fixtures::bytes pixel("\x01\x02\x03", 3);
    const fixtures::bytes cases[] = {
        fixtures::tga_header(1, 1, 1, 24, 0) + pixel,   // colour-mapped
        fixtures::tga_header(3, 1, 1, 24, 0) + pixel,   // grey
        fixtures::tga_header(2, 1, 1, 8, 0) + pixel,    // 8-bit
        fixtures::tga_header(2, 0, 1, 24, 0) + pixel,   // no width
        fixtures::tga_header(2, 1, 0, 24, 0) + pixel,   // no height
        fixtures::tga_header(2, 65535, 65535, 24, 0) + pixel,  // claims 12 GB
        fixtures::tga_header(10, 65535, 65535, 32, 0) + pixel,
    };
    for (const auto& file : cases) {
        image_buffer image;
        EXPECT_FALSE(read_bytes(read_tga, file, image));
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(image_files, tga_writer_refuses_sides_past_16_bits) {
    image_buffer wide;
    // One more than 65535, the most a 16-bit width field can store; cut to 16 bits it would become
    // 0.
    ASSERT_TRUE(alloc_image(wide, 65536, 1, 3));
    EXPECT_FALSE(save_tga(wide, temp_path("wide.tga")));
    // The refusal has to come before the file is created, so no empty file is left.
    EXPECT_FALSE(fs::exists(temp_path("wide.tga")));
}

TEST(image_files, png_palette_transparency_and_16_bit) {
    // One buffer serves three reads that go from 4 channels to 1 to 2, so each read must also
    // reshape what the last one left.
    image_buffer image;
    ASSERT_TRUE(read_bytes(read_png, fixtures::palette_png_with_transparency(), image))
        << image_file_error();
    ASSERT_EQ(image.channels, 4);
    // Bottom row first: the file's second row 2, 1, 0 -> blue (alpha 0), green (128), red (255).
    const std::uint8_t want[] = {0, 0, 255, 0, 0, 255, 0, 128, 255, 0, 0, 255,
                                 255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};
    EXPECT_EQ(std::memcmp(image.pixels.data(), want, sizeof want), 0);

    ASSERT_TRUE(read_bytes(read_png, fixtures::grey16_png(), image)) << image_file_error();
    ASSERT_EQ(image.channels, 1);
    const std::uint8_t grey[] = {0xFF, 0x00, 0x12, 0xAB};
    EXPECT_EQ(std::memcmp(image.pixels.data(), grey, sizeof grey), 0);

    ASSERT_TRUE(read_bytes(read_png, fixtures::grey1_png_with_transparency(), image))
        << image_file_error();
    ASSERT_EQ(image.channels, 2);
    // Two pixels of grey and alpha: opaque black, then transparent white. The single bit is
    // expected back as 0 or 255, not 0 or 1.
    const std::uint8_t grey_alpha[] = {0, 255, 255, 0};
    EXPECT_EQ(std::memcmp(image.pixels.data(), grey_alpha, sizeof grey_alpha), 0);
}

TEST(image_files, png_interlaced_reads_like_plain) {
    std::vector<std::vector<std::uint8_t>> rows;
    // At 9 x 9 the image reaches past one 8 x 8 tile of PNG's interlacing pattern. The values x *
    // 9 + y run from 0 to 80 without repeating, so a misplaced pixel can't go unnoticed.
    for (int y = 0; y < 9; ++y) {
        rows.emplace_back();
        for (int x = 0; x < 9; ++x) rows.back().push_back(static_cast<std::uint8_t>(x * 9 + y));
    }
    image_buffer plain, interlaced;
    ASSERT_TRUE(read_bytes(read_png, fixtures::png_file(9, 9, 8, PNG_COLOR_TYPE_GRAY, rows), plain));
    ASSERT_TRUE(read_bytes(
        read_png, fixtures::png_file(9, 9, 8, PNG_COLOR_TYPE_GRAY, rows, {}, {}, nullptr, true),
        interlaced));
    EXPECT_EQ(plain.pixels, interlaced.pixels);
}

TEST(image_files, png_writer_settings) {
    const std::string path = temp_path("gamma.png");
    ASSERT_TRUE(save_png(pattern(3, 3, 3), path));
    const fixtures::bytes file = fixtures::read_file(path);
    // gAMA 0.45455 is stored as 45455 = 0x0000B18F.
    EXPECT_NE(file.find(fixtures::bytes("gAMA\x00\x00\xB1\x8F", 8)), std::string::npos);

    // Filled in by hand, since alloc_image refuses five channels. Size and pixels agree with each
    // other, so the channel count is the only thing to object to.
    image_buffer five;
    five.width = five.height = 1;
    five.channels = 5;
    five.size = 5;
    five.pixels.assign(5, 0);
    EXPECT_FALSE(save_png(five, path));
    EXPECT_STREQ(image_file_error(), "PNG save: error in color type");
}

TEST(image_files, writers_refuse_images_that_do_not_match_their_size) {
    image_buffer lying = pattern(4, 4, 3);
    lying.width = 400;  // pixels hold 4 x 4 only: writing 400 x 4 would over-read
    // The braced list needs one common type for all its elements, which is why the PNG writer
    // appears through its wrapper.
    for (auto save : {save_tga, save_bmp, save_jpeg, save_png_default})
        EXPECT_FALSE(save(lying, temp_path("lying.img")));
    image_buffer empty;
    EXPECT_FALSE(save_bmp(empty, temp_path("empty.bmp")));
}

TEST(image_files, failed_write_keeps_the_callers_image) {
    const image_buffer image = pattern(64, 64, 3);
    for (auto writer : {write_bmp, write_tga, write_jpeg}) {
        // On Linux /dev/full opens normally, but each write to it fails as if the disk were full.
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        // Without buffering the error appears during the write itself. Otherwise a small file
        // could sit in the buffer and fail only in fclose, after the writer had reported success.
        std::setvbuf(full, nullptr, _IONBF, 0);
        EXPECT_FALSE(writer(image, full));
        std::fclose(full);
    }
    std::FILE* full = std::fopen("/dev/full", "wb");
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_FALSE(write_png(image, full));
    std::fclose(full);
    EXPECT_EQ(image.pixels.size(), 64u * 64 * 3);
}

TEST(image_files, jpeg_refuses_cmyk) {
    image_buffer image;
    // CMYK has four components, as many as RGBA, so a reader that went by the count alone would
    // store ink values as colour and alpha.
    EXPECT_FALSE(read_bytes(read_jpeg, fixtures::cmyk_jpeg(), image));
    EXPECT_TRUE(image.pixels.empty());
}

// Every strict prefix of a valid file is truncated data: false, and nothing left allocated.
TEST(image_files, every_truncation_is_refused) {
    // An empty name gives the directory with a trailing separator, so file names can simply be
    // appended.
    const std::string dir = temp_path("");
    struct {
        const char* name;
        reader_fn reader;
        fixtures::bytes file;
    } cases[] = {
        {"tga", read_tga, {}},
        {"rle tga", read_tga, fixtures::rle_tga()},
        {"bmp", read_bmp, fixtures::bmp_file(24, 4, 3)},
        {"png", read_png, {}},
        {"palette png", read_png, fixtures::palette_png_with_transparency()},
        {"jpeg", read_jpeg, {}},
    };
    ASSERT_TRUE(save_tga(pattern(3, 2, 3), dir + "t.tga"));
    ASSERT_TRUE(save_png(pattern(5, 4, 4), dir + "t.png"));
    ASSERT_TRUE(save_jpeg(pattern(9, 9, 3), dir + "t.jpg"));
    // The indexes point at the rows left empty in the table above. Adding or moving a row there
    // means changing them here.
    cases[0].file = fixtures::read_file(dir + "t.tga");
    cases[3].file = fixtures::read_file(dir + "t.png");
    cases[5].file = fixtures::read_file(dir + "t.jpg");
    for (const auto& c : cases) {
        image_buffer image;
        // The whole file must be readable first; only then does a refused prefix say something
        // about the cut.
        ASSERT_TRUE(read_bytes(c.reader, c.file, image)) << c.name << ": " << image_file_error();
        // Starts at 1 because fmemopen may refuse a buffer of length zero, which would never reach
        // the reader.
        for (std::size_t n = 1; n < c.file.size(); ++n) {
            image_buffer cut;
            // Even a file that lacks only its last byte has to fail. The PNG and JPEG readers must
            // therefore follow the file to its end mark and can't stop once the last pixel has
            // arrived.
            EXPECT_FALSE(read_bytes(c.reader, c.file.substr(0, n), cut)) << c.name << " " << n;
            EXPECT_TRUE(cut.pixels.empty() && cut.size == 0) << c.name << " " << n;
        }
    }
}

TEST(image_files, extension_chooses_the_reader) {
    const std::string jpg = temp_path("upper.JPG");
    ASSERT_TRUE(save_jpeg(pattern(4, 4, 3), jpg));
    image_buffer image;
    EXPECT_TRUE(load_image_file(jpg, image));
    const std::string jpeg = temp_path("four.jpeg");
    // A copy has the same bytes as the file just read, so only the name can cause the refusal.
    // Without overwrite_existing, copy_file would report an error if the target were already
    // there.
    fs::copy_file(jpg, jpeg, fs::copy_options::overwrite_existing);
    EXPECT_FALSE(load_image_file(jpeg, image));
    EXPECT_STREQ(image_file_error(), "Unknown image file extension");
    // A PNG named .tga goes to the TGA reader, which refuses it.
    const std::string wrong = temp_path("wrong.tga");
    ASSERT_TRUE(save_png(pattern(4, 4, 3), wrong));
    EXPECT_FALSE(load_image_file(wrong, image));
    EXPECT_FALSE(load_image_file(temp_path("missing.png"), image));
}

TEST(image_buffer, alloc_keeps_pixels_of_the_same_shape) {
    image_buffer image = pattern(4, 4, 3);
    const std::vector<std::uint8_t> before = image.pixels;
    ASSERT_TRUE(alloc_image(image, 4, 4, 3));
    // A request for the shape it already has must not clear the buffer, so callers may allocate
    // again without losing the image.
    EXPECT_EQ(image.pixels, before);
    ASSERT_TRUE(alloc_image(image, 4, 4, 4));
    // Going from three to four channels changes the shape, so size and storage must both become 4
    // * 4 * 4 = 64.
    EXPECT_EQ(image.size, 64);
    EXPECT_EQ(image.pixels.size(), 64u);
}

TEST(image_buffer, alloc_refuses_sizes_it_cannot_hold) {
    // A side of 1 << 21 with one channel would take only 2 MB, so it is the side that is too long,
    // not the total. In the last row the product is close to 2^64, beyond a signed 64-bit integer,
    // so the sides have to be checked before they are multiplied.
    const std::int64_t cases[][3] = {{0, 4, 3},        {4, -1, 3},    {4, 4, 0},
                                     {4, 4, 5},        {65535, 65535, 3},
                                     {1 << 21, 1, 1},  {INT32_MAX, INT32_MAX, 4}};
    for (const auto& c : cases) {
        // Starts from a filled buffer to show that a refused request also drops the old image.
        image_buffer image = pattern(2, 2, 3);
        EXPECT_FALSE(alloc_image(image, c[0], c[1], c[2])) << c[0] << "x" << c[1] << "x" << c[2];
        EXPECT_TRUE(image.pixels.empty());
        // The bitwise or is zero only if all three fields are.
        EXPECT_EQ(image.width | image.height | image.channels, 0);
    }
}

}  // namespace

namespace {

// Damage that the libraries themselves report as errors: it must come back as false, not end
// the process.
TEST(image_files, library_errors_come_back_as_false) {
    const std::string dir = temp_path("");
    ASSERT_TRUE(save_png(pattern(6, 6, 3), dir + "c.png"));
    ASSERT_TRUE(save_jpeg(pattern(16, 16, 3), dir + "c.jpg"));
    const fixtures::bytes png = fixtures::read_file(dir + "c.png");
    const fixtures::bytes jpeg = fixtures::read_file(dir + "c.jpg");
    // FF C0 opens the baseline frame header. After the marker come two bytes of length and one of
    // precision, so the height is at sof + 5 and sof + 6 and the component count at sof + 9.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // In a PNG the header data starts at byte 16, after the signature, the chunk length and its
    // name. Byte 19 is then the low byte of the width, which turns 6 into 0, byte 24 is the bit
    // depth, and byte 29 begins the checksum.
    struct {
        const char* what;
        reader_fn reader;
        fixtures::bytes file;
        std::size_t at;
        char value;
    } cases[] = {
        {"PNG header checksum", read_png, png, 29, '\x00'},
        {"PNG width zero", read_png, png, 19, '\x00'},
        {"PNG bit depth 3", read_png, png, 24, '\x03'},
        {"JPEG without its start marker", read_jpeg, jpeg, 1, '\x00'},
        {"JPEG frame of height zero", read_jpeg, jpeg, sof + 5, '\x00'},
        {"JPEG frame with 7 components", read_jpeg, jpeg, sof + 9, '\x07'},
    };
    for (auto& c : cases) {
        // Each case holds its own copy of the file, so the damage doesn't reach the next one; that
        // is also why the loop variable isn't const.
        c.file[c.at] = c.value;
        // The height 16 is stored as 00 10, so clearing the high byte alone would change nothing.
        if (c.reader == read_jpeg && c.at == sof + 5) c.file[sof + 6] = 0;  // both height bytes
        image_buffer image;
        EXPECT_FALSE(read_bytes(c.reader, c.file, image)) << c.what;
        EXPECT_TRUE(image.pixels.empty()) << c.what;
        // The libraries find these errors themselves, and their failures must leave a message just
        // as the readers' own checks do.
        EXPECT_STRNE(image_file_error(), "") << c.what;
    }
}

}  // namespace
