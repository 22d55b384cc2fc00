// The arithmetic of drawing the bodies: light directions, point or disc, the Sun's glow, who
// is left out of the sky, night lights, sizes in the sky and the relief scale.
#include <gtest/gtest.h>

#include <cmath>

#include "core/display_settings.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/body_appearance.h"
#include "solar_system/body_shapes.h"
#include "solar_system/planets.h"

TEST(body_arithmetic, sunlight_comes_from_the_origin) {
    struct row {
        vec3d body, expected;
    };
    const row rows[] = {
        {{2, 0, 0}, {-1, 0, 0}},
        {{0, -3e-6, 0}, {0, 1, 0}},
        {{3, 0, 4}, {-0.6, 0, -0.8}},
        {{0, 0, 0}, {0, 0, 0}},  // at the Sun: no direction, not a NaN
    };
    for (const row& r : rows) {
        const vec3d d = sun_light_direction(r.body);
        EXPECT_NEAR(d.x, r.expected.x, 1e-12);
        EXPECT_NEAR(d.y, r.expected.y, 1e-12);
        EXPECT_NEAR(d.z, r.expected.z, 1e-12);
    }
}

TEST(body_arithmetic, sun_is_a_point_below_two_thousandths_of_its_distance) {
    struct row {
        double R, D;
        bool point;
    };
    const row rows[] = {{1.99, 1000, true}, {2.0, 1000, false}, {5, 1000, false}, {1, 0, false}};
    for (const row& r : rows) EXPECT_EQ(sun_drawn_as_point(r.R, r.D), r.point) << r.R << " " << r.D;
    // Five pixels at a pixel angle of 0.001 rad.
    EXPECT_FLOAT_EQ(sun_point_size(0.001), 5);
    EXPECT_FLOAT_EQ(sun_point_size(0.002), 2.5);
}

TEST(body_arithmetic, sun_glow_by_distance) {
    struct row {
        double R, D;
        bool drawn;
        float alpha;
        double radius;
    };
    const row rows[] = {
        {1e-8, 100, true, 1, 1},  // close: full strength, at least a hundredth of D
        {1, 100, true, 1, 5},     // large Sun: GlareSize x R
        {1e-8, 10000, true, 0.04f, 100},
        {1e-8, 20000, false, 0, 0},  // 400 / D no longer above 0.02
    };
    for (const row& r : rows) {
        const sun_glow_shape g = sun_glow(r.R, r.D, 5);
        EXPECT_EQ(g.drawn, r.drawn) << r.D;
        if (!r.drawn) continue;
        EXPECT_NEAR(g.alpha, r.alpha, 1e-6) << r.D;
        EXPECT_NEAR(g.radius, r.radius, 1e-9 * r.radius) << r.D;
    }
}

// Standing on the Moon or Io the target record's planet field holds 0 or 1: that must not hide
// Mercury or Venus; only a planet target leaves its own planet out.
TEST(body_arithmetic, the_body_stood_on_is_left_out_of_its_sky) {
    struct row {
        int target_id;
        int planet;
        bool skipped;
    };
    const row rows[] = {
        {4, 2, true},    // on the Earth, the Earth
        {4, 0, false},   // on the Earth, Mercury
        {13, 0, false},  // on the Moon, Mercury
        {14, 1, false},  // on Io, Venus
        {5, 3, true},    // on Mars, Mars
    };
    for (const row& r : rows)
        EXPECT_EQ(
            planet_skipped_in_sky(target_table[static_cast<std::size_t>(r.target_id)], r.planet),
            r.skipped)
            << r.target_id << " " << r.planet;
    EXPECT_TRUE(moon_skipped_in_sky(target_table[13]));
    EXPECT_FALSE(moon_skipped_in_sky(target_table[4]));
    EXPECT_FALSE(moon_skipped_in_sky(target_table[14]));  // Io is satellite 3
}

TEST(body_arithmetic, night_lights_brightness) {
    const double R = 6378140;
    const vec3d earth{1, 0, 0};
    struct row {
        const char* name;
        bool city_lights;
        vec3d camera;
        double distance_m;
        float expected;
    };
    const row rows[] = {
        {"from the night side, straight", true, {2, 0, 0}, 4 * R, 1},
        {"from the night side, 60 degrees off", true, {1.5, 0.8660254, 0}, 4 * R, 0.5f},
        {"from the day side", true, {0.5, 0, 0}, 4 * R, 0},
        {"from the terminator", true, {1, 1, 0}, 4 * R, 0},
        {"glow at the surface", false, {0.5, 0, 0}, R, 0.3f},
        {"glow at 1.85 radii", false, {0.5, 0, 0}, 1.85 * R, 0.15f},
        {"no glow from 2.7 radii", false, {0.5, 0, 0}, 2.7 * R, 0},
    };
    for (const row& r : rows)
        EXPECT_NEAR(night_lights_brightness(r.city_lights, earth, r.camera, r.distance_m, R),
                    r.expected, 1e-6)
            << r.name;
}

// From the surface with magnification row 3 the Moon stands 70 times farther and looks 10
// times larger, as the Sun does: eclipses stay possible.
TEST(body_arithmetic, moon_and_sun_grow_alike_in_the_sky) {
    const magnification_values& true_size = magnification_row(0);
    const magnification_values& row3 = magnification_row(3);
    const double moon_distance = 384400 * parsecs_per_km;
    const double moon_true = sky_moon_radius(moon_distance, true_size);
    EXPECT_NEAR(moon_true, 1738.092 / 384400, 1e-9);
    EXPECT_NEAR(sky_moon_radius(70 * moon_distance, row3) / moon_true, 10, 1e-9);
    const double au = parsecs_per_au;
    EXPECT_NEAR(sky_sun_radius(au, row3) / sky_sun_radius(au, true_size), 10, 1e-9);
    EXPECT_EQ(sky_moon_radius(0, row3), 0);
}

TEST(body_arithmetic, planets_vanish_beyond_five_hundred_orbits) {
    init_planet_elements();
    const double au = parsecs_per_au;
    const double jupiter_reach = planet_semi_major_axis(4) * 500 * au;
    EXPECT_FALSE(planet_beyond_view(4, jupiter_reach * 0.999));
    EXPECT_TRUE(planet_beyond_view(4, jupiter_reach * 1.001));
    EXPECT_FALSE(planet_beyond_view(2, 499 * au));
    EXPECT_TRUE(planet_beyond_view(2, 501 * au));
}

TEST(body_arithmetic, relief_scale_by_setting) {
    const float expected[] = {1, 2, 5, 10, 20};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(relief_exaggeration_for_index(i), expected[i]);
    EXPECT_EQ(relief_exaggeration_for_index(-1), 1);
    EXPECT_EQ(relief_exaggeration_for_index(5), 1);
    set_relief_scale_index(3);
    EXPECT_EQ(relief_scale_index(), 3);
    EXPECT_EQ(relief_exaggeration(), 10);
    set_relief_scale_index(0);
}

TEST(body_arithmetic, glint_colour_keeps_its_hue_above_one) {
    // Within range: the sRGB curve of the scaled colour.
    const vec3f dim = glint_display_colour({0.1f, 0.05f, 0.0f}, 2);
    EXPECT_NEAR(dim.x, 0.4845f, 0.002f);  // sRGB of 0.2
    EXPECT_EQ(dim.z, 0);
    // Above 1: the largest component keeps the ratio it had before the curve.
    const vec3f bright = glint_display_colour({0.5f, 0.1f, 0.0f}, 6);  // (3, 0.6, 0)
    EXPECT_NEAR(bright.x, 3, 1e-4);
    EXPECT_NEAR(bright.y, 3 * 0.4845f, 0.01f);  // sRGB of 0.2, times 3
}
