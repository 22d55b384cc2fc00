/*
 * Checks three stored forms of the star data by encoding known values and parsing them back: the
 * 45-byte binary star record, the star name line and the exoplanet host line. The record is also
 * compared byte by byte, because a round trip alone would still pass if writer and reader shared
 * the same wrong offset. Name lines travel through a temporary stream and read_text_line, so
 * comment lines and line endings are exercised as well. Constellation lookup and UTF-8 cutting are
 * checked directly against expected values.
 */
#include "deep_sky/star_catalogue_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/text_columns.h"
#include "foundation/text_encoding.h"

namespace {

// Writes text to a temporary stream and gives every line read_text_line reads from it.
std::vector<std::string> lines_as_read(const std::string& text, int n) {
    std::FILE* f = std::tmpfile();
    // EXPECT is needed here because ASSERT returns void and would not compile in a function with a
    // result; the next line leaves by hand instead.
    EXPECT_NE(f, nullptr);
    if (!f) return {};
    std::fwrite(text.data(), 1, text.size(), f);
    // A stream opened for both writing and reading must be repositioned before the first read
    // after a write.
    std::rewind(f);
    std::vector<std::string> lines;
    std::string line;
    while (read_text_line(line, f, n)) lines.push_back(line);
    std::fclose(f);
    return lines;
}

hip_file_record sirius() {
    hip_file_record r;
    r.hip = 32349;
    r.ra_deg = 101.2872f;
    r.dec_deg = -16.7161f;
    r.parallax_mas = 379.21f;
    r.parallax_error_mas = 1.58f;
    r.v_magnitude = -1.44f;
    r.b_minus_v = 0.009f;
    r.multiplicity = 1;
    r.flamsteed = 9;
    // Letters count from 0 for alpha, so zero cannot mean "no letter"; 255 does that.
    r.bayer_letter = 0;
    r.constellation = 11;  // CMa
    r.component = 'A';
    return r;
}

}  // namespace

TEST(hip_record, fields_sit_at_their_offsets_little_endian) {
    const auto bytes = encode_hip_record(sirius());
    ASSERT_EQ(bytes.size(), 45u);
    // 32349 = 0x7E5D
    EXPECT_EQ(bytes[0], 0x5D);
    EXPECT_EQ(bytes[1], 0x7E);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 0);
    // V = -1.44f: IEEE bits 0xBFB851EC, least significant byte first at offset 28.
    EXPECT_EQ(bytes[28], 0xEC);
    EXPECT_EQ(bytes[31], 0xBF);
    EXPECT_EQ(bytes[38], 1);  // multiplicity
    // A two-byte field at the odd offset 39 shows that the record is packed, with no alignment
    // padding.
    EXPECT_EQ(bytes[39], 9);  // Flamsteed low byte
    EXPECT_EQ(bytes[40], 0);
    EXPECT_EQ(bytes[41], 0);    // alpha
    EXPECT_EQ(bytes[42], 255);  // no Bayer number
    EXPECT_EQ(bytes[43], 11);
    EXPECT_EQ(bytes[44], 'A');
}

TEST(hip_record, file_round_trip_and_truncated_tail) {
    hip_file_record plain;
    // The fields not set here keep their defaults, which must come back below as the markers for
    // absent values.
    plain.hip = 120416;
    plain.parallax_mas = -0.5f;  // negative parallaxes are kept in the file; the reader drops them
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(write_hip_record(f, sirius()));
    ASSERT_TRUE(write_hip_record(f, plain));
    std::fwrite("\x01\x02\x03", 1, 3, f);  // a truncated third record
    std::rewind(f);

    hip_file_record a, b, c;
    ASSERT_TRUE(read_hip_record(f, a));
    ASSERT_TRUE(read_hip_record(f, b));
    EXPECT_FALSE(read_hip_record(f, c));
    std::fclose(f);

    EXPECT_EQ(a.hip, 32349);
    EXPECT_FLOAT_EQ(a.parallax_mas, 379.21f);
    EXPECT_FLOAT_EQ(a.v_magnitude, -1.44f);
    EXPECT_EQ(a.flamsteed, 9);
    EXPECT_EQ(a.component, 'A');
    EXPECT_EQ(b.hip, 120416);
    EXPECT_EQ(b.flamsteed, -1);  // 0xFFFF read back as -1
    EXPECT_EQ(b.bayer_letter, 255);
    EXPECT_EQ(b.constellation, 255);
    EXPECT_EQ(b.component, ' ');
    EXPECT_FLOAT_EQ(b.parallax_mas, -0.5f);
}

TEST(constellation_abbreviations, order_and_case_blind_lookup) {
    EXPECT_STREQ(constellation_abbreviation(0), "And");
    EXPECT_STREQ(constellation_abbreviation(16), "Ori");
    EXPECT_STREQ(constellation_abbreviation(87), "Aql");
    // The last valid index is 87. find_constellation answers 88 for "not found", and that value
    // maps to an empty abbreviation.
    EXPECT_STREQ(constellation_abbreviation(88), "");
    EXPECT_STREQ(constellation_abbreviation(-1), "");
    EXPECT_EQ(find_constellation("cma"), 11);
    EXPECT_EQ(find_constellation("UMA"), 13);
    EXPECT_EQ(find_constellation("Xyz"), 88);
    EXPECT_EQ(find_constellation(""), 88);
    // A prefix match would give 0 for And; the whole text has to match.
    EXPECT_EQ(find_constellation("Andr"), 88);
}

TEST(utf8_fit_bytes, never_cuts_a_character) {
    struct row {
        const char* text;
        std::size_t max;
        const char* expected;
    } rows[] = {
        {"Sirius", 20, "Sirius"}, {"Sirius", 3, "Sir"}, {"シリウス", 9, "シリウ"},
        {"シリウス", 8, "シリ"},  // the third character would need byte 9
        {"aシ", 3, "a"},          {"αβ", 3, "α"},       {"", 5, ""},
    };
    // Kana take three bytes and Greek letters two, so "αβ" cut at 3 keeps α and drops β, which
    // would need byte 4.
    for (const row& r : rows) EXPECT_EQ(utf8_fit_bytes(r.text, r.max), r.expected) << r.text;
}

TEST(star_name_line, written_lines_read_back_through_the_column_reader) {
    // The expected text keeps 11 characters, 33 bytes; a twelfth would need 36 and overrun the
    // column.
    const std::string long_ja = "デネブ・アル・オカブ・ボレアリス";  // 16 characters, 48 bytes
    struct row {
        star_name_line entry;
        std::string en;
        std::string ja;
    } rows[] = {
        {{32349, '*', "Sirius", "シリウス"}, "Sirius", "シリウス"},
        {{7, ' ', "Bidelman's Helium Variable Star", "x"}, "Bidelman's Helium Va", "x"},
        {{120416, ' ', "Deneb el Okab", long_ja}, "Deneb el Okab", "デネブ・アル・オカブ・"},
    };
    std::string file = "% comment line\n";
    for (const row& r : rows) file += format_star_name_line(r.entry) + "\r\n";
    const auto lines = lines_as_read(file, star_name_line_length);
    // Three lines from four written: the "%" line is dropped by the reader. Stopping here on a
    // mismatch also keeps rows[i] within bounds.
    ASSERT_EQ(lines.size(), std::size(rows));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        star_name_line back;
        ASSERT_TRUE(parse_star_name_line(lines[i], back)) << lines[i];
        EXPECT_EQ(back.hip, rows[i].entry.hip);
        EXPECT_EQ(back.mark, rows[i].entry.mark);
        EXPECT_EQ(back.name_en, rows[i].en);
        EXPECT_EQ(back.name_ja, rows[i].ja);
        EXPECT_TRUE(is_valid_utf8(back.name_ja));
    }
}

TEST(star_name_line, reader_skips_incomplete_lines) {
    star_name_line entry;
    EXPECT_FALSE(parse_star_name_line("   677 Alpheratz", entry));  // no Japanese column
    EXPECT_FALSE(parse_star_name_line("       Alpheratz            x", entry));  // no HIP
    EXPECT_FALSE(parse_star_name_line("   677                     x", entry));   // no English
    // A seven-digit number would shift the columns after it, so the formatter answers with an
    // empty string.
    EXPECT_FALSE(format_star_name_line({1000000, ' ', "a", "b"}).size());        // HIP too wide
}

TEST(exoplanet_line, host_number_from_column_15) {
    std::int32_t hip = 0;
    ASSERT_TRUE(parse_exoplanet_line(format_exoplanet_line("51 Peg", 113357), hip));
    EXPECT_EQ(hip, 113357);
    // A long label is cut so that the number still begins at column 15.
    ASSERT_TRUE(parse_exoplanet_line(format_exoplanet_line("HD 209458 and more", 108859), hip));
    EXPECT_EQ(hip, 108859);
    EXPECT_FALSE(parse_exoplanet_line("short line", hip));
    // This line is long enough to reach the number column but holds no digits there.
    EXPECT_FALSE(parse_exoplanet_line("% comment line  none", hip));
}
