/*
 * Checks the path from raw star sources to the files the program reads, on small inputs held in
 * memory. JSON strings, short text tables and a zone file assembled byte by byte go through the
 * source readers into one star_catalogue_sources. build_star_catalogue then joins them by HIP
 * number into records, names and exoplanet lines. The last test encodes records and names and
 * reads them back through the program's own parsers. The fixture stars are chosen so that each one
 * meets a different rule of the join, so changing one of them shifts the counts and orders
 * expected further down.
 */
#include "tools/lib/star_sources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text_columns.h"

namespace {

// Parallax is in hundredths of a milliarcsecond, the unit stored in the file: 37921 reads back as
// 379.21 mas.
struct zone_star {
    std::int32_t hip;
    std::uint8_t component;
    std::int32_t parallax_centi_mas;
};

// Appends the lowest byte first by shifting, so the result does not depend on the byte order of
// the machine: 0x100 becomes 00 01 00 00.
void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(static_cast<unsigned char>(v >> (8 * i)));
}

// A stellarium zone file of 28-byte Hipparcos records at level 0 (20 zones), all stars in the
// first and last zones.
std::string zone_file(const std::vector<zone_star>& stars, std::uint32_t type = 0,
                      std::uint32_t extra_count = 0) {
    // Layout: eight header words (32 bytes), twenty zone counts (80 bytes), then the records. The
    // second word is the record type and the fifth, at byte 16, the level; the tests below alter
    // both.
    std::string f;
    for (std::uint32_t v : {0x835f040au, type, 0u, 8u, 0u, 0xfffff830u, 0x3200u, 0x100u})
        put_u32(f, v);
    // Records carry no zone number; only the counts tell which zone they belong to. Five stars
    // give 2 in zone 0 and 3 in zone 19, so a reader has to pass the empty zones between them
    // correctly. A single star gives 0 and 1.
    const std::uint32_t first = static_cast<std::uint32_t>(stars.size() / 2);
    for (int z = 0; z < 20; ++z) {
        std::uint32_t count = z == 0    ? first
                              : z == 19 ? static_cast<std::uint32_t>(stars.size()) - first
                                        : 0;
        // Raises a count without adding records, so that the table promises more data than the
        // file holds.
        if (z == 5) count += extra_count;
        put_u32(f, count);
    }
    for (const zone_star& s : stars) {
        // Bytes not set below stay zero; the reader tests look only at number, component and
        // parallax.
        std::string r(28, '\0');
        // The number takes 24 bits, and a negative one keeps its two's complement form: -5 is
        // stored as FB FF FF.
        const auto hip = static_cast<std::uint32_t>(s.hip) & 0xFFFFFF;
        r[0] = static_cast<char>(hip & 0xFF);
        r[1] = static_cast<char>((hip >> 8) & 0xFF);
        r[2] = static_cast<char>((hip >> 16) & 0xFF);
        r[3] = static_cast<char>(s.component);
        const auto plx = static_cast<std::uint32_t>(s.parallax_centi_mas);
        std::memcpy(&r[24], &plx, 4);  // the test machine is little-endian
        f += r;
    }
    return f;
}

// Eight features, each for one case: 45 has an empty colour, 46 no magnitude, one id is not a
// number, and 32349 comes twice with different magnitudes. 47 and 48 are sound here and drop out
// only in the join, for want of a parallax.
const char* d3_stars_json = R"({"type":"FeatureCollection","features":[
 {"type":"Feature","id":32349,"properties":{"mag":-1.44,"bv":"0.009"},
  "geometry":{"type":"Point","coordinates":[101.2872,-16.7161]}},
 {"type":"Feature","id":71683,"properties":{"mag":-0.01,"bv":"0.710"},
  "geometry":{"type":"Point","coordinates":[-140.0979,-60.834]}},
 {"type":"Feature","id":45,"properties":{"mag":9.59,"bv":""},
  "geometry":{"type":"Point","coordinates":[0.1339,-72.2027]}},
 {"type":"Feature","id":46,"properties":{"bv":"0.1"},
  "geometry":{"type":"Point","coordinates":[1,2]}},
 {"type":"Feature","id":47,"properties":{"mag":8.0,"bv":"0.1"},
  "geometry":{"type":"Point","coordinates":[1,2]}},
 {"type":"Feature","id":48,"properties":{"mag":8.0,"bv":"0.1"},
  "geometry":{"type":"Point","coordinates":[1,2]}},
 {"type":"Feature","id":"x","properties":{"mag":1},"geometry":{"type":"Point","coordinates":[1,2]}},
 {"type":"Feature","id":32349,"properties":{"mag":5.0,"bv":"1"},
  "geometry":{"type":"Point","coordinates":[0,0]}}
]})";

// Covers a Greek letter alone, one with a number, a Latin letter, an empty name, an empty
// Flamsteed number and a key that is not a HIP number.
const char* d3_names_json = R"({
 "32349":{"name":"Sirius","bayer":"α","flam":"9","ja":"シリウス","c":"CMa"},
 "71683":{"name":"Rigil Kentaurus","bayer":"α1","flam":"","c":"Cen"},
 "45":{"name":"","bayer":"c","flam":"12","c":"Oct"},
 "bogus":{"name":"x"}
})";

// Runs each reader once and returns the filled sources, which a test may extend before the join.
// The checks are EXPECT because gtest's ASSERT macros can only be used in functions returning
// void.
star_catalogue_sources fixture_sources() {
    star_catalogue_sources s;
    EXPECT_TRUE(read_d3_stars(d3_stars_json, s.stars));
    EXPECT_TRUE(read_d3_star_names(d3_names_json, s.d3_names));
    EXPECT_TRUE(read_stellarium_hip_zones(zone_file({{32349, 0, 37921},
                                                     {71683, 1, 74212},
                                                     {71683, 2, 1},
                                                     {45, 0, 250},
                                                     {0, 0, 99},
                                                     {48, 0, 0}}),
                                          s.parallax_mas));
    // Tabs and spaces both separate the columns, and the heading and the malformed line must do no
    // harm to the good rows.
    read_hip_value_table("# HIP PlxErr\n32349\t1.58\n71683 1.3\n45\t0.3\nbad line\n",
                         s.parallax_error_mas);
    read_hip_number_set("# HIP, WDS\n71683\t14396-6050\t2015\n12x 1\n", s.multiple_stars);
    // The second name, for 32349, must lose to the d3 name; 45 has no d3 name and takes this one.
    read_stellarium_star_names("# names\n    45|_(\"Fortyfive\") 1,2\n 32349|_(\"Other\") 1\n",
                               s.stellarium_names);
    return s;
}

}  // namespace

TEST(read_d3_stars, positions_magnitudes_and_colours) {
    std::vector<d3_star> stars;
    ASSERT_TRUE(read_d3_stars(d3_stars_json, stars));
    // id 46 (no magnitude) and "x" are left out; the duplicate of 32349 is kept for the join.
    ASSERT_EQ(stars.size(), 6u);
    EXPECT_EQ(stars[0].hip, 32349);
    EXPECT_FLOAT_EQ(stars[0].v_magnitude, -1.44f);
    EXPECT_TRUE(stars[0].has_b_minus_v);
    // -140.0979 + 360 = 219.9021.
    EXPECT_NEAR(stars[1].ra_deg, 219.9021f, 1e-3);  // negative longitude is RA beyond 180
    EXPECT_FALSE(stars[2].has_b_minus_v);
    std::string error;
    // Well-formed JSON that is no feature collection is refused, and so is JSON that breaks off.
    EXPECT_FALSE(read_d3_stars("{\"type\":\"x\"}", stars, &error));
    EXPECT_FALSE(read_d3_stars("[", stars, &error));
}

TEST(read_stellarium_hip_zones, parallaxes_first_component_wins) {
    std::map<std::int32_t, float> plx;
    // 71683 appears as components 1 and 2; the parallax 74212 of the first must stand, not the 5
    // of the second.
    ASSERT_TRUE(read_stellarium_hip_zones(
        zone_file({{32349, 0, 37921}, {71683, 1, 74212}, {71683, 2, 5}, {0, 0, 7}, {-5, 0, 7}}),
        plx));
    ASSERT_EQ(plx.size(), 2u);  // HIP 0 and negative numbers are no Hipparcos stars
    EXPECT_FLOAT_EQ(plx[32349], 379.21f);
    EXPECT_FLOAT_EQ(plx[71683], 742.12f);
}

TEST(read_stellarium_hip_zones, other_and_broken_files_are_refused) {
    std::map<std::int32_t, float> plx;
    std::string error;
    std::string wrong_magic = zone_file({{1, 0, 1}});
    wrong_magic[0] = 0;
    std::string huge_level = zone_file({{1, 0, 1}});
    // Byte 16 is the low byte of the level word, so the file now claims level 40.
    huge_level[16] = 40;
    const std::string cases[] = {
        zone_file({{1, 0, 1}}, 1),             // records of stars without HIP numbers
        zone_file({{1, 0, 1}}, 0, 1000),       // counts beyond the file
        zone_file({{1, 0, 1}}).substr(0, 40),  // zone table cut
        wrong_magic,
        huge_level,
        "",
    };
    for (const std::string& bytes : cases) {
        EXPECT_FALSE(read_stellarium_hip_zones(bytes, plx, &error));
        EXPECT_FALSE(error.empty());
    }
    // The map is shared by all the cases, so an entry left behind by any refused file would show
    // here.
    EXPECT_TRUE(plx.empty());
}

// Letters count from 0 for alpha to 23 for omega, and 255 means none, for letter and number alike.
// Trailing text or a number too large for a byte voids the whole designation, letter included.
TEST(parse_bayer_designation, letters_numbers_and_non_greek) {
    struct row {
        const char* text;
        int letter, number;
    } rows[] = {{"α", 0, 255},  {"α1", 0, 1},      {"ω12", 23, 12},   {"c", 255, 255},
                {"", 255, 255}, {"β1x", 255, 255}, {"γ999", 255, 255}};
    for (const row& r : rows) {
        // Both start at 0, not 255, so an expected 255 must have been written by the parser.
        std::uint8_t letter = 0, number = 0;
        parse_bayer_designation(r.text, letter, number);
        EXPECT_EQ(letter, r.letter) << r.text;
        EXPECT_EQ(number, r.number) << r.text;
    }
}

TEST(build_star_catalogue, joins_positions_parallaxes_and_designations) {
    star_catalogue_sources s = fixture_sources();
    // The second host has no record in the catalogue and must yield no line.
    s.exoplanet_hosts = {{71683, "alpha Cen"}, {99999, "not in catalogue"}};
    s.translated_japanese = {{71683, "リギル・ケンタウルス(Rigil Kentaurus)"},
                             {32349, "ignored: d3 has one"}};
    const built_star_catalogue built = build_star_catalogue(s);

    // 47 has no parallax, 48 a zero one (no error either); the second 32349 is a duplicate.
    ASSERT_EQ(built.records.size(), 3u);
    // The counter covers 47 and 48. Star 45 is the one counted as lacking a colour; it stays in
    // and gets the default.
    EXPECT_EQ(built.without_parallax, 2u);
    EXPECT_EQ(built.without_b_minus_v, 1u);

    const hip_file_record& sirius = built.records[0];
    EXPECT_EQ(sirius.hip, 32349);
    EXPECT_FLOAT_EQ(sirius.v_magnitude, -1.44f);  // the first source record, not the duplicate
    EXPECT_FLOAT_EQ(sirius.parallax_mas, 379.21f);
    EXPECT_FLOAT_EQ(sirius.parallax_error_mas, 1.58f);
    EXPECT_EQ(sirius.multiplicity, 0);
    EXPECT_EQ(sirius.bayer_letter, 0);
    EXPECT_EQ(sirius.bayer_number, 255);
    EXPECT_EQ(sirius.flamsteed, 9);
    EXPECT_EQ(sirius.constellation, 11);

    const hip_file_record& alpha_cen = built.records[1];
    // Set because 71683 is in the multiple star table. Its "α1" splits into letter 0 and number 1,
    // and its empty Flamsteed field becomes -1.
    EXPECT_EQ(alpha_cen.multiplicity, 1);
    EXPECT_EQ(alpha_cen.bayer_number, 1);
    EXPECT_EQ(alpha_cen.flamsteed, -1);
    EXPECT_EQ(alpha_cen.constellation, 31);

    const hip_file_record& faint = built.records[2];
    EXPECT_FLOAT_EQ(faint.b_minus_v, default_b_minus_v);
    EXPECT_EQ(faint.bayer_letter, 255);  // a Latin letter is no Bayer letter here
    EXPECT_EQ(faint.flamsteed, 12);
    EXPECT_EQ(faint.constellation, 58);  // Oct

    // Names in HIP order; d3 first, stellarium where d3 has none, English standing in for a
    // missing Japanese name; bright stars marked.
    ASSERT_EQ(built.names.size(), 3u);
    EXPECT_EQ(built.names[0].hip, 45);
    EXPECT_EQ(built.names[0].name_en, "Fortyfive");
    EXPECT_EQ(built.names[0].name_ja, "Fortyfive");
    EXPECT_EQ(built.names[0].mark, ' ');
    EXPECT_EQ(built.names[1].name_en, "Sirius");
    EXPECT_EQ(built.names[1].name_ja, "シリウス");
    EXPECT_EQ(built.names[1].mark, '*');
    // The translated name loses its bracketed Latin part.
    EXPECT_EQ(built.names[2].name_ja, "リギル・ケンタウルス");
    EXPECT_EQ(built.japanese_from_translation, 1u);
    EXPECT_EQ(built.japanese_from_english, 1u);

    ASSERT_EQ(built.exoplanet_lines.size(), 1u);
    std::int32_t host = 0;
    // The program's own parser must find the host number in the line that was written.
    ASSERT_TRUE(parse_exoplanet_line(built.exoplanet_lines[0], host));
    EXPECT_EQ(host, 71683);
}

TEST(build_star_catalogue, files_read_back_as_the_program_reads_them) {
    const built_star_catalogue built = build_star_catalogue(fixture_sources());

    // Records have a fixed size, so the file length is exactly their count times that size.
    const std::string hip = encode_hip_file(built.records);
    ASSERT_EQ(hip.size(), built.records.size() * hip_record_size);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(hip.data(), 1, hip.size(), f);
    // Switching a stream from writing to reading needs a repositioning call; this one also returns
    // to the first record.
    std::rewind(f);
    std::vector<std::int32_t> read;
    hip_file_record record;
    while (read_hip_record(f, record)) read.push_back(record.hip);
    std::fclose(f);
    // Records keep the order of the source, unlike the names below, which are sorted by HIP
    // number.
    EXPECT_EQ(read, (std::vector<std::int32_t>{32349, 71683, 45}));

    const std::string names = format_star_names_file(built.names);
    f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(names.data(), 1, names.size(), f);
    std::rewind(f);
    std::string line;
    std::vector<std::string> english;
    while (read_text_line(line, f, star_name_line_length)) {
        star_name_line entry;
        ASSERT_TRUE(parse_star_name_line(line, entry)) << line;  // the comment line is skipped
        english.push_back(entry.name_en);
    }
    std::fclose(f);
    EXPECT_EQ(english, (std::vector<std::string>{"Fortyfive", "Sirius", "Rigil Kentaurus"}));
}
