/*
 * Tests the generator of the Oort cloud's points and the rules for when and how strongly they are
 * drawn. The points are compared with closed-form shares and medians, then tested for
 * repeatability and for refusal of bad input. The opacity and range tests call their functions
 * directly, without generating points. Lengths are in parsecs, and dividing by parsecs_per_au
 * gives AU.
 */
#include "foundation/units.h"
#include "solar_system/oort_cloud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/astro.h"
#include "foundation/random.h"

namespace {

double length(const vec3f& p) {
    return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
}

// Sorts its own copy, so the caller's vector keeps its order. v must not be empty; an even count
// gives the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

TEST(oort_cloud, shells_hold_the_expected_radial_distribution) {
    const oort_radii radii = default_oort_radii();
    const double au = parsecs_per_au;
    // With radii of 2000, 20000 and 200000 AU, densities r^-4 and r^-6 that meet at the middle
    // radius give (1/2000)(1 - 0.1) over (1/60000)(1 - 0.001) = 27.027.
    EXPECT_NEAR(oort_inner_outer_ratio(radii), 27.027, 0.001);

    const std::vector<vec3f> points = make_oort_points(radii, oort_point_count);
    ASSERT_EQ(points.size(), std::size_t(oort_point_count));
    std::vector<double> inner, outer;
    double sx = 0, sy = 0, sz = 0;
    for (const vec3f& p : points) {
        const double r = length(p);
        ASSERT_GE(r, radii.inner * (1 - 1e-6));
        ASSERT_LE(r, radii.outer * (1 + 1e-6));
        (r < radii.middle ? inner : outer).push_back(r);
        sx += p.x / r;
        sy += p.y / r;
        sz += p.z / r;
    }
    // Inner-shell share 27.027 / 28.027 within four standard errors.
    const double share = 27.027 / 28.027;
    const double sigma = std::sqrt(share * (1 - share) / oort_point_count);
    EXPECT_NEAR(double(inner.size()) / oort_point_count, share, 4 * sigma);
    // Medians of r^-4 and r^-6 densities: 2 r0 r1 / (r0 + r1) and r1 (2 / (1 + (r1/r2)^3))^(1/3).
    EXPECT_NEAR(median(inner) / au, 2 * 2000.0 * 20000 / 22000, 0.03 * 3636);
    EXPECT_NEAR(median(outer) / au, 20000 * std::cbrt(2 / 1.001), 0.05 * 25200);
    // Directions are uniform over the sphere.
    EXPECT_NEAR(sx / oort_point_count, 0, 0.02);
    EXPECT_NEAR(sy / oort_point_count, 0, 0.02);
    EXPECT_NEAR(sz / oort_point_count, 0, 0.02);
}

TEST(oort_cloud, the_cloud_seeds_the_stream_itself) {
    const oort_radii radii = default_oort_radii();
    const std::vector<vec3f> first = make_oort_points(radii, 500);
    seed_random(123);
    // After another seed and 17 draws, exact equality requires that make_oort_points does not
    // depend on the stream state it is called in.
    for (int i = 0; i < 17; ++i) uniform_random();
    const std::vector<vec3f> second = make_oort_points(radii, 500);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].x, second[i].x) << i;
        EXPECT_EQ(first[i].y, second[i].y) << i;
        EXPECT_EQ(first[i].z, second[i].z) << i;
    }
}

TEST(oort_cloud, unusable_radii_or_counts_give_no_points) {
    const oort_radii good = default_oort_radii();
    EXPECT_TRUE(make_oort_points(good, 0).empty());
    EXPECT_TRUE(make_oort_points(good, -4).empty());
    // Refused in turn: a zero inner radius, inner beyond middle, and middle beyond outer.
    EXPECT_TRUE(make_oort_points({0, good.middle, good.outer}, 10).empty());
    EXPECT_TRUE(make_oort_points({good.middle, good.inner, good.outer}, 10).empty());
    EXPECT_TRUE(make_oort_points({good.inner, good.outer, good.middle}, 10).empty());
}

TEST(oort_cloud, point_opacity_by_distance_ratio) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double e;
        float alpha;
    } rows[] = {{0.005, 0}, {0.00999, 0}, {0.01, 0},  {0.025, 0.5f}, {0.04, 1},
                {0.5, 1},   {1.0, 1},     {1.001, 0}, {nan, 0},      {-0.5, 0}};
    // Opacity rises linearly from 0 at 0.01 to 1 at 0.04, so 0.025 gives 0.015 / 0.03 = 0.5. It is
    // still 1 at exactly 1.0 and 0 just beyond.
    for (const auto& r : rows) EXPECT_NEAR(oort_point_alpha(r.e), r.alpha, 1e-6) << r.e;
}

TEST(oort_cloud, hidden_beyond_three_hundred_outer_radii) {
    const oort_radii radii = default_oort_radii();
    EXPECT_TRUE(oort_cloud_in_range(radii, 1.0));
    EXPECT_TRUE(oort_cloud_in_range(radii, 299 * radii.outer));
    EXPECT_FALSE(oort_cloud_in_range(radii, 301 * radii.outer));
}
