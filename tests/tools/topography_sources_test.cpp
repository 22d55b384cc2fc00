/*
 * Checks the path from raw elevation data to a relief map in memory: decoding pixel bytes to
 * metres, repairing bad heights, and turning a label and its image into a grid that is built into
 * a file and read back. label_text and image_bytes make a label and an image that agree, so a test
 * can spoil one of them and expect a refusal. A label is parsed before its image is read, because
 * the grid reader takes the parsed label as its guide.
 */
#include "tools/lib/topography_sources.h"

#include <gtest/gtest.h>

#include <cmath>

#include "solar_system/topography.h"

namespace {

// A made-up MEGDR of 1 pixel a degree: heights 10 x (latitude row) + (longitude column) / 10.
std::string label_text(const char* type = "MSB_INTEGER", int lines = 180,
                       const char* bits = "16") {
    // The defaults match image_bytes: 180 lines of 360 samples, 16 bits each, high byte first.
    // Each argument spoils or varies one field and leaves the others valid.
    return "PDS_VERSION_ID = PDS3\r\n^IMAGE = \"MEGT90N000AB.IMG\"\r\nOBJECT = IMAGE\r\n"
           "  LINES = " +
           std::to_string(lines) +
           "\r\n  LINE_SAMPLES = 360\r\n  SAMPLE_TYPE = " + type +
           "\r\n  SAMPLE_BITS = " + bits + "\r\n  UNIT = METER\r\nEND_OBJECT = IMAGE\r\n"
           "OBJECT = IMAGE_MAP_PROJECTION\r\n  MAP_RESOLUTION = 1.0 <PIXEL/DEGREE>\r\n"
           "  MAXIMUM_LATITUDE = 90.000000 <DEGREE>\r\n  MINIMUM_LATITUDE = -90.000000 <DEGREE>\r\n"
           "  WESTERNMOST_LONGITUDE = 0.000000 <DEGREE>\r\n"
           "  EASTERNMOST_LONGITUDE = 360.000000 <DEGREE>\r\nEND_OBJECT = IMAGE_MAP_PROJECTION\r\nEND\r\n";
}

std::vector<unsigned char> image_bytes(bool big_endian) {
    std::vector<unsigned char> out;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 360; ++x) {
            // The height depends on the column alone, from -2000 m at x = 0 to 1590 m at x = 359.
            // Going through int16_t to uint16_t keeps the two's complement bits, so -2000 becomes
            // 0xF830 with hi = 0xF8 and lo = 0x30.
            const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(x * 10 - 2000));
            const unsigned char hi = static_cast<unsigned char>(v >> 8), lo = v & 0xff;
            out.push_back(big_endian ? hi : lo);
            out.push_back(big_endian ? lo : hi);
        }
    return out;
}

}  // namespace

TEST(topography_sources, marble_srtm2_pixels_hold_signed_metres) {
    // The first argument is the high byte: 22 * 256 + 159 = 5791, while 254 * 256 + 97 = 65121
    // wraps to -415.
    EXPECT_EQ(marble_srtm2_height(0, 0), 0);
    EXPECT_EQ(marble_srtm2_height(22, 159), 5791);   // near Everest
    EXPECT_EQ(marble_srtm2_height(254, 97), -415);   // the Dead Sea
    EXPECT_EQ(marble_srtm2_height(128, 0), -32768);  // a void
}

TEST(topography_sources, voids_and_spikes_take_their_neighbours_mean) {
    height_grid g;
    g.width = 5;
    g.height = 5;
    g.metres.assign(25, 100);
    g.metres[6] = -32768;  // void
    // This height lies inside the allowed range of -450 to 8850, so only the limit of 1500 against
    // its neighbours can catch it. Cells 6, 12 and 18 touch along the diagonal: had the spike
    // entered the void's mean with seven cells of 100, the result would be about 1116 and break
    // the bound of 400.
    g.metres[12] = 8226;   // a resampling spike among 100 m
    g.metres[18] = 1200;   // a real rise, within the spike limit of its neighbours
    const int n = clean_height_grid(g, -450, 8850, 1500);
    EXPECT_EQ(n, 2);
    EXPECT_GT(g.metres[6], 99);
    EXPECT_LT(g.metres[6], 400);
    EXPECT_LT(g.metres[12], 400);
    EXPECT_EQ(g.metres[18], 1200);
}

TEST(topography_sources, megdr_grid_becomes_a_relief_file_the_program_reads) {
    for (const bool big : {true, false}) {
        megdr_label label;
        std::string error;
        ASSERT_TRUE(parse_megdr_label(label_text(big ? "MSB_INTEGER" : "LSB_INTEGER"), label, error))
            << error;
        EXPECT_EQ(label.big_endian, big);
        height_grid grid;
        ASSERT_TRUE(read_megdr_grid(label, image_bytes(big), grid, error)) << error;
        EXPECT_EQ(grid.width, 360);
        EXPECT_EQ(grid.west_lon, 0);
        pyramid_layout layout;
        layout.radius = 3396190;
        layout.default_last_level = 1;
        topography_map map;
        ASSERT_TRUE(read_topography_bytes(map, build_topography_file(grid, layout), error)) << error;
        EXPECT_EQ(map.tiles.size(), 180u * 90u);
        // Pixel x is centred on longitude x + 0.5 east, so the height at longitude L is 10 L - 2005
        // (a 0..360 longitude is read in -180..180 too).
        struct point {
            double lon, lat;
        };
        // Longitudes 226 and -134 are the same meridian and must both give 10 * 226 - 2005 = 255
        // m.
        for (const point p : {point{100.5, 10}, point{226, 18.6}, point{-134, 18.6}, point{300.8, -13.9}}) {
            const double east = p.lon < 0 ? p.lon + 360 : p.lon;
            EXPECT_NEAR(topography_height(map, p.lon, p.lat), 10 * east - 2005, 2)
                << p.lon << " " << p.lat;
        }
    }
}

TEST(topography_sources, megdr_refuses_labels_and_images_that_disagree) {
    megdr_label label;
    std::string error;
    EXPECT_FALSE(parse_megdr_label(label_text("IEEE_REAL"), label, error));
    EXPECT_FALSE(parse_megdr_label("OBJECT = IMAGE\nEND_OBJECT = IMAGE\n", label, error));
    // Sample sizes other than 16 bits, those beyond any int among them.
    for (const char* bits : {"8", "16.5", "1e30", "-1e30"})
        EXPECT_FALSE(parse_megdr_label(label_text("MSB_INTEGER", 180, bits), label, error)) << bits;
    ASSERT_TRUE(parse_megdr_label(label_text("MSB_INTEGER", 170), label, error));
    height_grid grid;
    EXPECT_FALSE(read_megdr_grid(label, image_bytes(true), grid, error));  // 170 lines at 1/degree
    // The good label is parsed again so that the missing last sample, two bytes, is the one thing
    // left to refuse.
    ASSERT_TRUE(parse_megdr_label(label_text(), label, error));
    std::vector<unsigned char> short_image = image_bytes(true);
    short_image.resize(short_image.size() - 2);
    EXPECT_FALSE(read_megdr_grid(label, short_image, grid, error));
}
