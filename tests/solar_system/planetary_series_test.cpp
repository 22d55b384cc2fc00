/*
 * Checks the cf96 planetary series code: evaluating a body, turning bodies into bytes and back,
 * and loading a file into the series that the position calls use. Input comes from two builders:
 * one writes the file format byte by byte from editable numbers, so that a single count or value
 * can be spoiled, and the other makes an in-memory body whose position can be worked out by hand.
 * The loaded series outlives each read call, so the file tests depend on the order of their reads:
 * a position call answers from whatever the last read left behind.
 */
#include "solar_system/planetary_series.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <limits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The numbers of a one-body file, written literally so that a test can make any of them wrong.
struct fixture {
    // The defaults agree with each other and must go on doing so: pmax 1 means powers 0 and 1,
    // hence two frequency counts, m = 2 on each axis, and k equal to frequency_counts.
    int32_t body_count = 1;
    double t0 = 1000;
    double dt = 10;
    int32_t pmax = 1;
    int32_t interval_count = 3;
    std::vector<int32_t> frequency_counts = {1, 2};
    int32_t n[3] = {2, 2, 2};
    int32_t m[3] = {2, 2, 2};
    std::vector<int32_t> k = {1, 2};    // per power of every axis
    int32_t stop_after_intervals = -1;  // write fewer intervals than declared
};

struct byte_writer {
    std::vector<std::uint8_t> bytes;
    void i32(int32_t v) {
        // Least significant byte first. The cast to unsigned comes before the shift, so a negative
        // count such as -1 is written as its two's complement bytes, ff ff ff ff.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    }
    void f64(double v) {
        auto u = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void values(int32_t count, double base) {
        // The cap keeps an absurd count from filling memory, and a negative count writes nothing.
        // It sits above 301 so that a block just over the limit of 300 is still written in full,
        // and is not merely a file cut short.
        for (int32_t i = 0; i < std::min(count, 400); ++i) f64(base + i);
    }
};

std::vector<std::uint8_t> write_fixture(const fixture& f) {
    byte_writer w;
    for (char c : std::string("CF96")) w.bytes.push_back(static_cast<std::uint8_t>(c));
    w.i32(f.body_count);
    // The header holds the declared count, but at most four bodies follow: 0x7fffffff gives four,
    // -1 gives none.
    for (int32_t b = 0; b < std::clamp(f.body_count, 0, 4); ++b) {
        w.f64(f.t0);
        w.f64(f.dt);
        w.i32(f.pmax);
        w.i32(7);
        w.i32(f.interval_count);
        for (int32_t c : f.frequency_counts) w.i32(c);
        for (int32_t c : f.frequency_counts) w.values(c, 0.01);
        const int32_t intervals =
            f.stop_after_intervals >= 0 ? f.stop_after_intervals : f.interval_count;
        for (int32_t i = 0; i < std::min(intervals, 50); ++i)
            for (int a = 0; a < 3; ++a) {
                w.i32(f.n[a]);
                w.values(f.n[a], 1);
                w.i32(f.m[a]);
                for (int32_t p = 0; p < std::max(f.m[a], 0); ++p) {
                    // A power beyond the end of k gets no amplitudes, so raising m alone cannot
                    // read past the vector.
                    const int32_t k = p < static_cast<int32_t>(f.k.size()) ? f.k[p] : 0;
                    w.i32(k);
                    w.values(k, 3);
                    w.values(k, 5);
                }
            }
    }
    return w.bytes;
}

// A body whose x axis reads the interval index plus x, y reads x^2 and z one Poisson term per
// power.
cf96_body probe_body() {
    cf96_body body;
    body.t0 = 2451545.0;
    body.dt = 16;
    body.pmax = 1;
    body.frequencies = {{0.3}, {0.05}};
    for (int i = 0; i < 4; ++i) {
        cf96_interval interval;
        // Amplitudes are in units of 1e-10, so 1e10 reads as 1. In interval 2 at x = 0.5 the first
        // axis gives 2 + 0.5 = 2.5 and the second 0.25.
        interval.axes[0].polynomial = {i * 1e10, 1e10, 0};
        interval.axes[1].polynomial = {0, 0, 1e10};
        interval.axes[2].polynomial = {0, 0, 0};
        for (cf96_axis& axis : interval.axes) {
            // Even the axes without Poisson terms carry one zero amplitude per frequency, because
            // the parser rejects amplitude counts that differ from the frequency counts.
            axis.cosines = {{0}, {0}};
            axis.sines = {{0}, {0}};
        }
        interval.axes[2].cosines = {{2e10}, {3e10}};
        interval.axes[2].sines = {{5e10}, {7e10}};
        body.intervals.push_back(interval);
    }
    return body;
}

std::string temp_path(const std::string& name) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // files.
    return (std::filesystem::temp_directory_path() /
            ("celvan_cf96_" + name + "_" + std::to_string(getpid())))
        .string();
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before a caller reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(planetary_series, evaluation_picks_interval_and_position_within_it) {
    const cf96_body body = probe_body();
    struct row {
        double jd;
        // Expected interval index and position within it, x = 2 (jd - start) / dt - 1. For the
        // date 8 days past the span, interval 3 starts at day 48, so x = 2 * 24 / 16 - 1 = 2.
        double interval, x;
    } rows[] = {
        {body.t0, 0, -1},                   // the first interval's start
        {body.t0 + 2 * body.dt, 2, -1},     // an interval's start belongs to that interval
        {body.t0 + 2.5 * body.dt, 2, 0},    // midpoint
        {body.t0 + 4 * body.dt, 3, 1},      // the span's end: x = 1 of the last interval
        {body.t0 - 8, 0, -2},               // before the span: first interval extrapolated
        {body.t0 + 4 * body.dt + 8, 3, 2},  // after the span: last interval extrapolated
        {body.t0 + 1e12, 3,
         2 * (1e12 - 48) / 16 - 1},  // far away: clamped, not an overflowed index
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.jd - body.t0);
        const vec3d p = cf96_evaluate(body, r.jd);
        // The x axis tells neighbouring intervals apart where y cannot: at t0 + 2 dt both give y =
        // 1, but interval 2 reads 2 - 1 = 1 and interval 1 would read 1 + 1 = 2. The tolerance
        // grows with the value because the farthest row has x near 1.25e11.
        EXPECT_NEAR(p.x, r.interval + r.x, 1e-9 * std::max(1.0, std::abs(r.x)));
        EXPECT_NEAR(p.y, r.x * r.x, 1e-9 * std::max(1.0, r.x * r.x));
    }
}

TEST(planetary_series, poisson_terms_use_days_from_the_midpoint_and_powers_of_x) {
    const cf96_body body = probe_body();
    for (double offset : {0.0, 3.0, 8.0, 13.5, 15.9}) {
        const double jd = body.t0 + body.dt + offset;
        // All offsets fall in interval 1, and tau is simply offset - 8. Offset 3 gives x = -0.625
        // and tau = -5; at offset 8 both are zero and only the first cosine amplitude, 2, remains.
        const double x = 2 * offset / body.dt - 1, tau = x * body.dt / 2;
        const double expected = 2 * std::cos(0.3 * tau) + 5 * std::sin(0.3 * tau) +
                                x * (3 * std::cos(0.05 * tau) + 7 * std::sin(0.05 * tau));
        EXPECT_NEAR(cf96_evaluate(body, jd).z, expected, 1e-9) << offset;
    }
}

TEST(planetary_series, serialised_series_parses_back_unchanged) {
    const std::vector<cf96_body> bodies = {probe_body(), probe_body()};
    std::vector<cf96_body> parsed;
    ASSERT_TRUE(parse_cf96(serialise_cf96(bodies), parsed));
    // The second body is the one compared, since it can only be right if the first was read to its
    // exact length.
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1].intervals.size(), 4u);
    EXPECT_EQ(parsed[1].frequencies, bodies[1].frequencies);
    // One date before the span, one in the first interval and one in the last. Equality is exact
    // because the doubles must come through bit for bit.
    for (double jd : {2451540.0, 2451550.0, 2451600.0})
        EXPECT_EQ(cf96_evaluate(parsed[1], jd).z, cf96_evaluate(bodies[1], jd).z);
    std::vector<cf96_body> from_fixture;
    // The unspoiled fixture has to parse, or the rejections in the next test would prove nothing.
    EXPECT_TRUE(parse_cf96(write_fixture(fixture{}), from_fixture));
}

TEST(planetary_series, malformed_files_are_rejected) {
    struct row {
        const char* what;
        std::function<void(fixture&)> spoil;
    } rows[] = {
        {"negative body count", [](fixture& f) { f.body_count = -1; }},
        {"more bodies than the file holds", [](fixture& f) { f.body_count = 0x7fffffff; }},
        {"more than ten powers",
         [](fixture& f) {
             // pmax is the highest power, so 10 calls for eleven counts; the list is resized to
             // match the header.
             f.pmax = 10;
             f.frequency_counts.assign(11, 0);
         }},
        {"negative pmax",
         [](fixture& f) {
             f.pmax = -2;
             f.frequency_counts.clear();
         }},
        {"negative frequency count", [](fixture& f) { f.frequency_counts[1] = -1; }},
        {"frequency block over 300",
         [](fixture& f) {
             f.frequency_counts[1] = 301;
             // The amplitude count follows the frequency count, so the two still agree and only
             // the limit of 300 is broken.
             f.k[1] = 301;
         }},
        {"no intervals", [](fixture& f) { f.interval_count = 0; }},
        {"negative interval count", [](fixture& f) { f.interval_count = -5; }},
        {"interval count beyond the file",
         [](fixture& f) {
             f.interval_count = 0x7fffffff;
             // Three whole intervals are written, so the data simply ends long before the declared
             // count.
             f.stop_after_intervals = 3;
         }},
        {"zero interval length", [](fixture& f) { f.dt = 0; }},
        {"negative interval length", [](fixture& f) { f.dt = -10; }},
        {"non-finite interval length", [](fixture& f) { f.dt = NAN; }},
        {"non-finite start", [](fixture& f) { f.t0 = INFINITY; }},
        {"polynomial over 300", [](fixture& f) { f.n[0] = f.n[1] = f.n[2] = 301; }},
        {"negative polynomial count", [](fixture& f) { f.n[0] = -1; }},
        {"y polynomial differs from x", [](fixture& f) { f.n[1] = 3; }},
        {"z powers differ from x", [](fixture& f) { f.m[2] = 1; }},
        {"more powers than pmax + 1",
         [](fixture& f) {
             // All three axes change together and the third power has no amplitudes, which leaves
             // exceeding pmax + 1 = 2 as the only fault.
             f.m[0] = f.m[1] = f.m[2] = 3;
             f.k.push_back(0);
         }},
        {"negative power count", [](fixture& f) { f.m[0] = -1; }},
        {"amplitudes unlike the frequencies", [](fixture& f) { f.k[1] = 1; }},
        {"negative amplitude count", [](fixture& f) { f.k[0] = -1; }},
    };
    for (const row& r : rows) {
        fixture f;
        r.spoil(f);
        // Starts with a body in it, so that the emptiness check shows a failed parse clears its
        // output.
        std::vector<cf96_body> bodies = {probe_body()};
        EXPECT_FALSE(parse_cf96(write_fixture(f), bodies)) << r.what;
        EXPECT_TRUE(bodies.empty()) << r.what;
    }
}

TEST(planetary_series, every_truncation_of_a_valid_file_is_rejected) {
    fixture f;
    // With two bodies the cuts also fall exactly between bodies, where the data so far is a
    // complete first body but the declared count is not met.
    f.body_count = 2;
    const std::vector<std::uint8_t> whole = write_fixture(f);
    std::vector<cf96_body> bodies;
    ASSERT_TRUE(parse_cf96(whole, bodies));
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::vector<std::uint8_t> part(whole.begin(),
                                             whole.begin() + static_cast<std::ptrdiff_t>(size));
        ASSERT_FALSE(parse_cf96(part, bodies)) << size;
    }
}

TEST(planetary_series, reading_a_file_loads_or_unloads_the_series) {
    const std::string good = temp_path("good.dat"), bad = temp_path("bad.dat"),
                      short_file = temp_path("short.dat");
    const std::vector<std::uint8_t> bytes = serialise_cf96({probe_body(), probe_body()});
    write_bytes(good, bytes);
    std::vector<std::uint8_t> wrong_magic = bytes;
    wrong_magic[3] = '7';
    write_bytes(bad, wrong_magic);
    write_bytes(short_file, std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1));

    vec3d p{1, 1, 1};
    ASSERT_TRUE(read_cf96(good));
    EXPECT_EQ(cf96_body_count(), 2);
    EXPECT_TRUE(cf96_position(1, 2451545.0 + 40, p));
    EXPECT_NEAR(p.x, 2.0, 1e-12);  // interval 2, midpoint

    // A missing file leaves the series as it was.
    EXPECT_FALSE(read_cf96(temp_path("missing.dat")));
    EXPECT_TRUE(cf96_loaded());

    for (int body : {-1, 2, 9}) {
        // Reset to non-zero on each pass, so the zeros below show that a refused call overwrites
        // the output. With two bodies loaded, index 2 is the first one past the end.
        p = {1, 1, 1};
        EXPECT_FALSE(cf96_position(body, 2451545.0, p)) << body;
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.z, 0);
    }

    for (const std::string& path : {bad, short_file}) {
        // Reloaded for each path: the previous failure has unloaded the series, and without a
        // fresh load the checks below would pass whatever this read did.
        ASSERT_TRUE(read_cf96(good));
        EXPECT_FALSE(read_cf96(path)) << path;
        EXPECT_FALSE(cf96_loaded());
        EXPECT_EQ(cf96_body_count(), 0);
        p = {1, 1, 1};
        EXPECT_FALSE(cf96_position(0, 2451545.0, p));
        EXPECT_EQ(p.y, 0);
    }
    std::remove(good.c_str());
    std::remove(bad.c_str());
    std::remove(short_file.c_str());
}

// A body whose numbers are not all finite is refused alone: the others keep their series, and
// its positions come from the elements (the sky does not go blank).
TEST(planetary_series, a_body_with_values_that_are_not_numbers_is_refused_alone) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        cf96_body broken = probe_body();
        // The bad number is in interval 1, while the date asked for below, day 40, falls in
        // interval 2. The refusal therefore covers the whole body and not just the damaged
        // interval.
        broken.intervals[1].axes[2].polynomial[0] = bad;
        const std::string path = temp_path("nan.dat");
        write_bytes(path, serialise_cf96({probe_body(), broken}));
        ASSERT_TRUE(read_cf96(path));
        // The refused body still counts, so the indices of the bodies stay as they are in the
        // file.
        EXPECT_EQ(cf96_body_count(), 2);
        vec3d p;
        EXPECT_TRUE(cf96_position(0, 2451545.0 + 40, p));
        EXPECT_FALSE(cf96_position(1, 2451545.0 + 40, p));
        // The call for body 0 left p.x at 2, so zero here shows that the refused call cleared it.
        EXPECT_EQ(p.x, 0);
    }
}
