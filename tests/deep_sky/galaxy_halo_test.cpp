// The close-up halo model: NFW samples against their mass profiles, the root finder, the glow's
// column density against a fine numerical integral, and the facing frame.
#include "deep_sky/galaxy_halo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/math3d.h"
#include "foundation/random.h"

TEST(halo_zones, inner_probabilities_of_the_two_sets) {
    EXPECT_NEAR(make_halo_zones(95, 560, 20.5, 130).inner_probability, 0.40, 0.01);
    EXPECT_NEAR(make_halo_zones(125, 560, 3.3, 130).inner_probability, 0.69, 0.01);
}

TEST(halo_root, inverts_the_mass_function_and_reports_no_bracket) {
    const double m = nfw_mass_function(125 / 3.3) - 1;
    for (double u : {0.01, 0.3, 0.5, 0.99}) {
        const double x = nfw_radius_for_mass(0, 125 / 3.3, 1e-8, u, 1, m);
        EXPECT_NEAR((nfw_mass_function(x) - 1) / m, u, 1e-6) << u;
    }
    EXPECT_EQ(nfw_radius_for_mass(0, 1, 1e-8, 2.0, 1, m), 0);  // no sign change
}

TEST(halo_points, radii_follow_the_cumulative_mass_profile) {
    seed_random(99);
    const halo_zones z = make_halo_zones(95, 560, 20.5, 130);
    const int n = 20000;
    std::vector<double> radii;
    for (int i = 0; i < n; ++i) radii.push_back(length_vec3d(sample_halo_point(z)));
    // Expected fraction within r: inner zone p_in (g(r/R)-1)/M1 up to P, then p_in plus the
    // outer zone's share.
    const auto expected = [&](double r) {
        if (r <= z.p)
            return z.inner_probability * (nfw_mass_function(r / z.r) - 1) / z.inner_mass;
        return z.inner_probability +
               (1 - z.inner_probability) *
                   (nfw_mass_function(r / z.q) - nfw_mass_function(z.p / z.q)) / z.outer_mass;
    };
    for (double r : {5.0, 20.0, 60.0, 95.0, 110.0, 129.0}) {
        const double got =
            std::count_if(radii.begin(), radii.end(), [&](double x) { return x <= r; }) /
            static_cast<double>(n);
        EXPECT_NEAR(got, expected(r), 0.015) << r;
    }
    EXPECT_LE(*std::max_element(radii.begin(), radii.end()), 130.0 + 1e-6);
}

TEST(halo_points, same_seed_same_points) {
    halo_point_set a, b;
    seed_random(1234);
    build_halo_points(95, 560, 20.5, 130, a);
    seed_random(1234);
    build_halo_points(95, 560, 20.5, 130, b);
    ASSERT_EQ(a.points.size(), 500u);
    for (std::size_t i = 0; i < 500; ++i) EXPECT_EQ(a.points[i].x, b.points[i].x);
}

TEST(halo_column, against_a_fine_integral_and_at_the_edges) {
    // 60 times the integral of 1/(q(1+q)) with q = |p|^2 / 0.0025 along the chord.
    const auto fine = [](const vec3d& o, const vec3d& d) {
        const double b = dot_vec3d(o, d), disc = b * b - (dot_vec3d(o, o) - 1);
        const double t = std::sqrt(disc) - b;
        const int n = 200000;
        double s = 0;
        for (int k = 0; k < n; ++k) {
            const vec3d p = add_vec3d(o, scale_vec3d(d, (k + 0.5) * t / n));
            const double q = std::max(dot_vec3d(p, p) / 0.0025, 2.5e-7);
            s += 1 / (q * (1 + q));
        }
        return 60 * s * t / n;
    };
    // Sight lines that pass well outside the core, where 40 steps resolve the profile.
    for (double impact : {0.3, 0.6, 0.9}) {
        const vec3d o{impact, 0, -std::sqrt(1 - impact * impact)};
        const vec3d d{0, 0, 1};
        EXPECT_NEAR(halo_column_density(o, d), fine(o, d), 0.1 * fine(o, d)) << impact;
    }
    EXPECT_EQ(halo_column_density({2, 0, 0}, {0, 1, 0}), 0);   // misses the sphere
    EXPECT_EQ(halo_column_density({0, 0, 2}, {0, 0, 1}), 0);   // sphere behind
    EXPECT_EQ(halo_column_density({0, 0, 0}, {0, 0, 1}), 100);  // through the centre: capped
}

TEST(billboard, orthonormal_right_handed_and_defined_at_zero_distance) {
    for (const vec3d& t : {vec3d{0, 0, 5}, vec3d{0, 3, 0.1}, vec3d{-2, 1, 1}, vec3d{0, 0, 0},
                           vec3d{1e-300, 0, 0}}) {
        const billboard_frame b = make_billboard_frame(t);
        EXPECT_NEAR(length_vec3d(b.u), 1, 1e-12);
        EXPECT_NEAR(length_vec3d(b.v), 1, 1e-12);
        EXPECT_NEAR(dot_vec3d(b.u, b.v), 0, 1e-12);
        const vec3d w = cross_vec3d(b.u, b.v);
        EXPECT_NEAR(dot_vec3d(w, b.w), 1, 1e-12);
        for (double c : {b.u.x, b.u.y, b.u.z, b.v.x, b.v.y, b.v.z}) EXPECT_TRUE(std::isfinite(c));
    }
}

TEST(glow_mesh, strides_and_coverage) {
    int r = 0, a = 0;
    glow_strides(0.25, r, a);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(a, 1);
    glow_strides(0.011, r, a);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(a, 3);
    // Eye on the surface: the inside mesh reaches the eye's own point (f_max = pi).
    glow_mesh m;
    build_glow_mesh(1, 1, {1, 1, 1}, m);
    EXPECT_NEAR(m.vertices[150 * 41].z, 1, 1e-6);
    // Eye at the centre: the far hemisphere, ring 150 on the equator.
    build_glow_mesh(1, 0, {1, 1, 1}, m);
    EXPECT_NEAR(m.vertices[150 * 41].z, 0, 1e-6);
    // Outside: the column at the point opposite the eye runs through the centre.
    build_glow_mesh(1, 10, {0.002f, 0.001f, 0.0004f}, m);
    EXPECT_GT(m.colours[0].x, m.colours[0].z);
    for (const vec3f& c : m.colours) EXPECT_TRUE(std::isfinite(c.x));
}
