/*
 * Tests the building of a cf96 file from planetary series, and the theories behind it. Small
 * made-up series are written to a temporary directory, build_cf96 turns them into a file,
 * read_cf96 loads it, and cf96_position must then agree with the same formulas evaluated directly.
 * cf96_position takes no file argument, so it depends on the read_cf96 call before it. Broken
 * inputs must fail with a telling log and leave no file behind. The remaining tests compare the
 * theories with published values; those that need the installed KStars series are skipped without
 * them.
 */
#include "solar_system/planetary_series_fit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

namespace {

namespace fs = std::filesystem;
constexpr double deg = std::numbers::pi / 180;
const std::string kstars_directory = "/usr/share/kstars";

double length(const vec3d& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
vec3d minus(const vec3d& a, const vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Longitude l and latitude b are in radians; the result has the unit of r.
vec3d spherical(double l, double b, double r) {
    return {r * std::cos(b) * std::cos(l), r * std::cos(b) * std::sin(l), r * std::sin(b)};
}

// The published ecliptic-to-FK5 matrix, written out here so the test does not lean on the code.
vec3d to_fk5(const vec3d& p) {
    return {p.x + 0.000000440360 * p.y - 0.000000190919 * p.z,
            -0.000000479966 * p.x + 0.917482137087 * p.y - 0.397776982902 * p.z,
            0.397776982902 * p.y + 0.917482137087 * p.z};
}

// A small VSOP87-format planet: mean longitude with a short-period term, an inclined wobble in
// latitude and an eccentric-like radius (t in millennia, radians, AU).
struct synthetic_planet {
    const char* name;
    double mean_motion, a;
    // Has to stay in step with write_synthetic_vsop87, which writes these same terms as files. A
    // VSOP87 term is A cos(B + C t) times a power of t, so the constant 1.0 is a term with B = C =
    // 0, and mean_motion * t is such a term in the t^1 file.
    vec3d position(double jd) const {
        const double t = (jd - 2451545.0) / 365250.0;
        const double l = 1.0 + 0.001 * std::cos(0.7 + 2 * mean_motion * t) + mean_motion * t;
        const double b = 0.02 * std::cos(1.0 + mean_motion * t);
        const double r = a + 0.0005 * a * std::cos(0.3 + mean_motion * t);
        return to_fk5(spherical(l, b, r));
    }
};

// The order is the body number used by cf96_position, so synthetic[body] is the expected planet
// for bodies 0 to 7.
const synthetic_planet synthetic[8] = {
    {"mercury", 26087.9, 0.387}, {"venus", 10213.3, 0.723}, {"earth", 6283.08, 1.0},
    {"mars", 3340.6, 1.524},     {"jupiter", 529.7, 5.203}, {"saturn", 213.3, 9.537},
    {"uranus", 74.8, 19.19},     {"neptune", 38.1, 30.07},
};

struct temp_directory {
    fs::path path;
    explicit temp_directory(const std::string& name)
        // The process id keeps test runs that share the machine out of each other's files.
        : path(fs::temp_directory_path() / ("celvan_" + name + "_" + std::to_string(getpid()))) {
        // Clears whatever an earlier run with the same process id left, so a test starts from an
        // empty directory.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~temp_directory() { fs::remove_all(path); }
    void write(const std::string& name, const std::string& text) const {
        // The temporary stream truncates an existing file and closes at the end of the statement,
        // so the text is complete before a builder reads it and a second write replaces the first.
        std::ofstream(path / name) << text;
    }
};

// Writes only the powers of t that the planets use: L0, L1, B0 and R0. The builder has to accept
// that the higher powers are absent.
void write_synthetic_vsop87(const temp_directory& dir) {
    char line[200];
    for (const synthetic_planet& p : synthetic) {
        const std::string n = p.name;
        std::snprintf(line, sizeof line, "1.0 0 0\n0.001 0.7 %.4f\n", 2 * p.mean_motion);
        dir.write(n + ".L0.vsop", line);
        std::snprintf(line, sizeof line, "%.4f 0 0\n", p.mean_motion);
        dir.write(n + ".L1.vsop", line);
        std::snprintf(line, sizeof line, "0.02 1.0 %.4f\n", p.mean_motion);
        dir.write(n + ".B0.vsop", line);
        // The empty line between the terms also checks that the reader passes over it. Seven
        // decimals hold 0.0005 a exactly, as in 0.0005 * 0.387 = 0.0001935, so file and formula
        // share the same amplitude.
        std::snprintf(line, sizeof line, "%.4f 0 0\n\n%.7f 0.3 %.4f\n", p.a, 0.0005 * p.a,
                      p.mean_motion);
        dir.write(n + ".R0.vsop", line);
    }
}

cf96_build_options short_span() {
    cf96_build_options options;
    options.first_jd = 2451545.0;
    options.last_jd = 2451645.0;
    options.check_dates = 50;
    return options;
}

}  // namespace

TEST(cf96_builder, synthetic_series_builds_and_reads_back) {
    temp_directory dir("cf96_synthetic");
    write_synthetic_vsop87(dir);
    const std::string output = (dir.path / "cf96.dat").string();
    std::string log;
    ASSERT_TRUE(build_cf96(output, dir.path.string(), cf96_build_options{}, log)) << log;
    // The directory has no lunar files, so the builder must fall back on its own series and say
    // so.
    EXPECT_NE(log.find("built-in lunar series"), std::string::npos) << log;

    ASSERT_TRUE(read_cf96(output));
    ASSERT_EQ(cf96_body_count(), 9);
    for (double jd : {2415020.5, 2420000.25, 2451545.0, 2460000.9, 2487980.5}) {
        SCOPED_TRACE(jd);
        vec3d p;
        // Body 2 is the Earth-Moon barycentre and body 8 has no entry in synthetic, so both are
        // checked separately below. The limit of 1e-7 AU is about 15 km.
        for (int body : {0, 1, 3, 4, 5, 6, 7}) {
            ASSERT_TRUE(cf96_position(body, jd, p));
            EXPECT_LT(length(minus(p, synthetic[body].position(jd))), 1e-7) << body;
        }
        // The barycentre sits the Moon's mass share (1/82.3) of 356000..407000 km from the Earth.
        ASSERT_TRUE(cf96_position(2, jd, p));
        // The bounds come to about 2.88e-5 and 3.31e-5 AU, or 4308 and 4949 km.
        const double offset = length(minus(p, synthetic[2].position(jd)));
        EXPECT_GT(offset, 0.0121 * 356000 / 149597870.7);
        EXPECT_LT(offset, 0.01216 * 407000 / 149597870.7);
        ASSERT_TRUE(cf96_position(8, jd, p));
        // No synthetic series describes this body, so only its distance is bounded, to 29.5..49.5
        // AU.
        EXPECT_NEAR(length(p), 39.5, 10.0);
    }
}

TEST(cf96_builder, failures_leave_no_file) {
    temp_directory dir("cf96_failures");
    const std::string output = (dir.path / "cf96.dat").string();
    std::string log;
    EXPECT_FALSE(build_cf96(output, (dir.path / "absent").string(), short_span(), log));
    EXPECT_NE(log.find("mercury.L0.vsop"), std::string::npos) << log;

    write_synthetic_vsop87(dir);
    // The second line has a word where a number belongs; the log must give the file and the line,
    // counted from 1.
    dir.write("mars.B0.vsop", "0.02 1.0 3340.6\n0.01 two 3\n");
    // Emptied before each further build, so that a message from the previous one cannot satisfy
    // the next search.
    log.clear();
    EXPECT_FALSE(build_cf96(output, dir.path.string(), short_span(), log));
    EXPECT_NE(log.find("mars.B0.vsop:2"), std::string::npos) << log;

    // Version D series (ecliptic of date) carry the precession in the Earth's mean motion.
    write_synthetic_vsop87(dir);
    // About 0.24 radians per millennium faster than the 6283.08 of the synthetic Earth, which the
    // builder accepts. Rewriting the whole set just before has repaired the Mars file, so this is
    // the only fault left.
    dir.write("earth.L1.vsop", "6283.31966747 0 0\n");
    log.clear();
    EXPECT_FALSE(build_cf96(output, dir.path.string(), short_span(), log));
    EXPECT_NE(log.find("version B"), std::string::npos) << log;

    write_synthetic_vsop87(dir);
    cf96_build_options impossible = short_span();
    // The input is good here, but no fit error above zero can meet a zero tolerance, so the build
    // fails at its accuracy check and not while reading.
    impossible.tolerance_au = 0;
    log.clear();
    EXPECT_FALSE(build_cf96(output, dir.path.string(), impossible, log));
    EXPECT_NE(log.find("exceeds"), std::string::npos) << log;

    // After all four failed builds, neither the output nor its .part file may exist.
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(fs::exists(output + ".part"));
}

TEST(planetary_theories, fk5_rotation_keeps_the_equinox_and_tilts_by_the_obliquity) {
    const double e = (23 + 26 / 60.0 + 21.40896 / 3600) * deg;  // VSOP87 J2000 obliquity vs FK5
    const vec3d pole = ecliptic_to_equatorial_fk5({0, 0, 1});
    EXPECT_NEAR(pole.y, -std::sin(e), 1e-9);
    EXPECT_NEAR(pole.z, std::cos(e), 1e-9);
    const vec3d equinox = ecliptic_to_equatorial_fk5({1, 0, 0});
    EXPECT_NEAR(equinox.x, 1, 1e-12);
    // The matrix includes a tiny frame offset, which leaves y at about -4.8e-7 and not at zero,
    // hence the wider limit.
    EXPECT_LT(std::abs(equinox.y), 1e-6);
    // A rotation keeps lengths: 0.09 + 0.25 + 0.64 = 0.98.
    EXPECT_NEAR(length(ecliptic_to_equatorial_fk5({0.3, -0.5, 0.8})), std::sqrt(0.98), 1e-12);
}

TEST(planetary_theories, pluto_matches_the_published_example) {
    // Meeus, Astronomical Algorithms example 37.a: 1992 Oct 13.0 TD.
    const vec3d p = pluto_ecliptic_position(2448908.5);
    const double r = length(p);
    // atan2 gives -180..180 degrees, so this longitude comes out near -127.26 and needs a full
    // turn added.
    EXPECT_NEAR(std::atan2(p.y, p.x) / deg + 360, 232.74071, 1e-5);
    EXPECT_NEAR(std::asin(p.z / r) / deg, 14.58782, 1e-5);
    EXPECT_NEAR(r, 29.711111, 1e-6);
}

TEST(planetary_theories, built_in_moon_is_close_to_the_published_example) {
    // Meeus example 47.a: 1992 April 12.0 TD, lambda 133.162655 deg of date, beta -3.229126 deg,
    // distance 368409.7 km; the function gives the J2000 equinox (precession -0.10787 deg).
    const vec3d m = moon_ecliptic_position_km(built_in_lunar_series(), 2448724.5);
    const double d = length(m);
    // The J2000 equinox lies behind that of 1992, so the expected longitude grows to 133.270528
    // degrees.
    EXPECT_NEAR(std::atan2(m.y, m.x) / deg, 133.162655 + 0.107873, 0.05);
    EXPECT_NEAR(std::asin(m.z / d) / deg, -3.229126, 0.01);
    EXPECT_NEAR(d, 368409.7, 50);
}

TEST(planetary_theories, kstars_series_match_published_values) {
    if (!fs::exists(kstars_directory + "/earth.L0.vsop"))
        GTEST_SKIP() << "kstars-data is not installed";
    vsop87_body earth, jupiter;
    std::string error;
    ASSERT_TRUE(read_vsop87_body(kstars_directory, "earth", earth, error)) << error;
    ASSERT_TRUE(read_vsop87_body(kstars_directory, "jupiter", jupiter, error)) << error;
    // VSOP87 check values, version B, JD 2451545.0 (l, b in radians, r in AU).
    struct row {
        const vsop87_body* body;
        double l, b, r;
    } rows[] = {{&earth, 1.7519238681, -0.0000039656, 0.9833276819},
                {&jupiter, 0.6334614186, -0.0205001039, 4.9653813154}};
    for (const row& r : rows)
        EXPECT_LT(
            length(minus(vsop87_ecliptic_position(*r.body, 2451545.0), spherical(r.l, r.b, r.r))),
            1e-7);

    lunar_series moon;
    ASSERT_TRUE(read_lunar_series(kstars_directory, moon, error)) << error;
    const vec3d m = moon_ecliptic_position_km(moon, 2448724.5);
    // The same example as for the built-in series, but with limits of 2e-5 degrees and 0.1 km
    // where that one is allowed 0.05 degrees and 50 km.
    EXPECT_NEAR(std::atan2(m.y, m.x) / deg, 133.162655 + 0.107873, 2e-5);
    EXPECT_NEAR(std::asin(m.z / length(m)) / deg, -3.229126, 1e-6);
    EXPECT_NEAR(length(m), 368409.7, 0.1);
}

TEST(cf96_builder, kstars_file_gives_published_positions) {
    if (!fs::exists(kstars_directory + "/earth.L0.vsop"))
        GTEST_SKIP() << "kstars-data is not installed";
    temp_directory dir("cf96_kstars");
    const std::string output = (dir.path / "cf96.dat").string();
    cf96_build_options options;
    // The 1000 days must contain JD 2451545.0, the date queried below.
    options.first_jd = 2451000.5;
    options.last_jd = 2452000.5;
    options.check_dates = 200;
    std::string log;
    ASSERT_TRUE(build_cf96(output, kstars_directory, options, log)) << log;
    ASSERT_TRUE(read_cf96(output));

    vec3d p;
    // Earth-Sun distance at J2000 (0.9833276819 AU) within the barycentre's offset from the Earth.
    ASSERT_TRUE(cf96_position(2, 2451545.0, p));
    EXPECT_NEAR(length(p), 0.9833276819, 3.2e-5);
    ASSERT_TRUE(cf96_position(4, 2451545.0, p));
    // The limit is the sum of the 1e-7 AU allowed to the series above and the 1e-7 AU allowed to
    // the fit in the synthetic test.
    EXPECT_LT(length(minus(p, to_fk5(spherical(0.6334614186, -0.0205001039, 4.9653813154)))), 2e-7);
}
