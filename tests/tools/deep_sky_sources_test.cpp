// The cluster and galaxy builders' pieces: the galaxy class of a type, Stellarium's catalogue
// stream, M13's model against King's profile, and the SDSS CSV converter.
#include "tools/lib/deep_sky_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/record_bytes.h"
#include "tools/lib/cluster_model_source.h"
#include "tools/lib/stellarium_dso.h"

// Marks in brackets such as (s) or (rs) must not be taken for the stage letter: SA(s)a is class 3
// because of its final a. In E6/S0 the first part decides. A missing or unknown type falls back to
// class 4, the same as an Sb spiral.
TEST(galaxy_class, from_the_morphological_type) {
    struct row {
        const char* type;
        int cls;
    } rows[] = {{"E0", 0},        {"E+0-1 pec", 0}, {"E5", 1},       {"E6/S0", 1},
                {"S0", 2},        {"SB0^-", 2},     {"SA(s)a", 3},   {"SAB(rs)b", 4},
                {"SA(s)b", 4},    {"SA(s)cd", 5},   {"SBc", 5},      {"SB(s)m", 6},
                {"IBm", 6},       {"Im", 6},        {"", 4},         {"?", 4},
                {"cD", 0}};
    for (const row& r : rows) EXPECT_EQ(galaxy_class_of_type(r.type), r.cls) << r.type;
}

namespace {

// Writes the catalogue's binary form: numbers with the high byte first, and strings as a byte
// length followed by two bytes a character. The high byte of a character is always 0, so only
// plain ASCII text comes out right.
struct stream_writer {
    std::vector<unsigned char> b;
    void u32(std::uint32_t v) {
        for (int i = 3; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void f64(double d) {
        const std::uint64_t v = std::bit_cast<std::uint64_t>(d);
        u32(static_cast<std::uint32_t>(v >> 32));
        u32(static_cast<std::uint32_t>(v));
    }
    void text(const std::string& s) {
        // The length counts bytes, not characters, so "V" is written as length 2.
        u32(static_cast<std::uint32_t>(2 * s.size()));
        for (char c : s) {
            b.push_back(0);
            b.push_back(static_cast<unsigned char>(c));
        }
    }
    // The stream has no field names or record lengths, so this order must match the parser
    // exactly. One field too many or too few would shift everything after it.
    void record(unsigned id, unsigned type, const std::string& morphology, double distance,
                unsigned ngc, unsigned pgc) {
        u32(id);
        for (double d : {1.0, 0.5, 6.0, 5.8}) f64(d);
        u32(type);
        text(morphology);
        f64(0.33);
        f64(0.3);
        u32(0);
        for (int i = 0; i < 4; ++i) f64(0);
        f64(distance);
        f64(0);
        // Of these fourteen numbers the first is the NGC number and the thirteenth the PGC number.
        for (int i = 0; i < 14; ++i) u32(i == 0 ? ngc : i == 12 ? pgc : 0);
        text("");
        u32(0);
        u32(0);
        for (int i = 0; i < 7; ++i) u32(0xffffffffu);  // null strings
        for (int i = 0; i < 5; ++i) u32(0);
    }
};

}  // namespace

TEST(stellarium_dso, parses_records_and_rejects_a_truncated_stream) {
    stream_writer w;
    w.text("3.16");
    w.text("standard");
    w.record(1, 7, "V", 7.7, 6205, 0);
    w.record(2, 0, "SA(s)b", 778, 224, 2557);
    std::vector<stellarium_dso> out;
    std::string error;
    ASSERT_TRUE(parse_stellarium_dso(w.b, out, error)) << error;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].ngc, 6205u);
    EXPECT_DOUBLE_EQ(out[0].distance, 7.7);
    EXPECT_EQ(out[1].morphology, "SA(s)b");
    EXPECT_EQ(out[1].pgc, 2557u);
    int taken = 0;
    const std::vector<unsigned char> gc = make_globular_cluster_file(out, taken);
    // Only the type 7 entry goes into the cluster file; the galaxy is passed over.
    EXPECT_EQ(taken, 1);
    ASSERT_EQ(gc.size(), 40u);
    EXPECT_STREQ(reinterpret_cast<const char*>(gc.data()), "NGC 6205");
    EXPECT_FLOAT_EQ(get_le_f32(gc.data() + 12 + 4 * 5), 0.68f);  // Harris's B-V
    // The cut leaves the last record ending inside its fourth closing number. The parse as a whole
    // must fail, even though the first record is still complete.
    w.b.resize(w.b.size() - 7);
    EXPECT_FALSE(parse_stellarium_dso(w.b, out, error));
    std::vector<unsigned char> other = {0, 0, 0, 2, 0, '9'};
    EXPECT_FALSE(parse_stellarium_dso(other, out, error));
}

TEST(cluster_model, radii_follow_the_king_profile) {
    // The concentration is the base-10 logarithm of tidal over core radius, so the model ends at
    // about 33.9 core radii.
    const double rc = 0.1, c = 1.53, xt = std::pow(10.0, c);
    const std::vector<model_star> stars = make_cluster_model(40000, rc, c, 14.4, 3);
    ASSERT_EQ(stars.size(), 40000u);
    // Expected fraction within x core radii: the integral of x^2 rho(x).
    const auto mass = [&](double x) {
        double s = 0;
        const int n = 20000;
        for (int i = 0; i < n; ++i) {
            const double t = (i + 0.5) * x / n;
            // Midpoint sum over thin shells. The constant 4 pi is left out because only ratios of
            // two masses are used.
            s += t * t * king_space_density(t, xt) * x / n;
        }
        return s;
    };
    const double total = mass(xt);
    for (double x : {0.5, 1.0, 3.0, 10.0, 25.0}) {
        const double within = std::count_if(stars.begin(), stars.end(), [&](const model_star& s) {
                                  return std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z) <= x * rc;
                              }) / 40000.0;
        // With 40000 stars the sampling error of a fraction is at most about 0.0025, so 0.01
        // leaves room for chance but not for a wrong profile.
        EXPECT_NEAR(within, mass(x) / total, 0.01) << x;
    }
    // An old population: no star brighter than the giant tip, most near the turn-off and below.
    const auto brightest = std::min_element(stars.begin(), stars.end(),
        [](const model_star& a, const model_star& b) { return a.magnitude < b.magnitude; });
    // Smaller magnitudes are brighter, so this limit of 11.9 bounds the bright end.
    EXPECT_GT(brightest->magnitude, 14.4 - 2.5);
    EXPECT_EQ(king_space_density(xt, xt), 0);
    const std::vector<unsigned char> bytes = encode_cluster_model({stars[0]});
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(get_le_u32(bytes.data()), 1u);
}

TEST(sdss_converter, reads_ra_dec_z_and_skips_bad_lines) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs(
        "#Table1\nobjID,ra,dec,z\n1,180.5,10.25,0.1\n2,bad,1,0.2\n3,10,-95,0.1\n4,20,5\n"
        "5,30,-5,0.035\r\n",
        f);
    // Writing left the position at the end of the file, so without this the converter would find
    // nothing to read.
    std::rewind(f);
    int taken = 0, skipped = 0;
    std::string error;
    const std::vector<unsigned char> bytes = convert_sdss_csv(f, taken, skipped, error);
    std::fclose(f);
    EXPECT_TRUE(error.empty()) << error;
    // Rows 1 and 5 are good, the latter despite its carriage return. Row 2 has no number for ra,
    // row 3 a declination below -90 and row 4 no z. The title and header lines count as neither
    // taken nor skipped.
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(skipped, 3);
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_FLOAT_EQ(get_le_f32(bytes.data()), 180.5f);
    // c z / H0 with H0 = 70 km/s/Mpc.
    EXPECT_NEAR(get_le_f32(bytes.data() + 8), 299792.458 * 0.1 / 70 * 1e6, 1e3);
    EXPECT_FLOAT_EQ(get_le_f32(bytes.data() + 12), 0.1f);
    std::FILE* g = std::tmpfile();
    std::fputs("a,b,c\n1,2,3\n", g);
    std::rewind(g);
    convert_sdss_csv(g, taken, skipped, error);
    std::fclose(g);
    // A header without the needed columns is an error for the whole file, not a skipped line. The
    // text was empty after the first conversion, so it must come from this one.
    EXPECT_FALSE(error.empty());
}
