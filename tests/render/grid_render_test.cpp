// The equatorial and Galactic grids in the far layer of the space view.
#include <gtest/gtest.h>

#include <cmath>

#include "core/display_settings.h"
#include "grid_render_view.h"

namespace {

constexpr double deg = 3.14159265358979323846 / 180.0;

class grid_render : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open()) GTEST_SKIP() << harness.error;
        harness.prepare();
        view.begin();
    }
    void TearDown() override { view.end(); }

    render_harness harness;
    sky_layer_view view;
};

}  // namespace

TEST_F(grid_render, each_grid_crosses_at_its_zero_point_with_its_pole_up) {
    const double series_obliquity = 23.439291111111114, catalogue_obliquity = 23.43870583;
    struct row {
        const char* reference;
        std::atomic<bool>& shown;
        vec3d forward, up;  // the grid's zero point and pole, computed independently
        rgb_pixel line;     // the grid's colour over black
    } rows[] = {
        {"grid_equatorial",
         settings.equatorial_grid_shown,
         {1, 0, 0},
         {0, std::sin(series_obliquity * deg), std::cos(series_obliquity * deg)},
         {102, 82, 82}},
        {"grid_galactic",
         settings.galactic_grid_shown,
         ecliptic_direction(266.41684, -(29 + 28.069 / 3600), catalogue_obliquity),
         ecliptic_direction(192.85, 27 + 8 / 60.0, catalogue_obliquity),
         {0, 161, 138}},
    };
    for (row& r : rows) {
        SCOPED_TRACE(r.reference);
        aim_camera(r.forward, r.up);
        const image_buffer empty = harness.render();
        r.shown = true;
        const image_buffer picture = harness.render();
        r.shown = false;
        EXPECT_EQ(brightest_near(empty, 160, 120, 160).g, 0);

        // The zero meridian runs up and down through the centre, the equator across it.
        for (const auto& [x, y] : {std::pair{160, 30}, {160, 210}, {40, 120}, {280, 120}}) {
            const rgb_pixel p = brightest_near(picture, x, y, 2);
            EXPECT_NEAR(p.r, r.line.r, 2) << x << ", " << y;
            EXPECT_NEAR(p.g, r.line.g, 2) << x << ", " << y;
            EXPECT_NEAR(p.b, r.line.b, 2) << x << ", " << y;
        }
        // Between the lines the sky stays dark.
        EXPECT_EQ(brightest_near(picture, 100, 60, 3).g, 0);
        const std::string why = compare_with_reference(r.reference, picture);
        EXPECT_TRUE(why.empty()) << why;
    }
}
