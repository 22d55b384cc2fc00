/*
 * Checks the two file formats of the NGC data, working on bytes and on files in a scratch
 * directory. Catalogue records of 21 bytes are encoded, compared byte by byte at fixed offsets and
 * decoded again. Name lines of 41 columns are formatted, checked column by column and parsed back,
 * with the cases that do not fit. The file functions are then tried on whole, damaged and missing
 * files, where a false result does not always mean that nothing was read.
 */
#include "deep_sky/ngc_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "tool_runner.h"

namespace {

TEST(ngc_record, lays_out_every_field_little_endian_at_its_offset) {
    ngc_record r;
    r.number = 7840;  // 0x1EA0
    r.catalogue = 0;
    r.ra_deg = 10.684708f;
    r.dec_deg = -41.269065f;
    r.type = 8;
    r.magnitude = 4.36f;
    r.major_axis_arcmin = 177.83f;
    r.spare = 0x5A;
    const auto b = encode_ngc_record(r);
    ASSERT_EQ(b.size(), 21u);
    EXPECT_EQ(b[0], 0xA0);
    EXPECT_EQ(b[1], 0x1E);
    EXPECT_EQ(b[2], 0);
    // Puts the float together by shifts, so the check holds on a host of either byte order. The
    // top byte is widened to unsigned first, because shifting a value of 0x80 or more by 24 would
    // overflow an int.
    const auto f32_at = [&](int offset) {
        const std::uint32_t v = b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) |
                                (static_cast<std::uint32_t>(b[offset + 3]) << 24);
        float f = 0;
        std::memcpy(&f, &v, 4);
        return f;
    };
    EXPECT_EQ(f32_at(3), r.ra_deg);
    EXPECT_EQ(f32_at(7), r.dec_deg);
    EXPECT_EQ(b[11], 8);
    EXPECT_EQ(f32_at(12), r.magnitude);
    EXPECT_EQ(f32_at(16), r.major_axis_arcmin);
    EXPECT_EQ(b[20], 0x5A);

    const ngc_record back = decode_ngc_record(b.data());
    // Exact comparison is right even for the floats, as encoding moves their bits and does no
    // arithmetic.
    EXPECT_EQ(back.number, r.number);
    EXPECT_EQ(back.catalogue, r.catalogue);
    EXPECT_EQ(back.ra_deg, r.ra_deg);
    EXPECT_EQ(back.dec_deg, r.dec_deg);
    EXPECT_EQ(back.spare, r.spare);
}

TEST(ngc_record, negative_number_survives_the_round_trip) {
    ngc_record r;
    // Stored as FE FF; a reader that did not extend the sign from 16 bits would give 65534.
    r.number = -2;
    EXPECT_EQ(decode_ngc_record(encode_ngc_record(r).data()).number, -2);
}

TEST(ngc_file, keeps_whole_records_and_reports_an_incomplete_tail) {
    scratch_directory dir;
    const std::string path = dir.file("ngc.dat");
    std::vector<ngc_record> records(2);
    records[0].number = 224;
    records[1].number = 1976;
    ASSERT_TRUE(write_ngc_file(path, records));
    std::vector<ngc_record> back;
    ASSERT_TRUE(read_ngc_file(path, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].number, 1976);

    {
        // The inner block closes the stream, so the five extra bytes are on disk before the file
        // is read again.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write("\x01\x02\x03\x04\x05", 5);
    }
    // False here means an incomplete tail, not an empty result: the two whole records are still
    // delivered, and the vector is refilled, not added to.
    EXPECT_FALSE(read_ngc_file(path, back));
    EXPECT_EQ(back.size(), 2u);
    EXPECT_FALSE(read_ngc_file(dir.file("missing.dat"), back));
}

// One row of the table below. expected_name differs from name where the writer cuts the name or
// trims its blanks.
struct name_line_case {
    const char* label;
    std::string name;
    bool ic;
    std::int16_t number;
    std::string expected_name;  // after writing and reading back
};

class ngc_name_line : public ::testing::TestWithParam<name_line_case> {};

TEST_P(ngc_name_line, writes_the_columns_and_reads_them_back) {
    const name_line_case& c = GetParam();
    std::string line;
    ASSERT_TRUE(format_ngc_name_line({c.name, c.ic, c.number}, line));
    // 35 name columns, a blank, the IC mark and four columns of number make 41.
    ASSERT_EQ(line.size(), 41u);
    EXPECT_EQ(line[35], ' ');
    EXPECT_EQ(line[36], c.ic ? 'I' : ' ');
    char number[8];
    // The number is set to the right of its four columns, so 224 is written with one blank before
    // it.
    std::snprintf(number, sizeof number, "%4d", c.number);
    EXPECT_EQ(line.substr(37), number);
    ngc_name back;
    ASSERT_TRUE(parse_ngc_name_line(line, back));
    EXPECT_EQ(back.name, c.expected_name);
    EXPECT_EQ(back.ic, c.ic);
    EXPECT_EQ(back.number, c.number);
}

// Exactly as long as the name field, so this name must survive whole while one more byte would be
// cut.
const std::string name35 = "Great Nebula in Andromeda, the Gre!";  // 35 bytes

INSTANTIATE_TEST_SUITE_P(
    cases, ngc_name_line,
    ::testing::Values(name_line_case{"plain", "Andromeda Galaxy", false, 224, "Andromeda Galaxy"},
                      name_line_case{"ic_object", "Starburst Galaxy", true, 10, "Starburst Galaxy"},
                      name_line_case{"fills_35_columns", name35, false, 9999, name35},
                      name_line_case{"cut_to_35", name35 + "XYZ", false, 1, name35},
                      // "γ" is two bytes at 34..35: it would end in column 35, so it goes whole.
                      name_line_case{"cut_on_character", std::string(34, 'a') + "\xCE\xB3 Cas",
                                     false, 59, std::string(34, 'a')},
                      name_line_case{"outer_blanks_dropped", "  Helix Nebula  ", false, 7293,
                                     "Helix Nebula"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ngc_name_line, number_outside_its_columns_is_refused) {
    std::string line;
    // 0 and 10000 lie just outside the numbers 1 to 9999 that the writer takes. One such entry
    // also makes writing the whole names file fail.
    EXPECT_FALSE(format_ngc_name_line({"x", false, 0}, line));
    EXPECT_FALSE(format_ngc_name_line({"x", false, 10000}, line));
    scratch_directory dir;
    EXPECT_FALSE(write_ngc_names_file(dir.file("names.dat"), {{"x", false, 10000}}));
}

TEST(ngc_name_line, reader_takes_only_its_columns) {
    ngc_name entry;
    // Column 35 holds a character: it is never part of the name.
    std::string line = std::string(35, 'N') + "X" + "I" + "  12";
    ASSERT_TRUE(parse_ngc_name_line(line, entry));
    EXPECT_EQ(entry.name, std::string(35, 'N'));
    EXPECT_TRUE(entry.ic);
    EXPECT_EQ(entry.number, 12);

    // The first line is long enough but has no digits in its number columns; the second ends
    // before they begin.
    EXPECT_FALSE(parse_ngc_name_line(std::string(36, ' ') + "  ab", entry));
    EXPECT_FALSE(parse_ngc_name_line("Too short", entry));
    // Beyond 70 characters nothing counts, not even a number.
    EXPECT_FALSE(parse_ngc_name_line(std::string(70, ' ') + "1234", entry));
}

TEST(ngc_names_file, skips_unparsable_lines_and_reads_cp932) {
    scratch_directory dir;
    const std::string path = dir.file("names.dat");
    {
        std::ofstream out(path, std::ios::binary);
        out << "Andromeda Galaxy                      224\r\n";
        out << "no number here\n";
        // "アンドロメダ" in CP932
        out << "\x83\x41\x83\x93\x83\x68\x83\x8D\x83\x81\x83\x5F" << std::string(23, ' ')
            << "    31\n";
    }
    // The CP932 name takes 12 bytes and its 23 blanks fill the 35 name columns, so the number ends
    // in column 40 as in the first line. The line without a number leaves no empty entry between
    // the two.
    std::vector<ngc_name> entries;
    ASSERT_TRUE(read_ngc_names_file(path, entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].number, 224);
    EXPECT_EQ(entries[0].name, "Andromeda Galaxy");
    EXPECT_EQ(entries[1].name, "アンドロメダ");
    EXPECT_EQ(entries[1].number, 31);
    EXPECT_FALSE(read_ngc_names_file(dir.file("missing.dat"), entries));
}

}  // namespace
