/*
 * Checks the two stored formats of the minor planets: the 36-byte binary element record and the
 * fixed-column names line, first singly and then as whole files in a scratch directory. The
 * record's bytes are put together by hand as well as decoded, because a round trip alone would
 * miss an error that encoder and decoder share. The conversions between mean motion and semi-major
 * axis are checked as well.
 */
#include "solar_system/minor_planet_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "tool_runner.h"

namespace {

// The layout is a 4-byte number, an 8-byte epoch at offset 4 and six 4-byte floats from offset 12:
// 4 + 8 + 24 = 36 bytes.
TEST(minor_planet_record, lays_out_every_field_little_endian_at_its_offset) {
    minor_planet_elements e;
    e.number = 136199;  // 0x00021407
    e.epoch_jd = 2459800.5;
    e.mean_anomaly_deg = 208.1f;
    e.perihelion_argument_deg = 151.1f;
    e.ascending_node_deg = 36.06f;
    e.inclination_deg = 43.79f;
    e.eccentricity = 0.432f;
    e.mean_motion_deg_per_day = 0.00175f;
    const auto b = encode_minor_planet_record(e);
    ASSERT_EQ(b.size(), 36u);
    EXPECT_EQ(b[0], 0x07);
    EXPECT_EQ(b[1], 0x14);
    EXPECT_EQ(b[2], 0x02);
    EXPECT_EQ(b[3], 0x00);
    std::uint64_t bits = 0;
    // Shifting the bytes into an integer gives the same value on a host of either byte order;
    // copying them straight into the double would not.
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(b[4 + i]) << (8 * i);
    double epoch = 0;
    std::memcpy(&epoch, &bits, 8);
    EXPECT_EQ(epoch, 2459800.5);
    // The order is that of the file: mean anomaly at 12, perihelion argument at 16, node at 20,
    // inclination at 24, eccentricity at 28, mean motion at 32.
    const float expected[] = {208.1f, 151.1f, 36.06f, 43.79f, 0.432f, 0.00175f};
    for (int k = 0; k < 6; ++k) {
        const int o = 12 + 4 * k;
        // The top byte is made unsigned before its shift, since a byte of 0x80 or more shifted by
        // 24 does not fit a signed 32-bit int.
        const std::uint32_t v = b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) |
                                (static_cast<std::uint32_t>(b[o + 3]) << 24);
        float f = 0;
        std::memcpy(&f, &v, 4);
        EXPECT_EQ(f, expected[k]) << "offset " << o;
    }
    const minor_planet_elements back = decode_minor_planet_record(b.data());
    EXPECT_EQ(back.number, e.number);
    EXPECT_EQ(back.epoch_jd, e.epoch_jd);
    EXPECT_EQ(back.inclination_deg, e.inclination_deg);
    EXPECT_EQ(back.mean_motion_deg_per_day, e.mean_motion_deg_per_day);
}

TEST(minor_planet_record, mean_motion_follows_keplers_third_law) {
    // Ceres: a = 2.7666 AU, n = 0.2142 deg/day (JPL SBDB, epoch 2022 Aug 9)
    EXPECT_NEAR(mean_motion_from_semi_major_axis(2.766619), 0.2142, 0.0002);
    EXPECT_NEAR(mean_motion_from_semi_major_axis(1.0), 0.985607669, 1e-12);
    // The two conversions must undo one another, here at 67.9 AU, far outside the asteroid belt.
    EXPECT_NEAR(semi_major_axis_from_mean_motion(mean_motion_from_semi_major_axis(67.9)), 67.9,
                1e-9);
}

TEST(minor_planet_file, keeps_whole_records_and_reports_an_incomplete_tail) {
    scratch_directory dir;
    const std::string path = dir.file("mp.dat");
    std::vector<minor_planet_elements> records(3);
    for (int i = 0; i < 3; ++i) records[i].number = i + 1;
    ASSERT_TRUE(write_minor_planet_file(path, records));
    std::vector<minor_planet_elements> back;
    ASSERT_TRUE(read_minor_planet_file(path, back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].number, 3);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        // Three bytes are less than one record, so they can only be an incomplete tail.
        out.write("\x01\x02\x03", 3);
    }
    // False here does not mean that nothing was read: the three whole records are in the result.
    // Their number is 3 and not 6, so a second read does not append to the first. A missing file
    // also gives false.
    EXPECT_FALSE(read_minor_planet_file(path, back));
    EXPECT_EQ(back.size(), 3u);
    EXPECT_FALSE(read_minor_planet_file(dir.file("missing.dat"), back));
}

// One row for the writer and the reader together. The Japanese text read back has its own field
// because it can differ from the entry: cut, stripped of its readings, or replaced by the English
// name.
struct name_case {
    const char* label;
    small_object_name entry;
    std::string expected_line;
    std::string japanese_read;  // what the reader takes from the Japanese columns
};

class small_object_name_line : public ::testing::TestWithParam<name_case> {};

TEST_P(small_object_name_line, writes_the_columns_and_reads_them_back) {
    const name_case& c = GetParam();
    std::string line;
    ASSERT_TRUE(format_small_object_name_line(c.entry, line));
    EXPECT_EQ(line, c.expected_line);
    std::string padded = line;
    // Sizes are in bytes. The longest line here is 30 bytes up to the Japanese column plus 21 in
    // it, so 79 adds blanks and cuts nothing; the parser has to drop those blanks again.
    padded.resize(79, ' ');  // as the line reader hands it over
    small_object_name back;
    ASSERT_TRUE(parse_small_object_name_line(padded, back));
    EXPECT_EQ(back.number, c.entry.number);
    EXPECT_EQ(back.dwarf, c.entry.dwarf);
    EXPECT_EQ(back.major, c.entry.major);
    // The writer keeps 19 bytes of the English name, so a longer one comes back shortened.
    EXPECT_EQ(back.english, c.entry.english.substr(0, 19));
    EXPECT_EQ(back.japanese, c.japanese_read);
}

// Columns in bytes: seven for the number, a blank, the D and * flags, 19 for the English name, a
// blank, then 21 for the Japanese. The readings for Iris make 42 bytes and are dropped, leaving
// four kanji in 12; the marked-up Flora takes 12 and stays. The label of a case becomes part of
// the test's name, so it must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, small_object_name_line,
    ::testing::Values(name_case{"dwarf_major",
                                {1, true, true, "Ceres", "ケレス"},
                                "      1 D*Ceres               ケレス",
                                "ケレス"},
                      name_case{"no_japanese_takes_english",
                                {136108, true, false, "Haumea", ""},
                                " 136108 D Haumea",
                                "Haumea"},
                      name_case{"seven_digit_number",
                                {9999999, false, false, "Last", "ラスト"},
                                "9999999   Last                ラスト",
                                "ラスト"},
                      // 21 bytes hold seven katakana: the eighth is not cut in two.
                      name_case{"japanese_cut_on_character",
                                {4015, false, false, "Wilson-Harrington", "ウィルソン・ハリントン"},
                                "   4015   Wilson-Harrington   ウィルソン・ハ",
                                "ウィルソン・ハ"},
                      name_case{"english_cut_to_19",
                                {5, false, false, "Abcdefghijklmnopqrstuvw", ""},
                                "      5   Abcdefghijklmnopqrs",
                                "Abcdefghijklmnopqrs"},
                      // A reading that does not fit is dropped rather than cut into broken markup.
                      name_case{"ruby_dropped_when_too_long",
                                {7, false, false, "Iris", "{虹|にじ}{女神|めがみ}{星|ほし}"},
                                "      7   Iris                虹女神星",
                                "虹女神星"},
                      name_case{"short_ruby_kept",
                                {8, false, false, "Flora", "{花|はな}"},
                                "      8   Flora               {花|はな}",
                                "{花|はな}"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(small_object_name_line, refuses_what_its_columns_cannot_hold) {
    std::string line;
    EXPECT_FALSE(format_small_object_name_line({0, false, false, "Zero", ""}, line));
    // Eight digits, one more than the column holds; 9999999 above is the largest that fits.
    EXPECT_FALSE(format_small_object_name_line({10000000, false, false, "Big", ""}, line));
    // A name of blanks counts as no name, as the reader would skip such a line.
    EXPECT_FALSE(format_small_object_name_line({3, false, false, "   ", ""}, line));
}

TEST(small_object_names_file, reader_skips_comments_blank_numbers_and_nameless_lines) {
    scratch_directory dir;
    const std::string path = dir.file("small_objects_name.dat");
    {
        // Binary mode keeps the mixed line ends as written. The carriage return after the first
        // name must not end up in its Japanese text.
        std::ofstream out(path, std::ios::binary);
        out << "% comment line\r\n";
        out << "      1 D*Ceres               ケレス\r\n";
        out << "           Nameless number\n";  // blank number field
        out << "     42  *\n";                  // no English name
        out << "  90377  *Sedna               セドナ\n";
        out << "      x   Junk\n";  // number does not parse
    }
    std::vector<small_object_name> entries;
    ASSERT_TRUE(read_small_object_names_file(path, entries));
    // Six lines give two entries, in file order; the skipped ones do not make the read fail.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].number, 1);
    EXPECT_TRUE(entries[0].dwarf);
    EXPECT_EQ(entries[0].japanese, "ケレス");
    EXPECT_EQ(entries[1].number, 90377);
    EXPECT_FALSE(entries[1].dwarf);
    EXPECT_TRUE(entries[1].major);
    EXPECT_EQ(entries[1].english, "Sedna");

    // What the writer makes, the reader takes back whole.
    ASSERT_TRUE(write_small_object_names_file(path, entries));
    std::vector<small_object_name> again;
    ASSERT_TRUE(read_small_object_names_file(path, again));
    // The file is written over, not added to, so there are two entries again and not more.
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].japanese, "セドナ");
    // An entry that the line format refuses makes the whole write report failure.
    EXPECT_FALSE(write_small_object_names_file(path, {{0, false, false, "Bad", ""}}));
    EXPECT_FALSE(read_small_object_names_file(dir.file("missing.dat"), again));
}

}  // namespace
