/*
 * Checks that numbers are stored low byte first at fixed sizes, and that files of fixed-size
 * records survive a round trip. The encode and decode functions given to the file calls use the
 * same byte helpers, so the second test rests on the first.
 */
#include "foundation/record_bytes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(record_bytes, fields_are_little_endian_whatever_the_machine) {
    unsigned char b[8] = {};
    put_le_u32(b, 0x01020304u);
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[3], 0x01);
    EXPECT_EQ(get_le_u32(b), 0x01020304u);
    put_le_f32(b, 1.0f);  // 0x3F800000
    EXPECT_EQ(b[2], 0x80);
    EXPECT_EQ(b[3], 0x3F);
    put_le_f64(b, -2.5);
    EXPECT_EQ(get_le_f64(b), -2.5);
    EXPECT_EQ(b[7], 0xC0);
    put_le_u16(b, 0xFFFE);  // a negative 16-bit field keeps its bits
    EXPECT_EQ(static_cast<std::int16_t>(get_le_u16(b)), -2);
    std::string s;
    append_le_u16(s, 0x0102);
    append_le_f32(s, 1.0f);
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0], '\x02');
    // The float starts at byte 2, after the 16-bit field, so reading has to work at an unaligned
    // address.
    EXPECT_EQ(get_le_f32(reinterpret_cast<const unsigned char*>(s.data()) + 2), 1.0f);
}

TEST(record_bytes, a_partial_record_at_the_end_fails_the_read) {
    const fs::path path =
        fs::temp_directory_path() / ("celvan_records_" + std::to_string(getpid()) + ".dat");
    const auto encode = [](std::uint32_t v) {
        std::array<unsigned char, 4> b{};
        put_le_u32(b.data(), v);
        return b;
    };
    const auto decode = [](const unsigned char* p) { return get_le_u32(p); };
    ASSERT_TRUE(write_fixed_records(path.string(), std::vector<std::uint32_t>{7, 9}, encode));
    std::vector<std::uint32_t> read;
    ASSERT_TRUE(read_fixed_records<4>(path.string(), read, decode));
    EXPECT_EQ(read, (std::vector<std::uint32_t>{7, 9}));
    // The temporary stream closes at the end of this statement, so the file holds 10 bytes before
    // it is read: two records of 4 and 2 left over.
    std::ofstream(path, std::ios::binary | std::ios::app) << "xy";
    EXPECT_FALSE(read_fixed_records<4>(path.string(), read, decode));
    EXPECT_EQ(read.size(), 2u);  // the whole records before the cut
    // read still holds two records here, so the last check shows that a file that can't be opened
    // empties the output.
    fs::remove(path);
    EXPECT_FALSE(read_fixed_records<4>(path.string(), read, decode));
    EXPECT_TRUE(read.empty());
}
