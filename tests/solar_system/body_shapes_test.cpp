#include "solar_system/body_shapes.h"

#include <gtest/gtest.h>

#include "solar_system/planets.h"

namespace {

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
    const row rows[] = {
        {2, false, 0, 6378.14},         {2, false, 3, 6378.14 * 1500},
        {2, true, 3, 6378.14 * 200},    {5, true, 2, 60268.0 * 100},
        {4, false, 1, 71492.0 * 500},   {8, false, 0, 1153},
        {10, true, 1, 1200.0 * 20},     {0, false, 2, 2439.7 * 1000},
        {3, false, 7, 3396.19},         {3, true, -1, 3396.19},  // unknown rows act as row 0
        {11, false, 0, 0},              {-1, false, 0, 0},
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
    current_magnification_row = 3;
    EXPECT_DOUBLE_EQ(magnification_factor(5), 1.0);
    EXPECT_DOUBLE_EQ(magnification_factor(-1), 1.0);
    current_magnification_row = 9;
    EXPECT_DOUBLE_EQ(magnification_factor(0), 1.0);
}

TEST(body_shapes, rings_only_on_saturn_and_uranus) {
    for (int i = -1; i <= planet_shape_count; ++i) {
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
