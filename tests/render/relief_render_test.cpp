// The Earth's relief and landmarks drawn through the scene object list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>

#include "body_render_fixture.h"
#include "core/display_settings.h"
#include "core/view_targets.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"
#include "solar_system/surface_locations.h"
#include "solar_system/target_position.h"
#include "solar_system/topography.h"
#include "tools/lib/topography_sources.h"
#include "core/configuration.h"
#include "core/view_camera.h"

namespace {

constexpr int target_earth_id = 4;
constexpr double earth_radius_km = 6378.14;

class relief_render : public body_render {
  protected:
    void SetUp() override {
        body_render::SetUp();
        if (IsSkipped()) return;
        list_bodies({{object_planet, 2, 0}});
        settings.headlight_on = true;
        radius = earth_radius_km * parsecs_per_km;
    }
    void TearDown() override {
        earth_topography.tiles.clear();
        earth_topography.exaggeration.store(1);
        earth_locations.clear();
        body_render::TearDown();
    }
    // The camera `centre_distance` from the centre, over a place.
    void view_over(double lat, double lon, double centre_distance) {
        const vec3d from = body_surface_direction(lat, lon, planet_earth);
        look_at(target_earth_id, from, (centre_distance - radius) * 2000.0 / 617.3);
    }
    vec3d place(double lat, double lon) const {
        return add_vec3d(planet_position(2),
                         scale_vec3d(body_surface_direction(lat, lon, planet_earth), radius));
    }
    // A made-up Earth relief at one height everywhere: 8 x 4 samples 45 degrees apart, in the
    // layout's tiles.
    ::testing::AssertionResult load_level_relief(int metres, const pyramid_layout& layout) {
        height_grid grid;
        grid.width = 8;
        grid.height = 4;
        grid.step = 45;
        grid.metres.assign(32, metres);
        std::string error;
        if (read_topography_bytes(earth_topography, build_topography_file(grid, layout), error))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << error;
    }
    // Two by four tiles of one level.
    static pyramid_layout single_level_layout() {
        pyramid_layout layout;
        layout.radius = 6378140;
        layout.columns = 4;
        layout.rows = 2;
        layout.default_last_level = 0;
        return layout;
    }
    double radius = 0;
};

int differing_pixels(const image_buffer& a, const image_buffer& b, int level) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < a.pixels.size() && i + 2 < b.pixels.size(); i += 3) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(a.pixels[i + k]) - int(b.pixels[i + k])));
        n += d > level;
    }
    return n;
}

}  // namespace

TEST_F(relief_render, himalaya_in_relief_from_low_orbit) {
    const char* data = std::getenv("CELVAN_DATA_DIR");
    if (!data || !std::ifstream(std::string(data) + "/earth_topo.dat"))
        GTEST_SKIP() << "no earth_topo.dat in CELVAN_DATA_DIR (scripts/build-data makes it)";
    view_over(20, 86.9, 1.25 * radius);
    const image_buffer plain = harness.render();
    ASSERT_TRUE(read_topography(planet_earth, std::string(data) + "/earth_topo.dat"));
    earth_topography.exaggeration.store(20);
    update_view_anchor();
    const image_buffer relief = harness.render();
    EXPECT_EQ(compare_with_reference("relief_himalaya", relief, 3), "");
    // The shading of the ranges and the plateau changes much of the picture; the ocean and
    // the plains stay as on the sphere.
    const int changed = differing_pixels(plain, relief, 24);
    EXPECT_GT(changed, 2000) << "the relief looks like the plain sphere";
    EXPECT_LT(changed, relief.width * relief.height * 3 / 4);
}

TEST_F(relief_render, landmark_labels_near_japan) {
    build_surface_locations(planet_earth, 16);
    view_over(37.5, 137.8, 3 * radius);
    set_body_display_flags_value(0, 0x01);
    const image_buffer without = harness.render();
    set_body_display_flags_value(0, 0x03);  // display and names
    const image_buffer with = harness.render();
    EXPECT_EQ(compare_with_reference("relief_japan_labels", with, 3), "");
    EXPECT_GT(differing_pixels(without, with, 40), 60) << "no label near Japan";
    // Japan's red region marker stands on its place.
    int x = 0, y = 0;
    ASSERT_TRUE(project(place(37.5, 137.8), x, y));
    int red = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const rgb_pixel p = pixel_at(with, x + dx, y + dy);
            red += p.r > 150 && p.g < 90 && p.b < 90;
        }
    EXPECT_GT(red, 3) << "no red marker at Japan";
}

// The view anchor stands on the relief, exaggerated, in both views: a made-up Earth 500 m high
// everywhere with the relief scale 10 lifts it 5 km (less the metre that truncation may cut).
TEST_F(relief_render, view_anchor_stands_on_the_relief) {
    ASSERT_TRUE(load_level_relief(500, single_level_layout()));
    earth_topography.exaggeration.store(10);
    view_over(10, 20, 3 * radius);
    const double r = target_radius();
    const vec3d earth = planet_position(2);
    const double lifted = 5 * parsecs_per_km;
    EXPECT_NEAR(length_vec3d(subtract_vec3d(view_anchor_position(), earth)) - r, lifted,
                lifted * 0.01);
    view_mode = surface_view;
    update_view_anchor();
    const double surface_r = target_radius();
    EXPECT_NEAR(length_vec3d(subtract_vec3d(view_anchor_position(), earth)) - surface_r, lifted,
                lifted * 0.01);
    // Without relief the anchor is back on the sphere.
    earth_topography.tiles.clear();
    update_view_anchor();
    EXPECT_NEAR(length_vec3d(subtract_vec3d(view_anchor_position(), earth)), surface_r,
                lifted * 0.01);
    view_mode = space_view;
}

// The landing point's green cross and texts stand under the camera once the Earth fills more
// than 20 degrees of the view, with or without relief.
TEST_F(relief_render, landing_point_marker_under_the_camera) {
    settings.surface_pointer_shown = true;
    set_body_display_flags_value(0, 0x01);
    // Green pixels of the cross and of the texts to its right, at the place under the camera.
    const auto green_near_centre = [&](const image_buffer& frame) {
        int px = 0, py = 0;
        if (!project(place(config.landing_latitude, config.landing_longitude), px, py)) return -1;
        int n = 0;
        for (int y = py - 12; y < py + 12; ++y)
            for (int x = px - 10; x < px + 80; ++x) {
                if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) continue;
                const rgb_pixel p = pixel_at(frame, x, y);
                n += p.g > 150 && p.r < p.g / 2 && p.b < p.g / 2;
            }
        return n;
    };
    view_over(config.landing_latitude, config.landing_longitude, 1.5 * radius);
    const image_buffer plain = harness.render();
    const int plain_green = green_near_centre(plain);
    EXPECT_GT(plain_green, 20) << "no cross on the plain sphere";
    ASSERT_TRUE(load_level_relief(300, single_level_layout()));
    update_view_anchor();
    // With relief the height's line joins the coordinates'.
    const int relief_green = green_near_centre(harness.render());
    EXPECT_GT(relief_green, plain_green + 10) << "no height under the cross on the relief";
    // Far out (the Earth below 20 degrees) it is gone.
    view_over(config.landing_latitude, config.landing_longitude, 4 * radius);
    EXPECT_EQ(green_near_centre(harness.render()), 0);
    settings.surface_pointer_shown = false;
}

// A relief at sea level everywhere draws the globe as the plain sphere does: the same texture
// in the same place, lit the same, so the tiles' longitudes and texture rectangles line up
// with the sphere's.
TEST_F(relief_render, flat_relief_matches_the_plain_sphere) {
    set_body_display_flags_value(0, 0x01);
    view_over(10, 45, 3 * radius);
    const image_buffer plain = harness.render();
    pyramid_layout layout;
    layout.radius = 6378140;
    layout.default_last_level = 2;
    ASSERT_TRUE(load_level_relief(0, layout));
    const image_buffer flat = harness.render();
    EXPECT_GT(lit_pixel_count(flat, 60), plain.width * plain.height / 4);
    EXPECT_LT(differing_pixels(plain, flat, 40), plain.width * plain.height / 100);
}
