/*
 * Checks the sizes at which bodies and rings are drawn and the fades of the Sun, labels, orbits
 * and satellite points, mostly against tables of hand-worked values. Sizes depend on a
 * magnification row, passed as an argument or read from a global; the space view uses column 0 of
 * that row and the surface view column 3. Several tests also write the global solar system, the
 * glare setting or the fade angle factor, and these must be put back so that later tests start
 * from the same state.
 */
#include "foundation/units.h"
#include "solar_system/body_shapes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/configuration.h"
#include "core/view_camera.h"
#include "foundation/astro.h"
#include "solar_system/planets.h"

namespace {

// Returns the global row to 0 after a test, even one that stopped at a failed assertion.
class magnification_setting : public ::testing::Test {
  protected:
    void TearDown() override { current_magnification_row = 0; }
};

}  // namespace

TEST(body_shapes, drawn_radius_by_view_and_magnification_row) {
    struct row {
        int planet;
        bool surface;
        int magnification;
        double km;
    };
    // The row is passed explicitly here, so no global is touched: row 3 gives planet 2 a factor of
    // 1500 from space but 200 on the surface. Row 7 falls back to row 0, and bodies 11 and -1 get
    // radius 0.
    const row rows[] = {
        {2, false, 0, 6378.14},
        {2, false, 3, 6378.14 * 1500},
        {2, true, 3, 6378.14 * 200},
        {5, true, 2, 60268.0 * 100},
        {4, false, 1, 71492.0 * 500},
        {8, false, 0, 1153},
        {10, true, 1, 1200.0 * 20},
        {0, false, 2, 2439.7 * 1000},
        {3, false, 7, 3396.19},
        {3, true, -1, 3396.19},  // unknown rows act as row 0
        {11, false, 0, 0},
        {-1, false, 0, 0},
    };
    for (const row& r : rows)
        EXPECT_DOUBLE_EQ(body_radius(r.planet, r.surface, r.magnification), r.km)
            << r.planet << " " << r.surface << " " << r.magnification;
}

TEST_F(magnification_setting, row_and_factor_follow_the_setting) {
    const double expected[4][5] = {
        {1, 1, 1, 1, 1}, {500, 1, 25, 20, 1}, {1000, 25, 50, 100, 5}, {1500, 50, 70, 200, 10}};
    for (int r = 0; r < 4; ++r) {
        current_magnification_row = r;
        for (int c = 0; c < 5; ++c) {
            EXPECT_DOUBLE_EQ(magnification_row()[static_cast<std::size_t>(c)], expected[r][c]);
            EXPECT_DOUBLE_EQ(magnification_factor(c), expected[r][c]);
        }
        EXPECT_DOUBLE_EQ(body_radius(6, false), 25559.0 * expected[r][0]);
        EXPECT_DOUBLE_EQ(body_radius(6, true), 25559.0 * expected[r][3]);
    }
    // A column outside 0 to 4 gives factor 1 even in the largest row; row 9 then acts as row 0.
    current_magnification_row = 3;
    EXPECT_DOUBLE_EQ(magnification_factor(5), 1.0);
    EXPECT_DOUBLE_EQ(magnification_factor(-1), 1.0);
    current_magnification_row = 9;
    EXPECT_DOUBLE_EQ(magnification_factor(0), 1.0);
}

TEST(body_shapes, rings_only_on_saturn_and_uranus) {
    // Runs one index past both ends of the table.
    for (int i = -1; i <= planet_shape_count; ++i) {
        // Starting from -1 shows that zeros are really written for a planet without rings.
        double inner = -1, outer = -1;
        planet_ring_radii(i, inner, outer);
        const bool ringed = i == 5 || i == 6;
        EXPECT_EQ(planet_has_rings(i), ringed) << i;
        EXPECT_EQ(drawn_ring_outer_radius(i) > 0, ringed) << i;
        if (!ringed) {
            EXPECT_EQ(inner, 0) << i;
            EXPECT_EQ(outer, 0) << i;
        }
    }
    double inner = 0, outer = 0;
    planet_ring_radii(5, inner, outer);
    EXPECT_DOUBLE_EQ(inner, 1.236);
    EXPECT_DOUBLE_EQ(outer, 2.27);
    // The drawn mesh reaches beyond the table's column.
    EXPECT_GT(drawn_ring_outer_radius(5), outer);
    EXPECT_DOUBLE_EQ(planet_flattening(5), 0.108);
    EXPECT_DOUBLE_EQ(planet_flattening(12), 0);
}

TEST(body_fades, sun_by_view_distance) {
    // From 30000 on the alpha is 1 - d / 500000, so it steps from 1 down to 0.94 there, and 250000
    // gives 0.5. NaN must give 0.
    const struct {
        double d;
        float alpha;
    } rows[] = {{0, 1},          {29999, 1},  {30000, 0.94f}, {250000, 0.5f},
                {499999, 2e-6f}, {500000, 0}, {1e9, 0},       {std::nan(""), 0}};
    for (const auto& r : rows) EXPECT_NEAR(sun_fade(r.d), r.alpha, 1e-6) << r.d;
}

namespace {

class body_fade_scene : public magnification_setting {
  protected:
    void SetUp() override {
        solar_system = solar_system_state{};
        saved_factor = fade_angle_factor();
        set_fade_angle_factor(1);
        au = parsecs_per_au;
    }
    // This override replaces the base TearDown, which therefore has to be called explicitly to
    // reset the row.
    void TearDown() override {
        solar_system = solar_system_state{};
        set_fade_angle_factor(saved_factor);
        magnification_setting::TearDown();
    }
    float saved_factor = 1;
    double au = 0;
};

}  // namespace

TEST_F(body_fade_scene, planet_label_and_orbit_fade_with_the_orbits_apparent_size) {
    solar_system.planet_positions[2] = {au, 0, 0};
    // Seen from 20 AU the orbit spans 0.1 rad: (0.1 / 10 degrees)^3.
    const vec3d far_camera{au, 0, 20 * au};
    const float expected = static_cast<float>(std::pow(0.1 / 0.17453292, 3));
    EXPECT_NEAR(planet_label_alpha(2, far_camera), expected, 1e-4);
    // From the Sun's place the orbit spans far more than 10 degrees, so the alpha is capped at 1.
    EXPECT_NEAR(planet_label_alpha(2, {0, 0, 0}), 1, 1e-6);
    EXPECT_EQ(planet_label_alpha(9, {0, 0, 0}), 0);
    // The orbit also waits for the view distance to pass 0.035 AU.
    EXPECT_NEAR(planet_orbit_alpha(2, {0, 0, 0}, 0.03 * au), 0, 1e-6);
    EXPECT_NEAR(planet_orbit_alpha(2, {0, 0, 0}, 0.2 * au), 1, 1e-6);
    // A view distance of 1 parsec is far past the distance fade, leaving only the angular one.
    EXPECT_NEAR(planet_orbit_alpha(2, far_camera, 1.0), expected, 1e-4);
}

TEST_F(body_fade_scene, satellite_orbit_waits_for_eight_parent_radii) {
    const double km = parsecs_per_km;
    solar_system.planet_positions[4] = {5 * au, 0, 0};
    solar_system.satellite_positions[3] = {5 * au + 421700 * km, 0, 0};  // Io
    const vec3d near_camera{5 * au, 0, 1e6 * km};
    EXPECT_NEAR(satellite_label_alpha(3, near_camera), 1, 1e-6);
    // 8 x 71492 = 571936 km is where the fade starts; at five times that it is complete.
    const double eight_radii = 8 * 71492.0 * km;
    EXPECT_NEAR(satellite_orbit_alpha(3, near_camera, eight_radii), 0, 1e-6);
    EXPECT_NEAR(satellite_orbit_alpha(3, near_camera, 5 * eight_radii), 1, 1e-6);
    // With planets 500 times larger the orbit stays hidden at the same distance.
    current_magnification_row = 1;
    // The threshold follows the drawn radius: 500 x 571936 km is about 286 million km, against a
    // view distance of 2.86 million.
    EXPECT_NEAR(satellite_orbit_alpha(3, near_camera, 5 * eight_radii), 0, 1e-6);
    EXPECT_EQ(satellite_orbit_alpha(45, near_camera, 1), 0);
}

TEST(body_shapes, satellite_point_brightness_falls_with_apparent_size) {
    const double p = 1e-3;
    // The expected value is 500 (h / p)^2, capped at 1: h = 3e-5 gives 500 x 0.03^2 = 0.45, and
    // 4.4e-6 gives 0.00968, which falls below the cutoff and becomes 0.
    const struct {
        double h;
        float m;
    } rows[] = {{2e-3, 1},     {1e-3, 1},           {1e-4, 1},    // 500 x 0.01 caps at 1
                {3e-5, 0.45f}, {4.5e-6, 0.010125f}, {4.4e-6, 0},  // under 0.01 is not drawn
                {0, 0},        {std::nan(""), 0}};
    for (const auto& r : rows) EXPECT_NEAR(satellite_point_brightness(r.h, p), r.m, 1e-5) << r.h;
    EXPECT_EQ(satellite_point_brightness(1e-5, 0), 1);
}

TEST_F(magnification_setting, sun_sizes_follow_the_glare_setting) {
    const double km = parsecs_per_km;
    EXPECT_NEAR(sun_radius() / km, 696000, 1);
    // The fixture restores only the magnification row, so the glare size is saved and put back by
    // hand.
    const float saved = config.glare_size;
    config.glare_size = 3;
    EXPECT_NEAR(sun_glare_radius() / km, 3 * 696000.0, 3);
    config.glare_size = saved;
    solar_system = solar_system_state{};
    solar_system.planet_positions[3] = {3, 4, 0};
    EXPECT_DOUBLE_EQ(planet_distance_from_sun(3), 5);
    EXPECT_DOUBLE_EQ(planet_distance_from_sun(9), 0);
    // Cleared here for the same reason: this fixture leaves the planet positions alone.
    solar_system = solar_system_state{};
}
