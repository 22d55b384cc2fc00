/*
 * Encodes constellation records into strings of bytes and decodes them again, all in memory. One
 * test works out the offset of each part by hand; the others compare what comes back after strings
 * were shortened, long stick lines split or bytes cut off. The encoder appends to the string it is
 * given and leaves it alone when it refuses a record. The decoder takes records one after another
 * and returns those that precede the first one it cannot read.
 */
#include "deep_sky/constellation_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/text_encoding.h"

namespace {

// The lengths of these strings and the numbers of stars and boundary points are built into the
// offsets worked out in the tests below, so a change here has to be carried over there.
constellation_file_record orion() {
    constellation_file_record r;
    r.abbreviation = "Ori";
    r.second_code = "Ori";
    r.name_en = "Orion";
    r.second_name_en = "Orionis";
    r.name_ja = "オリオン";
    r.second_name_ja = "オリオン座";
    r.label_ra_deg = 83.5f;
    r.label_dec_deg = 5.0f;
    r.stick_lines = {{27989, 26727, 26311}, {24436}};
    r.boundary = {{90.0f, 10.0f}, {75.0f, 10.0f}, {75.0f, -10.0f}};
    return r;
}

float float_at(const std::string& bytes, std::size_t offset) {
    float value = 0;
    // The floats follow strings of varying length and need not be aligned (the first one here is
    // at byte 51), so the bytes are copied instead of being read through a float pointer.
    std::memcpy(&value, bytes.data() + offset, 4);  // the test machine is little-endian
    return value;
}

}  // namespace

TEST(constellation_record, layout_and_round_trip) {
    std::string bytes;
    ASSERT_TRUE(encode_constellation_record(orion(), bytes));
    // Strings: 1+3, 1+3, 1+5, 1+7, 1+12, 1+15 bytes.
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes.substr(1, 3), "Ori");
    // This comes to 51, the first byte after the six strings.
    const std::size_t label = 4 + 4 + 6 + 8 + 13 + 16;
    EXPECT_FLOAT_EQ(float_at(bytes, label), 83.5f);
    EXPECT_EQ(static_cast<unsigned char>(bytes[label + 8]), 2u);  // stick lines
    EXPECT_EQ(static_cast<unsigned char>(bytes[label + 9]), 3u);  // stars of the first
    // Past the label position (8 bytes) and the count of lines (1) come a star count and three
    // numbers (1 + 12), then a star count and one number (1 + 4). That puts the boundary count at
    // byte 78 and the end of the record at 104.
    const std::size_t boundary = label + 9 + 1 + 12 + 1 + 4;
    EXPECT_EQ(bytes[boundary], 3);
    EXPECT_EQ(bytes[boundary + 1], 0);
    EXPECT_FLOAT_EQ(float_at(bytes, boundary + 2), 6.0f);  // 90 degrees as hours
    EXPECT_EQ(bytes.size(), boundary + 2 + 3 * 8);

    // Reading the second of two joined records correctly shows that the first was consumed to its
    // exact end.
    const auto records = decode_constellation_file(bytes + bytes);
    ASSERT_EQ(records.size(), 2u);
    const auto& r = records[1];
    EXPECT_EQ(r.abbreviation, "Ori");
    EXPECT_EQ(r.name_ja, "オリオン");
    EXPECT_EQ(r.second_name_ja, "オリオン座");
    EXPECT_EQ(r.stick_lines, orion().stick_lines);
    ASSERT_EQ(r.boundary.size(), 3u);
    EXPECT_FLOAT_EQ(r.boundary[0].ra_deg, 90.0f);
    EXPECT_FLOAT_EQ(r.boundary[2].dec_deg, -10.0f);
}

TEST(constellation_record, long_strings_are_cut_to_their_fields) {
    constellation_file_record r = orion();
    r.abbreviation = "Orion";
    r.name_en = std::string(40, 'x');
    r.name_ja = "みなみのかんむりみなみのかんむりみなみのかんむり";  // 24 characters, 72 bytes
    std::string bytes;
    ASSERT_TRUE(encode_constellation_record(r, bytes));
    const auto records = decode_constellation_file(bytes);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].abbreviation, "Orio");
    EXPECT_EQ(records[0].name_en.size(), 29u);
    EXPECT_EQ(records[0].name_ja.size(), 48u);  // 16 characters; a 17th would need byte 51
    EXPECT_TRUE(is_valid_utf8(records[0].name_ja));
}

// A line's star count is one byte, so a piece holds at most 255 stars. The first piece takes stars
// 1 to 255, and the second starts again at 255 and runs to 300, which is 46 stars. Without the
// repeated star the segment from 255 to 256 would be missing.
TEST(constellation_record, long_polylines_split_without_a_gap) {
    constellation_file_record r = orion();
    r.stick_lines.assign(1, {});
    for (int i = 1; i <= 300; ++i) r.stick_lines[0].push_back(i);
    std::string bytes;
    ASSERT_TRUE(encode_constellation_record(r, bytes));
    const auto records = decode_constellation_file(bytes);
    ASSERT_EQ(records.size(), 1u);
    const auto& lines = records[0].stick_lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 255u);
    EXPECT_EQ(lines[1].front(), lines[0].back());  // the pieces share their joining star
    EXPECT_EQ(lines[1].back(), 300);
    EXPECT_EQ(lines[0].size() + lines[1].size() - 1, 300u);
}

TEST(constellation_record, oversized_records_are_refused) {
    constellation_file_record too_many_points = orion();
    too_many_points.boundary.resize(max_boundary_points + 1);
    constellation_file_record too_many_lines = orion();
    // The number of lines is a single byte as well, and 256 is the first count that does not fit.
    too_many_lines.stick_lines.assign(256, {1, 2});
    std::string bytes = "keep";
    EXPECT_FALSE(encode_constellation_record(too_many_points, bytes));
    EXPECT_FALSE(encode_constellation_record(too_many_lines, bytes));
    // The earlier contents are still there with nothing added, so a refused record cannot leave
    // half of itself in a file being built.
    EXPECT_EQ(bytes, "keep");
}

TEST(constellation_record, reading_stops_at_a_broken_record) {
    std::string one;
    ASSERT_TRUE(encode_constellation_record(orion(), one));
    // Every cut inside the second record leaves exactly the first.
    for (std::size_t cut = 1; cut < one.size(); cut += 7) {
        const auto records = decode_constellation_file(one + one.substr(0, cut));
        EXPECT_EQ(records.size(), 1u) << cut;
    }
    // A negative boundary count is a broken record, not a huge one.
    std::string negative = one;
    // Three points of 8 bytes and the count's own 2 bytes are taken off the end: 104 - 24 - 2 =
    // 78. Two bytes of 0xff there are -1 as a signed number but 65535 as an unsigned one.
    const std::size_t count_at = one.size() - 3 * 8 - 2;
    negative[count_at] = '\xff';
    negative[count_at + 1] = '\xff';
    EXPECT_TRUE(decode_constellation_file(negative).empty());
}
