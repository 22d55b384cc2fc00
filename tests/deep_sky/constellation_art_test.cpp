// The illustration builder's figures read back by the program's own reader: the plane and
// matrix put the picture's anchor pixels on their stars, and the traced outlines' B-splines are
// curves the reader can sample.
#include "tools/lib/constellation_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "deep_sky/constellations.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

vec3d equatorial(double ra_deg, double dec_deg) {
    const double a = ra_deg * degree, d = dec_deg * degree;
    return {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
}

double angle_deg(const vec3d& a, const vec3d& b) {
    return std::acos(std::clamp(dot_vec3d(normalize_vec3d(a), normalize_vec3d(b)), -1.0, 1.0)) /
           degree;
}

// Hipparcos places (J2000) of the three stars Orion's picture is tied to.
struct anchor_star {
    std::int32_t hip;
    double ra, dec;
};
const anchor_star orion_stars[] = {
    {27913, 88.5958, 20.2762},  // chi1 Ori, in the raised club
    {27366, 86.9391, -9.6697},  // Saiph, the foot
    {22449, 72.4601, 6.9613},   // pi3 Ori, the lion's pelt
};

TEST(constellation_art, orions_anchor_pixels_land_on_their_stars) {
    art_entry entry;
    ASSERT_TRUE(parse_art_line("Ori orion.png 59 11 27913 329 477 27366 421 91 22449", entry));
    EXPECT_EQ(entry.abbreviation, "Ori");
    EXPECT_EQ(entry.picture, "orion.png");
    std::array<art_point, 3> anchors;
    std::array<vec3d, 3> stars;
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(entry.anchors[i].hip, orion_stars[i].hip);
        anchors[i] = picture_to_plane(entry.anchors[i].x, entry.anchors[i].y, 512, 512);
        stars[i] = equatorial(orion_stars[i].ra, orion_stars[i].dec);
    }
    art_plane plane;
    ASSERT_TRUE(solve_art_plane(anchors, stars, plane));

    // A triangle through the three anchors, as traced outlines come: straight Bezier pieces.
    traced_outline triangle{anchors[0], {}};
    for (std::size_t i = 1; i <= 3; ++i) {
        const art_point a = anchors[i - 1], b = anchors[i % 3];
        triangle.pieces.push_back({{a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3},
                                   {a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3},
                                   b});
    }
    std::string bytes;
    append_art_figure(bytes, "Ori", plane, {outline_to_bspline(triangle)});
    const std::vector<constellation_figure> figures = decode_constellation_figures(bytes);
    ASSERT_EQ(figures.size(), 1u);
    ASSERT_EQ(figures[0].polylines.size(), 1u);
    const std::vector<vec3f>& line = figures[0].polylines[0];
    ASSERT_GT(line.size(), 10u);

    const mat3d& e = celestial_frames().eq_to_ecl;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(orion_stars[i].hip);
        const vec3d star = mat3d_mul_vec3d(e, stars[i]);
        double nearest = 180;
        for (const vec3f& p : line) nearest = std::min(nearest, angle_deg({p.x, p.y, p.z}, star));
        EXPECT_LT(nearest, 0.2);
    }
    // The picture's centre falls inside the figure's stars, not across the sky.
    const vec3d centre = art_plane_direction(plane, {0, 0});
    for (const vec3d& s : stars) EXPECT_LT(angle_deg(centre, s), 30.0);
}

TEST(constellation_art, anchors_that_fix_no_plane_are_refused) {
    const std::array<vec3d, 3> stars = {equatorial(80, 0), equatorial(85, 5), equatorial(90, -3)};
    art_plane plane;
    EXPECT_FALSE(solve_art_plane({art_point{-0.3, -0.3}, {0, 0}, {0.3, 0.3}}, stars, plane))
        << "anchors on one line";
    // Three stars on the equator, 120 degrees apart: their plane holds the sphere's centre.
    const std::array<vec3d, 3> great_circle = {equatorial(0, 0), equatorial(120, 0),
                                               equatorial(240, 0)};
    EXPECT_FALSE(
        solve_art_plane({art_point{-0.3, -0.3}, {0.3, -0.2}, {0, 0.4}}, great_circle, plane))
        << "stars on a great circle";
}

TEST(constellation_art, bezier_chains_become_curves_the_reader_samples) {
    traced_outline square{{0, 0}, {}};
    const art_point corners[] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    art_point from{0, 0};
    for (const art_point& to : corners) {
        square.pieces.push_back(
            {{from.x + (to.x - from.x) / 3, from.y + (to.y - from.y) / 3},
             {from.x + 2 * (to.x - from.x) / 3, from.y + 2 * (to.y - from.y) / 3},
             to});
        from = to;
    }
    const art_bspline b = outline_to_bspline(square);
    ASSERT_EQ(b.points.size(), 13u);
    ASSERT_EQ(b.knots.size(), b.points.size() + 4);
    const std::vector<float> knots = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4};
    EXPECT_EQ(b.knots, knots);

    bspline_curve c;
    init_bspline_curve(c, b.k + 1);
    set_bspline_knots(c, static_cast<int>(b.knots.size()), b.knots.data());
    std::vector<float> xy;
    for (const art_point& p : b.points) {
        xy.push_back(static_cast<float>(p.x));
        xy.push_back(static_cast<float>(p.y));
    }
    set_bspline_points(c, static_cast<int>(b.points.size()), xy.data());
    ASSERT_TRUE(bspline_usable(c));
    // Each piece passes its corner at its knot, and stays on the square's sides between.
    for (int i = 0; i < 4; ++i) {
        const plane_point p = bspline_eval(c, i + 1 == 4 ? 4 - 1e-9 : i + 1);
        EXPECT_NEAR(p.x, corners[i].x, 1e-6) << i;
        EXPECT_NEAR(p.y, corners[i].y, 1e-6) << i;
    }
    for (const plane_point& p : sample_bspline(c)) {
        const bool on_side = std::fabs(p.x) < 1e-6 || std::fabs(p.x - 1) < 1e-6 ||
                             std::fabs(p.y) < 1e-6 || std::fabs(p.y - 1) < 1e-6;
        EXPECT_TRUE(on_side) << p.x << " " << p.y;
    }
    // An outline without pieces gives no curve, and the file leaves it out.
    EXPECT_TRUE(outline_to_bspline({{0, 0}, {}}).points.empty());
}

}  // namespace
