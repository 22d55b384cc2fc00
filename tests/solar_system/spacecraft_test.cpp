// The spacecraft's trajectories: the ".pth" reader, the interpolation and its guards, the fades
// and the turn away from the Earth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/record_bytes.h"
#include "solar_system/spacecraft.h"

namespace {

std::string record(double jd, double x, double y, double z) {
    std::string s(32, '\0');
    auto* p = reinterpret_cast<unsigned char*>(s.data());
    put_le_f64(p, jd);
    put_le_f64(p + 8, x);
    put_le_f64(p + 16, y);
    put_le_f64(p + 24, z);
    return s;
}

double au() {
    return static_cast<double>(astro_units().au_in_pc);
}

}  // namespace

TEST(spacecraft_trajectory, reader_scales_to_parsecs_and_skips_what_it_cannot_use) {
    const std::string path = ::testing::TempDir() + "craft_test.pth";
    {
        std::ofstream out(path, std::ios::binary);
        out << record(2443000.0, 1, 2, 3)
            << record(2443001.0, std::numeric_limits<double>::quiet_NaN(), 0, 0)
            << record(2443002.0, 4, 5, 6) << std::string(20, '\x7f');  // an incomplete record
    }
    trajectory t = {{1, 1, 1, 1}};
    ASSERT_TRUE(read_trajectory(path, t));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_DOUBLE_EQ(t[1].jd, 2443002.0);
    EXPECT_DOUBLE_EQ(t[1].y, 5 * au());
    std::remove(path.c_str());
    // A missing file leaves the trajectory as it was.
    EXPECT_FALSE(read_trajectory(path, t));
    EXPECT_EQ(t.size(), 2u);
}

TEST(spacecraft_trajectory, interpolation_between_around_and_beyond_the_samples) {
    const trajectory t = {
        {10, 0, 0, 0}, {20, 10, 0, 0}, {20, 99, 0, 0}, {30, 20, 10, 0}, {40, 0, 0, 0}};
    struct probe {
        double jd;
        double x, y;
    } probes[] = {
        {5, 0, 0},      // before the start: the first sample
        {10, 0, 0},     // a sample's own date
        {15, 5, 0},     // halfway
        {25, 59.5, 5},  // after the repeated date, from its second sample
        {30, 20, 10},   // a sample found by the search
        {45, 0, 0},     // after the end: the last sample
    };
    for (const probe& p : probes) {
        const vec3d v = trajectory_position(t, p.jd);
        EXPECT_DOUBLE_EQ(v.x, p.x) << p.jd;
        EXPECT_DOUBLE_EQ(v.y, p.y) << p.jd;
    }
    // Samples of one date give no interval: no 0/0 in between.
    const trajectory same = {
        {10, 0, 0, 0}, {20, 1, 0, 0}, {20, 2, 0, 0}, {20, 3, 0, 0}, {30, 4, 0, 0}};
    for (double jd = 10; jd <= 30; jd += 0.5) {
        const vec3d v = trajectory_position(same, jd);
        EXPECT_TRUE(std::isfinite(v.x)) << jd;
    }
    // Nothing loaded: the origin, and dates 0.
    const trajectory none;
    EXPECT_DOUBLE_EQ(length_vec3d(trajectory_position(none, 2443000)), 0);
    EXPECT_DOUBLE_EQ(trajectory_start(none), 0);
    EXPECT_DOUBLE_EQ(trajectory_end(t), 40);
}

TEST(spacecraft_trajectory, fades_of_the_line_and_the_label) {
    EXPECT_EQ(trajectory_alpha(0.01), 0);  // view distance 100 x the distance from the Sun
    EXPECT_FLOAT_EQ(trajectory_alpha(0.0225), 0.5f);
    EXPECT_FLOAT_EQ(trajectory_alpha(0.5), 1);
    EXPECT_EQ(trajectory_alpha(std::nan("")), 0);
    EXPECT_EQ(spacecraft_label_alpha(true, 0.01, 1), 0);
    EXPECT_FLOAT_EQ(spacecraft_label_alpha(true, 0.0225, 0), 0.5f);
    EXPECT_EQ(spacecraft_label_alpha(false, 1, model_visible_q), 0);
    EXPECT_FLOAT_EQ(spacecraft_label_alpha(false, 1, model_visible_q + 0.0003035478900983435 / 4),
                    0.25f);
    EXPECT_FLOAT_EQ(spacecraft_label_alpha(false, 1, 1), 1);
}

TEST(spacecraft_orientation, the_model_looks_away_from_the_earth) {
    const vec3d earth{1, 0, 0};
    struct case_ {
        const char* what;
        vec3d craft;
    } cases[] = {
        {"in the ecliptic", {5, 3, 0.2}},
        {"straight above the Earth", {1, 0, 4}},  // z x A = 0
        {"straight below the Earth", {1, 0, -4}},
    };
    for (const case_& c : cases) {
        const mat3d m = spacecraft_orientation(c.craft, earth);
        const vec3d x{m.m[0][0], m.m[1][0], m.m[2][0]};
        const vec3d y{m.m[0][1], m.m[1][1], m.m[2][1]};
        const vec3d z{m.m[0][2], m.m[1][2], m.m[2][2]};
        const vec3d away = normalize_vec3d(subtract_vec3d(c.craft, earth));
        EXPECT_NEAR(dot_vec3d(z, away), 1, 1e-12) << c.what;
        EXPECT_NEAR(length_vec3d(x), 1, 1e-12) << c.what;
        EXPECT_NEAR(length_vec3d(y), 1, 1e-12) << c.what;
        EXPECT_NEAR(dot_vec3d(x, y), 0, 1e-12) << c.what;
        EXPECT_NEAR(dot_vec3d(x, z), 0, 1e-12) << c.what;
        // Right-handed: x x y = z.
        EXPECT_NEAR(dot_vec3d(cross_vec3d(x, y), z), 1, 1e-12) << c.what;
    }
}

TEST(spacecraft_records, a_craft_without_samples_stays_at_the_origin_and_is_not_listed) {
    set_spacecraft_trajectory(1, {});
    set_spacecraft_trajectory(2, {{100, 1, 2, 3}, {200, 3, 2, 1}});
    update_spacecraft_positions(150);
    EXPECT_FALSE(spacecraft_has_trajectory(1));
    EXPECT_DOUBLE_EQ(length_vec3d(spacecraft_position(1)), 0);
    EXPECT_TRUE(spacecraft_has_trajectory(2));
    EXPECT_DOUBLE_EQ(spacecraft_position(2).x, 2);
    EXPECT_FALSE(spacecraft_has_trajectory(7));
    EXPECT_STREQ(spacecraft_names(2).english, "Voyager I");
    EXPECT_STREQ(spacecraft_names(4).japanese, "カッシーニ");
    set_spacecraft_trajectory(2, {});
}
