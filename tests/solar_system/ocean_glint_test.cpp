// The glint's geometry and colour, apart from drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "foundation/math3d.h"
#include "solar_system/atmosphere.h"
#include "solar_system/ocean_glint.h"

namespace {

vec3d random_unit(std::mt19937& rng) {
    std::normal_distribution<double> n;
    return normalize_vec3d({n(rng), n(rng), n(rng)});
}

double angle(const vec3d& a, const vec3d& b) {
    return std::acos(std::clamp(dot_vec3d(normalize_vec3d(a), normalize_vec3d(b)), -1.0, 1.0));
}

TEST(glint_point, obeys_the_reflection_law) {
    std::mt19937 rng(25);
    std::uniform_real_distribution<double> distance(1.5, 60);
    int checked = 0;
    for (int k = 0; k < 500; ++k) {
        const vec3d centre = scale_vec3d(random_unit(rng), 3);
        const double r = 0.5;
        // The Sun far enough that its parallax across the planet (the point is found with the
        // direction from the centre) stays far below the bisection's tolerance.
        const vec3d sun = add_vec3d(centre, scale_vec3d(random_unit(rng), 1e9 * r));
        const vec3d eye = add_vec3d(centre, scale_vec3d(random_unit(rng), distance(rng) * r));
        const vec3d to_sun = normalize_vec3d(subtract_vec3d(sun, centre));
        const vec3d to_eye = normalize_vec3d(subtract_vec3d(eye, centre));
        if (dot_vec3d(to_sun, to_eye) < -0.5) continue;  // no glint seen from far round the night
        const vec3d g = glint_point(sun, centre, eye, r);
        const vec3d n = subtract_vec3d(g, centre);
        ASSERT_NEAR(length_vec3d(n), r, 1e-9);
        const vec3d in = subtract_vec3d(sun, g), out = subtract_vec3d(eye, g);
        EXPECT_NEAR(angle(n, in), angle(n, out), 1e-4) << k;
        // In the plane of the normal, the Sun and the eye.
        EXPECT_NEAR(dot_vec3d(normalize_vec3d(n), normalize_vec3d(cross_vec3d(in, out))), 0, 1e-4) << k;
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

TEST(glint_point, sun_earth_and_eye_in_line) {
    const vec3d centre{1, 2, 3}, eye{1, 2, 13};
    for (const vec3d& sun : {vec3d{1, 2, 5000}, vec3d{1, 2, -5000}}) {
        const vec3d g = glint_point(sun, centre, eye, 2);
        EXPECT_NEAR(g.x, 1, 1e-12);
        EXPECT_NEAR(g.y, 2, 1e-12);
        EXPECT_NEAR(g.z, 5, 1e-12);  // the point facing the eye
    }
    // The rings of the sampler need an axis across the line: nothing may come out NaN.
    glint_view view;
    view.eye = eye;
    view.forward = {0, 0, -1};
    view.frustum = {-0.1f, -0.075f, 0.1f, 0.075f, 0.3f, 100};
    view.centre = centre;
    view.radius = 2;
    view.sun = {1, 2, 5000};
    const std::vector<glint_sample> samples = glint_samples(view);
    ASSERT_FALSE(samples.empty());
    for (const glint_sample& s : samples) {
        ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.intensity));
        ASSERT_TRUE(std::isfinite(s.u) && std::isfinite(s.v));
    }
}

TEST(glint_intensity, highlight_shape_and_its_fade_at_the_terminator) {
    const double k = glint_half_width(60);
    EXPECT_NEAR(k, std::sin(std::acos(std::pow(0.5, 1 / 60.0)) / 2), 1e-15);
    // A shininess of 0 or below must still give a number.
    for (double bad : {0.0, -5.0}) {
        EXPECT_TRUE(std::isfinite(glint_half_width(bad))) << bad;
        EXPECT_TRUE(std::isfinite(glint_intensity({0, 0, 1}, {0, 0, 1}, {0, 0, 1}, bad, glint_half_width(bad))));
    }
    const vec3d n{0, 0, 1};
    EXPECT_DOUBLE_EQ(glint_intensity(n, {0, 0, 1}, {0, 0, 1}, 60, k), 1);
    EXPECT_EQ(glint_intensity(n, {0, 0, 1}, {0, 0, -1}, 60, k), 0);  // night side
    // Near the terminator the mirror direction is faded by sqrt(n.s / k).
    const double low = 0.5 * k;
    const vec3d sun = normalize_vec3d({std::sqrt(1 - low * low), 0, low});
    const vec3d mirror{-sun.x, 0, sun.z};
    EXPECT_NEAR(glint_intensity(n, mirror, sun, 60, k), std::sqrt(0.5), 1e-9);
}

TEST(fresnel_glint, water_reflects_two_percent_at_normal_incidence) {
    // Eye straight between the Sun and the Earth: normal incidence; the sunlight crosses one
    // vertical column of air, which dims blue most.
    const double au_pc = 4.84813681109536e-6;
    const vec3d earth{au_pc, 0, 0}, eye{0.99 * au_pc, 0, 0};
    const vec3f c = fresnel_glint(earth, eye, {}, 6378140, 10, 8000, 2.69e25, 1);
    const double r = std::pow((1 - 0.7520902156829834) / (1 + 0.7520902156829834), 2);
    EXPECT_NEAR(c.x, r * 0.96, 0.02 * r);
    EXPECT_GT(c.x, c.y);
    EXPECT_GT(c.y, c.z);
    EXPECT_GT(c.z, 0.6 * r);
    // Seen from the night side there is no glint.
    const vec3f night = fresnel_glint(earth, {1.01 * au_pc, 0, 0}, {}, 6378140, 10, 8000, 2.69e25, 1);
    EXPECT_EQ(night.x + night.y + night.z, 0);
}

TEST(sunlight_transmission, vertical_column_matches_the_optical_depth) {
    const double rg = 6378140, h = 8000;
    const std::array<double, 3>& sigma = rayleigh_cross_section();
    const vec3d t = sunlight_transmission({0, 0, rg}, {0, 0, 1.5e11}, rg, rg + 10 * h, h,
                                          2.69e25 * sigma[0], 2.69e25 * sigma[1], 2.69e25 * sigma[2]);
    // A column of one scale height at ground density; the sum weighs its first sample, at the
    // ground, whole, which adds half a step (a sixth of a scale height) of ground air.
    for (int c = 0; c < 3; ++c) {
        const double tau = 2.69e25 * sigma[static_cast<std::size_t>(c)] * h;
        EXPECT_NEAR(-std::log((&t.x)[c]), 1.17 * tau, 0.03 * tau) << c;
    }
    // The Sun below the horizon of a point at the top of the air: nothing in the way.
    const vec3d none = sunlight_transmission({0, 0, rg + 20 * h}, {0, 0, 1.5e11}, rg, rg + 10 * h, h, 1, 1, 1);
    EXPECT_EQ(none.x, 1);
}

TEST(body_texture_coordinates, wraps_longitude_and_measures_from_the_pole) {
    float u = 0, v = 0;
    body_texture_coordinates({1, 0, 0}, 180, u, v);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    body_texture_coordinates({-1, -1e-9, 0}, 180, u, v);
    EXPECT_GE(u, 0);
    EXPECT_LT(u, 1);
    body_texture_coordinates({0, 0, 1}, 180, u, v);
    EXPECT_FLOAT_EQ(v, 1);
}

}  // namespace
