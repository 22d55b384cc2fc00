// What the constellation layers draw in the space view and on the sky sphere, worked out without
// GL: the fades by view distance and anchor, the figures kept at any distance, and the stick
// figures' vertices.
#include "deep_sky/constellation_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "deep_sky/constellations.h"
#include "deep_sky/globular_clusters.h"
#include "deep_sky/star_brightness.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_colours.h"
#include "foundation/math3d.h"
#include "foundation/record_bytes.h"
#include "three_star_table.h"

namespace {

// One AU in parsecs, as the program's fade limits count it.
const double au = constellation_fade_end() / 1000.0;

// Between 400 and 1000 AU the alpha falls in a straight line: at 700 it is (1000 - 700) / (1000 -
// 400) = 0.5. In space an anchor beyond the limit removes the layer however near the view is; on
// the surface neither distance matters.
TEST(constellation_fades, layers_by_view_distance_and_anchor) {
    // Two values that cannot be confused, so the radius in the result shows which of them was
    // chosen.
    const double sky = 123.0, surface = 1.0015;
    const struct {
        const char* what;
        bool in_space;
        double anchor_au, distance_au;
        bool drawn;
        float alpha;
    } rows[] = {
        {"surface: always full", false, 5000, 5000, true, 1.0f},
        {"space, near", true, 1, 3, true, 1.0f},
        {"space, at the fade start", true, 1, 400, true, 1.0f},
        {"space, halfway", true, 1, 700, true, 0.5f},
        {"space, at the fade end", true, 1, 1000, false, 0},
        {"space, past the fade end", true, 1, 1500, false, 0},
        {"space, anchor beyond 1000 AU", true, 1001, 3, false, 0},
        {"space, anchor at 1000 AU", true, 999.9, 700, true, 0.5f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const constellation_layer_look look =
            faded_layer_look(r.in_space, r.anchor_au * au, r.distance_au * au, sky, surface);
        EXPECT_EQ(look.drawn, r.drawn);
        // A layer that is not drawn has no meaningful alpha or radius, so neither is compared.
        if (!r.drawn) continue;
        EXPECT_NEAR(look.alpha, r.alpha, 1e-5);
        EXPECT_EQ(look.radius, r.in_space ? sky : surface);
    }
}

// The three kept codes are matched without regard to case and stay at full strength even where the
// ordinary fade has run out. UMi differs from UMa in one letter only, so the whole code has to be
// compared.
TEST(constellation_fades, uma_ori_and_cen_keep_their_stick_figures_at_any_distance) {
    const struct {
        double distance_au;
        float ordinary;  // negative: left out
    } rows[] = {{300, 1.0f}, {700, 0.5f}, {1000, -1.0f}, {1e9, -1.0f}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.distance_au);
        // Past the end the fade may come out at zero or below; the test accepts both as left out.
        const double b = constellation_fade(r.distance_au * au);
        for (const char* kept : {"UMa", "Ori", "Cen", "uma", "ORI"})
            EXPECT_EQ(stick_figure_alpha(kept, b), 1.0f) << kept;
        for (const char* other : {"UMi", "Cru", "And"}) {
            const float a = stick_figure_alpha(other, b);
            if (r.ordinary < 0)
                EXPECT_LE(a, 0.0f) << other;
            else
                EXPECT_NEAR(a, r.ordinary, 1e-5) << other;
        }
    }
}

using stick_figures = three_star_table;

void expect_point(const vec3d& got, const vec3d& want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}

TEST_F(stick_figures, a_star_missing_from_the_catalogue_joins_its_neighbours) {
    // Star 999 is not in the table. Its vertex is dropped but the strip goes on, so 1 is joined
    // straight to 2. A line of one star still gives a strip of its own, which keeps the strips in
    // step with the lines.
    const auto strips = stick_figure_strips({{1, 999, 2}, {3}}, {}, 1.001, false);
    ASSERT_EQ(strips.size(), 2u);
    ASSERT_EQ(strips[0].size(), 2u);
    expect_point(strips[0][0], {1.001, 0, 0});
    expect_point(strips[0][1], {0, 1.001, 0});
    ASSERT_EQ(strips[1].size(), 1u);
    expect_point(strips[1][0], {0, 0, -1.001});
}

// The vertices are relative to the camera. Star 1 is at (10, 0, 0), so from the camera it lies at
// (10, 0, -10), at a distance of sqrt(200). Scaled to the radius 2 that gives about (1.414, 0,
// -1.414).
TEST_F(stick_figures, on_the_surface_every_vertex_lies_on_the_sphere_around_the_camera) {
    const vec3d camera{0, 0, 10};
    const auto strips = stick_figure_strips({{1, 2, 3}}, camera, 2.0, false);
    ASSERT_EQ(strips.size(), 1u);
    ASSERT_EQ(strips[0].size(), 3u);
    const double s = 2.0 / std::sqrt(200.0);
    expect_point(strips[0][0], {10 * s, 0, -10 * s});
    for (const vec3d& p : strips[0]) EXPECT_NEAR(length_vec3d(p), 2.0, 1e-12);
}

TEST_F(stick_figures,
       in_space_near_stars_stay_where_they_are_and_projected_ones_keep_their_offset) {
    // Entry 1 of the table is the star numbered 2 in the stick line. Once it is marked as
    // projected, its vertex comes from the direction field, whose length of 4 is kept and not
    // stretched to the sphere's 25.
    star_table[1].point_state = point_far;
    star_table[1].direction = {0, 4, 0};  // pulled in by the frame's projection
    const auto strips = stick_figure_strips({{1, 2, 3}}, {}, 25.0, true);
    ASSERT_EQ(strips[0].size(), 3u);
    expect_point(strips[0][0], {10, 0, 0});   // within the sphere: as it is
    expect_point(strips[0][1], {0, 4, 0});    // the projection's offset
    expect_point(strips[0][2], {0, 0, -25});  // beyond: on the sphere
}

TEST_F(stick_figures, minus_two_stands_for_omega_centauri) {
    // With the camera at the origin and a radius of 1, the vertex is simply the unit vector
    // towards the cluster.
    const auto strips = stick_figure_strips({{omega_centauri_stick_point}}, {}, 1.0, false);
    ASSERT_EQ(strips[0].size(), 1u);
    expect_point(strips[0][0], normalize_vec3d(omega_centauri_position));
    // The catalogue place of NGC 5139: RA 201.70 degrees, Dec -47.48 degrees.
    const vec3d p = normalize_vec3d(omega_centauri_position);
    const double e = 23.43870583 * 3.14159265358979323846 / 180.0;
    // The scene's axes are ecliptic, so y and z are first turned back by the obliquity; the sum is
    // the equatorial z, which is the sine of the declination.
    const double dec = std::asin(std::sin(e) * p.y + std::cos(e) * p.z);
    EXPECT_NEAR(dec * 180 / 3.14159265358979323846, -47.48, 0.01);
}

}  // namespace

namespace {

constexpr double deg = 3.14159265358979323846 / 180.0;

// The vectors lie in the xy plane and are measured from the x axis, which is also the view
// direction in the next test. A cap's angle here is therefore its distance from the middle of the
// view.
vec3f unit_at(double angle_deg) {
    return {static_cast<float>(std::cos(angle_deg * deg)),
            static_cast<float>(std::sin(angle_deg * deg)), 0.0f};
}

// A cap is seen if its centre is no further out than the cone plus its own radius: 39 is within 30
// + 10, 41 is not. An eye at half the radius widens this by asin(0.5) = 30 degrees, so the limit
// becomes 70, between 65 and 75. For the eye at 0.97 the same sum gives only about 30 + 76 + 5 =
// 111, so the 170 that must be kept rests on a separate rule for eyes so close to the sphere.
TEST(sky_caps, a_figure_is_passed_over_only_when_no_point_of_it_can_be_in_view) {
    const vec3d ahead{1, 0, 0};
    const double cone = 30 * deg;
    const struct {
        const char* what;
        double centre_deg, radius_deg;
        vec3d eye;
        bool in_view;
    } rows[] = {
        {"straight ahead", 0, 10, {}, true},
        {"its edge just inside the cone", 39, 10, {}, true},
        {"its edge just outside the cone", 41, 10, {}, false},
        {"behind", 180, 20, {}, false},
        {"the whole sky", 180, 180, {}, true},
        // An eye half-way to the sphere sees up to 30 degrees further out.
        {"off-centre eye, within the widened reach", 65, 10, {0.5, 0, 0}, true},
        {"off-centre eye, beyond it", 75, 10, {0.5, 0, 0}, false},
        {"eye near the sphere", 170, 5, {0, 0.97, 0}, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The radius is handed over as its cosine; 180 degrees gives -1, a cap that covers the
        // whole sphere.
        const float c = static_cast<float>(std::cos(r.radius_deg * deg));
        EXPECT_EQ(sky_cap_in_view(unit_at(r.centre_deg), c, r.eye, ahead, cone), r.in_view);
    }
}

TEST(sky_caps, a_read_figure_holds_all_its_points_in_its_cap) {
    // A figure of the identity plane at depth 1: a circle of radius 0.5 around the plane's
    // centre and a short line off to one side.
    std::string bytes;
    bytes += static_cast<char>(3);
    bytes += "Ori";
    const auto f32 = [&](float v) { append_le_f32(bytes, v); };
    const auto i32 = [&](std::int32_t v) { append_le_u32(bytes, static_cast<std::uint32_t>(v)); };
    f32(1);
    // The indexes 0, 4 and 8 are the diagonal of the 3 by 3 matrix, which makes it the identity.
    for (int i = 0; i < 9; ++i) f32(i % 4 == 0 ? 1.0f : 0.0f);
    // The comma operator evaluates from left to right, so the values go into the bytes in the
    // order written; as arguments of one call they would have no fixed order.
    i32(3), i32(1), f32(0), f32(0), f32(0.5f);
    i32(1), i32(1), i32(2), f32(0.9f), f32(0.1f), f32(1.0f), f32(0.2f);
    i32(0);
    const std::vector<constellation_figure> figures = decode_constellation_figures(bytes);
    ASSERT_EQ(figures.size(), 1u);
    const constellation_figure& f = figures[0];
    // A cosine above 0.5 is a cap of less than 60 degrees. Without this bound a cap covering the
    // whole sky would pass the check below.
    EXPECT_GT(f.cos_radius, 0.5f);
    // A point is inside if its dot product with the centre is at least the cosine of the radius.
    // The comparison has no tolerance, so the stored cap needs enough slack for float rounding not
    // to push its outermost point out.
    for (const auto& line : f.polylines)
        for (const vec3f& p : line)
            EXPECT_GE(p.x * f.centre.x + p.y * f.centre.y + p.z * f.centre.z, f.cos_radius);
}

}  // namespace
