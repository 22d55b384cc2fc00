// Checks the catalogues built from the installed source packages (scripts/build-data), when they
// are there: the data directory is $CELVAN_DATA_DIR, else data/ of the source tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "deep_sky/constellation_format.h"
#include "deep_sky/star_catalogue_format.h"
#include "foundation/text_columns.h"
#include "foundation/text_encoding.h"

namespace {

// A variable that is set but empty counts as unset; otherwise the file names would start at the
// root directory.
std::string data_directory() {
    if (const char* dir = std::getenv("CELVAN_DATA_DIR"); dir && *dir) return dir;
    return std::string(CELVAN_TEST_DATA_DIR) + "/../../data";
}

std::string data_file(const char* name) {
    return data_directory() + "/" + name;
}

// Each test asks this first and skips itself when its file is absent, so a machine without the
// built data does not report failures.
bool present(const char* name) {
    return std::filesystem::exists(data_file(name));
}

}  // namespace

TEST(installed_catalogues, hip_dat_counts_and_known_stars) {
    if (!present("hip.dat")) GTEST_SKIP() << "no hip.dat in " << data_directory();
    std::FILE* f = std::fopen(data_file("hip.dat").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::map<std::int32_t, hip_file_record> stars;
    hip_file_record record;
    std::size_t count = 0, kept = 0;
    // A star is kept while its error is at most 0.575 of its parallax: 2 mas allows an error of up
    // to 1.15 mas. A negative parallax makes the limit negative, so it always drops the star. The
    // negated comparison counts a NaN as kept.
    while (read_hip_record(f, record)) {
        ++count;
        // The reader's parallax test.
        if (!(std::fabs(record.parallax_error_mas) > 0.575f * record.parallax_mas)) ++kept;
        // emplace leaves the first record of a number in place, so a repeated number makes the map
        // smaller than the count; the comparison after the loop relies on this.
        stars.emplace(record.hip, record);
    }
    std::fclose(f);
    EXPECT_GT(count, 110000u);
    EXPECT_LT(count, 120000u);
    EXPECT_EQ(stars.size(), count);  // no HIP number twice
    EXPECT_GT(kept, 90000u);

    ASSERT_TRUE(stars.count(32349));
    const hip_file_record& sirius = stars[32349];
    EXPECT_NEAR(sirius.v_magnitude, -1.44f, 1e-4);
    EXPECT_NEAR(sirius.parallax_mas, 379.21f, 1e-3);
    EXPECT_NEAR(sirius.ra_deg, 101.287f, 0.01);
    EXPECT_NEAR(sirius.dec_deg, -16.716f, 0.01);
    EXPECT_STREQ(constellation_abbreviation(sirius.constellation), "CMa");
    // Bayer letters count from 0, so 0 is alpha: Sirius is Alpha Canis Majoris.
    EXPECT_EQ(sirius.bayer_letter, 0);

    // The four star targets must pass the reader's parallax test.
    for (std::int32_t hip : {71683, 32349, 17702, 36850}) {
        ASSERT_TRUE(stars.count(hip)) << hip;
        const hip_file_record& r = stars[hip];
        // The ratio test alone would let a parallax of 0 with an error of 0 through, and no
        // distance can be had from that.
        EXPECT_GT(r.parallax_mas, 0.0f) << hip;
        EXPECT_LE(std::fabs(r.parallax_error_mas), 0.575f * r.parallax_mas) << hip;
    }
}

TEST(installed_catalogues, star_names_read_back) {
    if (!present("star_names_HIP.dat")) GTEST_SKIP() << "no star_names_HIP.dat";
    std::FILE* f = std::fopen(data_file("star_names_HIP.dat").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string line;
    std::map<std::int32_t, star_name_line> names;
    // The length limit bounds what one call takes from the file. Lines that do not parse are
    // passed over, so only the size of the map and the known entry show that the columns were read
    // rightly.
    while (read_text_line(line, f, star_name_line_length)) {
        star_name_line entry;
        if (parse_star_name_line(line, entry)) names.emplace(entry.hip, entry);
    }
    std::fclose(f);
    EXPECT_GT(names.size(), 300u);
    ASSERT_TRUE(names.count(32349));
    EXPECT_EQ(names[32349].name_en, "Sirius");
    EXPECT_EQ(names[32349].name_ja, "シリウス");
    EXPECT_EQ(names[32349].mark, '*');
    for (const auto& [hip, entry] : names) EXPECT_TRUE(is_valid_utf8(entry.name_ja)) << hip;
}

TEST(installed_catalogues, eighty_eight_constellations) {
    if (!present("constellation_HIP.dat")) GTEST_SKIP() << "no constellation_HIP.dat";
    std::string bytes;
    ASSERT_TRUE(read_file_bytes(data_file("constellation_HIP.dat"), bytes));
    const auto records = decode_constellation_file(bytes);
    std::set<int> seen;
    std::size_t with_boundary = 0, with_figure = 0;
    for (const auto& r : records) {
        const int index = find_constellation(r.abbreviation);
        // This is an assertion that stops the test, since an index out of range would make the set
        // of seen constellations meaningless.
        ASSERT_LT(index, 88) << r.abbreviation;
        seen.insert(index);
        if (r.boundary.size() >= 4) ++with_boundary;
        if (!r.stick_lines.empty()) ++with_figure;
        EXPECT_TRUE(is_valid_utf8(r.name_ja)) << r.abbreviation;
    }
    // The set folds the two Serpens records into one index, which is why 89 records give 88
    // constellations.
    EXPECT_EQ(seen.size(), 88u);
    EXPECT_EQ(records.size(), 89u);  // Serpens in two parts
    EXPECT_EQ(with_boundary, 89u);
    // One record of the 89 has a boundary but no stick lines.
    EXPECT_EQ(with_figure, 88u);
    for (const auto& r : records)
        if (r.abbreviation == "Ori") {
            EXPECT_EQ(r.name_en, "Orion");
            EXPECT_EQ(r.name_ja, "オリオン");
        }
}
