// Distance circles and the squares of the scale grid.
#include <cmath>
#include <string>

#include "annotation_fixture.h"
#include "solar_system/annotations.h"

namespace {

// Compares the circles, their captions and their lines with directions and lengths worked out here
// independently. The fixture fills the object, label and orbit line lists, in which circle i is
// found at object 2i, its caption at 2i + 1 and its line at i. Rows 0 to 4 lie in the ecliptic and
// the later rows in the Galactic plane, so each group has its own geometry test. The fades and the
// scale grid are plain functions of distance and need no lists.
constexpr double degree = 3.14159265358979323846 / 180.0;

// Unit vector of an equatorial J2000 direction in the ecliptic frame, obliquity 23.4392911 deg.
vec3d ecliptic_direction(double ra_deg, double dec_deg) {
    const double a = ra_deg * degree, d = dec_deg * degree, e = 23.4392911 * degree;
    // Turns the equatorial unit vector about the shared x axis, the equinox direction, by the
    // obliquity. The celestial pole (dec 90) comes out as (0, sin e, cos e), about (0, 0.398,
    // 0.917).
    return {std::cos(d) * std::cos(a),
            std::cos(d) * std::sin(a) * std::cos(e) + std::sin(d) * std::sin(e),
            -std::cos(d) * std::sin(a) * std::sin(e) + std::sin(d) * std::cos(e)};
}

// The Galactic north pole and centre (Reid & Brunthaler 2004, ICRS). The program's own
// constants are rounded (pole 192.85, +27.13; centre at Sgr A*): they agree within 0.1 degree.
const vec3d galactic_pole = ecliptic_direction(192.85948, 27.12825);
const vec3d galactic_centre = ecliptic_direction(266.40500, -28.93617);

class distance_circles : public annotation_lists {
  protected:
    void SetUp() override {
        annotation_lists::SetUp();
        // The circles have to be listed before the orbit lines are rebuilt, or there would be no
        // circle to make a line for.
        create_distance_circles();
        rebuild_orbit_lines();
    }
};

}  // namespace

TEST(annotation_circles, radii_in_parsecs) {
    // The radii are stored in parsecs though the captions speak of AU and light years: row 13 is
    // 10^4 light years at 0.3066 parsecs each, so 3066.
    const struct {
        int row;
        double parsecs;
    } rows[] = {
        {0, 4.84813681e-6},  // 1 AU
        {4, 4.84813681e-2},  // 10000 AU
        {5, 0.306601394},    // 1 light year
        {6, 0.919804182},    // 3 light years
        {13, 3066.01394},    // 10^4 light years
        {20, 4.20043910e9},  // 1.37 x 10^10 light years
    };
    for (const auto& r : rows)
        EXPECT_NEAR(distance_circle_row(r.row).radius, r.parsecs, r.parsecs * 2e-6) << r.row;
    // Rows on either side of the table give an empty record with radius 0 instead of reading out
    // of bounds.
    EXPECT_EQ(distance_circle_row(-1).radius, 0);
    EXPECT_EQ(distance_circle_row(distance_circle_count).radius, 0);
    EXPECT_EQ(std::string(distance_circle_row(3).english), "1 thousand AU");
    EXPECT_EQ(std::string(distance_circle_row(20).japanese), "137{億|おく}{光年|こうねん}");
}

TEST_F(distance_circles, each_circle_is_listed_with_its_caption_and_line) {
    // Fatal, like the next check, because the loop indexes both lists by position.
    ASSERT_EQ(object_list.size(), 2u * distance_circle_count);
    ASSERT_EQ(orbit_line_list.size(), static_cast<std::size_t>(distance_circle_count));
    for (int i = 0; i < distance_circle_count; ++i) {
        const object_ref& circle = object_list[static_cast<std::size_t>(2 * i)];
        const object_ref& label = object_list[static_cast<std::size_t>(2 * i + 1)];
        EXPECT_EQ(circle.kind, object_distance_circle);
        EXPECT_EQ(circle.index, i);
        EXPECT_FALSE(object_displayed(circle));  // drawn as a line, only the caption is listed
        ASSERT_EQ(label.kind, object_label);
        const label_record& l = label_list[static_cast<std::size_t>(label.index)];
        EXPECT_EQ(l.ref.kind, object_distance_circle);
        EXPECT_EQ(l.ref.index, i);
        EXPECT_EQ(l.colour, color_scale_text);
        EXPECT_FLOAT_EQ(l.size, config.scale_text_size);
        EXPECT_EQ(l.offset, 0);
        EXPECT_EQ(l.english, distance_circle_row(i).english);
        const orbit_line& line = orbit_line_list[static_cast<std::size_t>(i)];
        EXPECT_EQ(line.colour, color_scale);
        EXPECT_FLOAT_EQ(line.width, config.scale_width);
        // The caption hangs on its circle (the Galactic axes are single precision).
        const vec3d p = object_position({object_label, label.index, 0});
        EXPECT_NEAR(norm(p), distance_circle_row(i).radius, distance_circle_row(i).radius * 1e-6);
    }
}

TEST_F(distance_circles, ecliptic_circles_lie_in_the_ecliptic) {
    for (int i = 0; i <= 4; ++i) {
        const double r = distance_circle_row(i).radius;
        const orbit_line& line = orbit_line_list[static_cast<std::size_t>(i)];
        ASSERT_EQ(line.points.size(), 200u);
        for (const vec3d& p : line.points) {
            ASSERT_NEAR(norm(p), r, r * 1e-9);
            // Compared exactly: z is zero by construction, with no rounding to allow for.
            ASSERT_EQ(p.z, 0);
        }
        // With 200 points to a turn, point 50 stands at 90 degrees, on +y. This fixes both the
        // starting point and the direction of travel.
        EXPECT_NEAR(line.points[50].y, r, r * 1e-9);  // a quarter turn on
    }
    const double r0 = distance_circle_row(0).radius;
    const vec3d caption = distance_circle_position(0);
    EXPECT_NEAR(caption.x, r0 * std::cos(230 * degree), r0 * 1e-9);
    EXPECT_NEAR(caption.y, r0 * std::sin(230 * degree), r0 * 1e-9);
}

TEST_F(distance_circles, light_year_circles_lie_in_the_galactic_plane) {
    for (int i = 5; i < distance_circle_count; ++i) {
        const double r = distance_circle_row(i).radius;
        const orbit_line& line = orbit_line_list[static_cast<std::size_t>(i)];
        ASSERT_EQ(line.points.size(), 200u);
        for (const vec3d& p : line.points) {
            // Looser than the 1e-9 of the ecliptic circles, since single precision axes carry
            // about seven digits.
            ASSERT_NEAR(norm(p), r, r * 1e-6);
            ASSERT_NEAR(angle_deg(p, galactic_pole), 90, 0.1) << i;
        }
        // The first point is the Galactic centre's direction.
        EXPECT_NEAR(angle_deg(line.points[0], galactic_centre), 0, 0.1) << i;
    }
    // Captions at Galactic longitude 45, between the centre and longitude 90; the last at 300.
    const vec3d l90 = cross3(galactic_pole, galactic_centre);
    EXPECT_NEAR(angle_deg(distance_circle_position(5), galactic_centre), 45, 0.1);
    // The angle to the centre alone cannot tell longitude 45 from 315; the second angle can, as
    // 315 would give 135 here.
    EXPECT_NEAR(angle_deg(distance_circle_position(5), l90), 45, 0.1);
    EXPECT_NEAR(angle_deg(distance_circle_position(20), galactic_centre), 60, 0.1);
    // Longitude 300 is 210 degrees on from 90, which is 150 the short way round. Longitude 60
    // would also lie 60 from the centre but only 30 from this axis.
    EXPECT_NEAR(angle_deg(distance_circle_position(20), l90), 150, 0.1);
}

TEST_F(distance_circles, the_scale_lines_setting_picks_the_circles) {
    const struct {
        int bits;
        bool inner, outermost;
    } rows[] = {{0, false, false}, {1, true, true}, {2, false, true}, {3, true, true}};
    for (const auto& r : rows) {
        settings.scale_line_bits = r.bits;
        for (int i = 0; i < distance_circle_count; ++i) {
            const object_ref circle{object_distance_circle, i, 0};
            // Bit 1 shows every circle, while bit 2 alone shows just the outermost, so the last
            // row appears with either bit.
            const bool expected = i == distance_circle_count - 1 ? r.outermost : r.inner;
            EXPECT_EQ(orbit_visible(circle), expected) << r.bits << " row " << i;
            EXPECT_EQ(label_visible(circle), expected) << r.bits << " row " << i;
        }
    }
}

TEST(annotation_circles, fade_with_the_view_distance) {
    const double r = distance_circle_row(7).radius;
    const struct {
        double L_over_r;
        float alpha;
    } rows[] = {{0.5, 0}, {1, 0}, {3, 0.5f}, {5, 1}, {14, 1}, {42, 0.5f}, {70, 0}, {100, 0}};
    // Seen from L = r or closer the circle is hidden; it gains full strength by 5 r, holds it at
    // 14 r and is gone again at 70 r, with half strength at 3 r and 42 r.
    for (const auto& row : rows)
        EXPECT_NEAR(distance_circle_alpha(7, row.L_over_r * r), row.alpha, 1e-4) << row.L_over_r;
    EXPECT_EQ(distance_circle_alpha(21, 1.0), 0);
}

// Squares of 10^i m whose side is 0.01 to 5 times the anchor's distance.
TEST(annotation_scale_grid, squares_that_fit_the_distance) {
    const double pc_m = 3.0856775814913673e16;
    // At one parsec, 3.09e16 m, the side 10^15 m is 0.0324 of the distance, so its alpha is 0.9 *
    // 0.0224 / 0.04, about 0.504; 10^14 is too small and 10^18 too large. At 3 m a side of 0.1 m
    // would fit the ratio but is absent: the smallest square is 1 m. In the last row 10^26 m is
    // only 0.005 of the distance, and no larger square exists.
    const struct {
        double D_m;
        std::vector<std::pair<int, float>> squares;
    } rows[] = {
        {pc_m, {{15, 0.9f * (1e15 / pc_m - 0.01f) / 0.04f}, {16, 0.9f}, {17, 0.9f}}},
        {3, {{0, 0.9f}, {1, 0.9f}}},
        {1e17 / 4.7, {{15, 0.9f * 0.925f}, {16, 0.9f}, {17, 0.45f}}},
        {1e26 / 0.01 * 2, {}},
    };
    for (const auto& r : rows) {
        scale_square out[scale_grid_square_count];
        const int n = scale_grid_squares(r.D_m / pc_m, out);
        // Fatal, so the loop does not read entries of out that were not filled.
        ASSERT_EQ(n, static_cast<int>(r.squares.size())) << r.D_m;
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(out[k].exponent, r.squares[static_cast<std::size_t>(k)].first) << r.D_m;
            EXPECT_NEAR(out[k].alpha, r.squares[static_cast<std::size_t>(k)].second, 1e-4);
            EXPECT_NEAR(out[k].side * pc_m, std::pow(10.0, out[k].exponent),
                        std::pow(10.0, out[k].exponent) * 1e-9);
        }
    }
    scale_square out[scale_grid_square_count];
    // An anchor at the eye gives no squares, as no side can be set in proportion to a zero
    // distance.
    EXPECT_EQ(scale_grid_squares(0, out), 0);
}
