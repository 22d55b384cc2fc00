/*
 * Tests the chain from image to movie: pixels are converted into a bottom-up bitmap surface with
 * padded rows, and surfaces are written as AVI frames. The writer wants its steps in order: open,
 * create a stream, choose a compressor, set the format, write frames, then close or cancel.
 * Finished movies are probed and decoded again, so size, frame count, colours and orientation are
 * judged from the file rather than from the writer's own state. Other tests call steps too early,
 * with wrong sizes or after the end, and expect a refusal.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/avi_writer.h"
#include "foundation/dib_surface.h"
#include "platform/video_encoder.h"

namespace {

namespace fs = std::filesystem;

std::string temp_path(const std::string& name) {
    // The process id keeps test runs that go on at the same time from writing to each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("celvan_avi_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    return (dir / name).string();
}

TEST(dib_surface, stride_and_frame_size) {
    dib_surface surface;
    make_dib_surface(surface, 1023, 768);
    // Rows are padded to a multiple of 4 bytes: 1023 * 3 = 3069 becomes 3072, and 768 such rows
    // make 2359296. Below, 33 pixels of 1 bit need 5 bytes and 5 pixels of 8 bits also 5, so both
    // round up to 8.
    EXPECT_EQ(surface.stride, 3072);
    EXPECT_EQ(surface.bits.size(), 2359296u);
    EXPECT_EQ(surface.header.image_size, 2359296u);
    EXPECT_EQ(dib_stride(1, 33), 8);
    EXPECT_EQ(dib_stride(8, 5), 8);
}

TEST(dib_surface, same_size_keeps_the_bitmap) {
    dib_surface surface;
    make_dib_surface(surface, 64, 48);
    // Comparing the address shows that the buffer is kept, not replaced by another of the same
    // size. One more column does change it: 65 * 3 = 195 is padded to 196.
    const std::uint8_t* before = surface.bits.data();
    ensure_dib_size(surface, 64, 48);
    EXPECT_EQ(surface.bits.data(), before);
    ensure_dib_size(surface, 65, 48);
    EXPECT_EQ(surface.stride, 196);
    // A size that is not positive makes nothing and keeps what is there.
    ensure_dib_size(surface, 0, 48);
    EXPECT_EQ(surface.header.width, 65);
    EXPECT_FALSE(surface.bits.empty());
    release_dib_bitmap(surface);
    EXPECT_TRUE(surface.bits.empty());
}

TEST(dib_surface, grey_palette_for_small_bit_counts) {
    for (int bits : {1, 4, 8}) {
        bitmap_info_header header;
        header.width = 3;
        header.height = 2;
        header.bit_count = static_cast<std::uint16_t>(bits);
        dib_surface surface;
        ASSERT_TRUE(create_dib_section(header, surface));
        const int n = 1 << bits;
        ASSERT_EQ(surface.palette.size(), static_cast<std::size_t>(n) * 4);
        // Entries take 4 bytes, so index 4 is the first byte of entry 1, one grey step above
        // black: 255 for 2 entries, 17 for 16 and 1 for 256. The last entry must reach full white.
        EXPECT_EQ(surface.palette[4], 255 / (n - 1));
        EXPECT_EQ(surface.palette[static_cast<std::size_t>(n - 1) * 4 + 2], 255);
    }
}

TEST(dib_surface, copy_converts_every_channel_count) {
    for (int channels = 1; channels <= 4; ++channels) {
        SCOPED_TRACE(channels);
        image_buffer image;
        ASSERT_TRUE(alloc_image(image, 3, 2, channels));
        // The values run from 10 to at most 33, all different and none zero, so swapped channels,
        // a wrong pixel or image data spilled into the padding would be noticed.
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<std::uint8_t>(10 + i);
        dib_surface surface;
        copy_image_to_dib(image, surface);
        ASSERT_EQ(surface.header.width, 3);
        ASSERT_EQ(surface.stride, 12);  // 9 bytes padded to 12
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const std::uint8_t* in =
                    &image.pixels[static_cast<std::size_t>((y * 3 + x) * channels)];
                const std::uint8_t* out =
                    &surface.bits[static_cast<std::size_t>(y * surface.stride + x * 3)];
                const std::uint8_t r = in[0];
                // With one or two channels the first is grey and goes to all three colours. The
                // second of two and the fourth of four are ignored.
                const std::uint8_t g = channels >= 3 ? in[1] : in[0];
                const std::uint8_t b = channels >= 3 ? in[2] : in[0];
                // The surface stores blue, green, red, the reverse of the image's order. Row y is
                // compared with row y, so the copy doesn't flip the picture.
                EXPECT_EQ(out[0], b);
                EXPECT_EQ(out[1], g);
                EXPECT_EQ(out[2], r);
            }
        EXPECT_EQ(surface.bits[9], 0);  // padding stays zero
    }
}

// A frame whose top half is red and bottom half blue, as the surface holds it.
dib_surface two_colour_frame(int width, int height, std::uint8_t shade) {
    dib_surface surface;
    make_dib_surface(surface, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &surface.bits[static_cast<std::size_t>(y * surface.stride + x * 3)];
            // Row 0 is the bottom of the picture, so the upper half has the larger y. At height 17
            // rows 8 to 16 are red and rows 0 to 7 blue.
            const bool top = y >= height / 2;
            p[0] = top ? 0 : 255;  // B
            p[1] = shade;
            p[2] = top ? 255 : 0;  // R
        }
    return surface;
}

TEST(avi_writer, writes_frames_that_read_back_for_every_codec) {
    const std::vector<avi_codec> present = available_avi_codecs();
    ASSERT_FALSE(present.empty());
    EXPECT_EQ(present.front(), avi_codec::mjpeg);
    for (avi_codec codec : present) {
        // The second size has odd dimensions and padded rows, 99 bytes in a stride of 100, so a
        // writer that ignored the stride would skew the picture.
        for (auto [width, height] : {std::pair{64, 48}, std::pair{33, 17}}) {
            SCOPED_TRACE(std::string(avi_codec_name(codec)) + " " + std::to_string(width) + "x" +
                         std::to_string(height));
            avi_writer writer;
            writer.file_name = temp_path(std::string("movie_") + avi_codec_name(codec) + ".avi");
            writer.preferred_codec = codec;
            ASSERT_TRUE(open_avi(writer)) << writer.last_error;
            ASSERT_TRUE(create_avi_stream(width, height, writer));
            ASSERT_TRUE(choose_avi_compressor(writer)) << writer.last_error;
            EXPECT_EQ(writer.codec, codec);
            dib_surface frame = two_colour_frame(width, height, 0);
            ASSERT_TRUE(set_avi_format(frame.header, writer)) << writer.last_error;
            for (int i = 0; i < 4; ++i) {
                // Shades 0, 40, 80 and 120 make the frames distinguishable when one is read back.
                frame = two_colour_frame(width, height, static_cast<std::uint8_t>(i * 40));
                ASSERT_TRUE(write_avi_frame(frame, i, writer)) << writer.last_error;
            }
            close_avi(writer);
            // Closing ends the movie for good; a further frame with a valid next number is still
            // refused.
            EXPECT_FALSE(write_avi_frame(frame, 4, writer));

            video_file_info info;
            ASSERT_TRUE(probe_video_file(writer.file_name, info));
            EXPECT_EQ(info.width, width);
            EXPECT_EQ(info.height, height);
            EXPECT_EQ(info.frames, 4);
            EXPECT_DOUBLE_EQ(info.frames_per_second, 30.0);

            // The bottom-up surface must come out the right way up: red on top.
            int w = 0, h = 0;
            std::vector<std::uint8_t> rgb;
            ASSERT_TRUE(decode_video_frame_rgb(writer.file_name, 3, w, h, rgb));
            ASSERT_EQ(w, width);
            // Samples the middle column one row in from each edge, well away from the colour
            // border, where a lossy codec may blend. The limits leave room for compression error.
            const std::uint8_t* top = &rgb[static_cast<std::size_t>((1 * w + w / 2) * 3)];
            const std::uint8_t* bottom = &rgb[static_cast<std::size_t>(((h - 2) * w + w / 2) * 3)];
            EXPECT_GT(top[0], 200);
            EXPECT_LT(top[2], 60);
            // A margin of 30 still tells frame 3 from frame 2, whose shade of 80 is 40 away.
            EXPECT_NEAR(top[1], 120, 30);  // the last frame's shade
            EXPECT_LT(bottom[0], 60);
            EXPECT_GT(bottom[2], 200);
            fs::remove(writer.file_name);
        }
    }
}

TEST(avi_writer, refuses_frames_of_another_size) {
    avi_writer writer;
    writer.file_name = temp_path("sizes.avi");
    ASSERT_TRUE(open_avi(writer));
    ASSERT_TRUE(create_avi_stream(64, 48, writer));
    ASSERT_TRUE(choose_avi_compressor(writer));
    bitmap_info_header wrong;
    wrong.width = 32;
    wrong.height = 48;
    // A refused format doesn't spoil the writer: the matching header is accepted on the same
    // stream afterwards.
    EXPECT_FALSE(set_avi_format(wrong, writer));
    dib_surface frame = two_colour_frame(64, 48, 0);
    ASSERT_TRUE(set_avi_format(frame.header, writer));

    const dib_surface small = two_colour_frame(32, 32, 0);
    EXPECT_FALSE(write_avi_frame(small, 0, writer));
    // The overload for raw bytes has no header to look at and must judge by the byte count; a
    // single byte short is refused as well.
    EXPECT_FALSE(write_avi_frame(small.bits.data(), static_cast<std::int64_t>(small.bits.size()),
                                 0, writer));
    EXPECT_FALSE(write_avi_frame(frame.bits.data(), writer.frame_size - 1, 0, writer));
    ASSERT_TRUE(write_avi_frame(frame, 0, writer));
    EXPECT_FALSE(write_avi_frame(frame, 0, writer));  // frame numbers must grow
    close_avi(writer);
    video_file_info info;
    ASSERT_TRUE(probe_video_file(writer.file_name, info));
    // One frame in the file shows that the refused calls left nothing behind in the stream.
    EXPECT_EQ(info.frames, 1);
}

TEST(avi_writer, steps_out_of_order_fail) {
    avi_writer writer;
    writer.file_name = temp_path("order.avi");
    EXPECT_FALSE(create_avi_stream(64, 48, writer));  // no file yet
    EXPECT_FALSE(choose_avi_compressor(writer));
    ASSERT_TRUE(open_avi(writer));
    EXPECT_FALSE(choose_avi_compressor(writer));  // no stream yet
    // A width of zero is refused even though the file is open, so no stream exists after this
    // call.
    EXPECT_FALSE(create_avi_stream(0, 48, writer));
    dib_surface frame = two_colour_frame(64, 48, 0);
    EXPECT_FALSE(write_avi_frame(frame, 0, writer));  // no format yet
    close_avi(writer);

    // Opening doesn't create missing directories.
    writer.file_name = temp_path("no/such/dir/movie.avi");
    EXPECT_FALSE(open_avi(writer));
}

TEST(avi_writer, movies_without_frames_and_cancelled_movies_leave_no_file) {
    avi_writer writer;
    writer.file_name = temp_path("empty.avi");
    ASSERT_TRUE(open_avi(writer));
    ASSERT_TRUE(create_avi_stream(64, 48, writer));
    // The file is already on disk at this point, so closing without a frame has to delete it.
    ASSERT_TRUE(fs::exists(writer.file_name));
    close_avi(writer);
    EXPECT_FALSE(fs::exists(writer.file_name));

    // The same writer starts a second movie after closing, so nothing of the first may stand in
    // its way.
    writer.file_name = temp_path("cancelled.avi");
    ASSERT_TRUE(open_avi(writer));
    ASSERT_TRUE(create_avi_stream(64, 48, writer));
    ASSERT_TRUE(choose_avi_compressor(writer));
    dib_surface frame = two_colour_frame(64, 48, 0);
    ASSERT_TRUE(set_avi_format(frame.header, writer));
    ASSERT_TRUE(write_avi_frame(frame, 0, writer));
    // Cancelling deletes the file even though it holds a complete frame, and ends the movie just
    // as closing does.
    cancel_avi(writer);
    EXPECT_FALSE(fs::exists(writer.file_name));
    EXPECT_FALSE(write_avi_frame(frame, 1, writer));
}

TEST(avi_writer, codec_names) {
    const std::pair<const char*, avi_codec> names[] = {
        {"MJPEG", avi_codec::mjpeg}, {"raw", avi_codec::raw_bgr}, {"FFV1", avi_codec::ffv1},
        {"h264", avi_codec::h264}};
    for (const auto& [name, want] : names) {
        avi_codec got = avi_codec::mjpeg;
        EXPECT_TRUE(parse_avi_codec(name, got)) << name;
        EXPECT_EQ(got, want) << name;
    }
    // Starts from a value other than the first codec, so a failed parse that wrote a default would
    // be caught.
    avi_codec got = avi_codec::ffv1;
    EXPECT_FALSE(parse_avi_codec("cinepak", got));
    EXPECT_EQ(got, avi_codec::ffv1);
}

}  // namespace
