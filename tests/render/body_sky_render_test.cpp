// The Moon and the planets in the sky seen from the Earth's surface.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "body_render_fixture.h"
#include "core/configuration.h"
#include "app/frame_composition.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/math3d.h"
#include "solar_system/body_drawing.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"
#include "solar_system/satellites.h"
#include "solar_system/target_position.h"
#include "solar_system/time_hub.h"

namespace {

constexpr int target_earth_id = 4, target_moon_id = 13;

// The sky pass as the celestial sphere sets it up at a 45-degree field: the far frustum and the
// unit sphere scaled to half FarZ around the eye; then the bodies of the sky.
bool sky_bodies_only(const char* name, const view_state* state) {
    const std::string n = name;
    if (n != "draw_celestial_sphere") return true;
    view_state v = *state;
    set_far_frustum(v);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(v.frustum.left, v.frustum.right, v.frustum.bottom, v.frustum.top, v.frustum.near,
              v.frustum.far);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glScaled(v.sky_sphere_scale, v.sky_sphere_scale, v.sky_sphere_scale);
    draw_planets_in_sky(v);
    draw_moon(v);
    glPopMatrix();
    return true;
}

struct box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int width() const { return x1 >= x0 ? x1 - x0 + 1 : 0; }
    int height() const { return y1 >= y0 ? y1 - y0 + 1 : 0; }
};

box lit_bounds(const image_buffer& image, int level) {
    box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const rgb_pixel p = pixel_at(image, x, y);
            if (std::max({p.r, p.g, p.b}) <= level) continue;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x);
            b.y1 = std::max(b.y1, y);
        }
    return b;
}

class sky_render : public body_render {
  protected:
    void SetUp() override {
        body_render::SetUp();
        if (IsSkipped()) return;
        frame_hook = sky_bodies_only;
        // No names: their font is the machine's.
        set_body_display_flags_value(0, 0x01);
        set_body_display_flags_value(1, 0x01);
        saved_latitude = config.landing_latitude;
        saved_longitude = config.landing_longitude;
        saved_altitude = surface_altitude;
    }
    void TearDown() override {
        config.landing_latitude = saved_latitude;
        config.landing_longitude = saved_longitude;
        surface_altitude = saved_altitude;
        body_render::TearDown();
    }
    // Stands on the Earth where the Moon is at the zenith, looking straight up.
    image_buffer moon_overhead(int magnification_row, int target_id, double date = body_test_date) {
        current_magnification_row = magnification_row;
        {
            std::lock_guard<std::mutex> hold(scene_lock);
            update_time(date, true, true);
        }
        double lon = 0, lat = 0;
        body_longitude_latitude(2, subtract_vec3d(satellite_position(0), planet_position(2)), lon,
                                lat);
        config.landing_latitude = static_cast<float>(lat);
        config.landing_longitude = static_cast<float>(lon);
        surface_altitude = 90;
        view_mode = surface_view;
        set_current_target_id(target_id);
        update_target_position();
        update_view_anchor();
        return harness.render();
    }
    float saved_latitude = 0, saved_longitude = 0, saved_altitude = 0;
};

}  // namespace

// From the ground the Moon grows with the magnification's surface column (10 in row 3): its
// distance grows 70 times and its radius 700 times. It stays out of the sky of a viewer on it.
TEST_F(sky_render, moon_overhead_by_magnification_and_target) {
    const image_buffer true_size = moon_overhead(0, target_earth_id);
    const box small = lit_bounds(true_size, 30);
    const image_buffer magnified = moon_overhead(3, target_earth_id);
    EXPECT_EQ(compare_with_reference("body_sky_moon_row3", magnified, 3), "");
    // The disc itself, without the fainter glow round it.
    const box large = lit_bounds(magnified, 100);
    // The brightest thing of the night sky: its lit face near white, not a mid grey.
    EXPECT_GT(lit_bounds(magnified, 230).width(), 4);
    // About 0.52 degrees across, 0.00345 rad a pixel: 2.6 pixels, 26 with row 3.
    ASSERT_GT(small.width(), 0);
    EXPECT_LE(std::max(small.width(), small.height()), 5);
    EXPECT_GE(std::max(large.width(), large.height()), 22);
    EXPECT_LE(std::max(large.width(), large.height()), 30);
    // Centred: straight overhead is the middle of the picture.
    EXPECT_NEAR((large.x0 + large.x1) / 2.0, 160, 16);
    EXPECT_NEAR((large.y0 + large.y1) / 2.0, 120, 16);

    const image_buffer from_the_moon = moon_overhead(3, target_moon_id);
    EXPECT_EQ(lit_bounds(from_the_moon, 30).width(), 0);
}

// The total lunar eclipse of 2022-11-08 seen from under the Moon: dark in the Earth's shadow,
// the full Moon with the shading switched off, at true size and magnified.
TEST_F(sky_render, moon_overhead_in_the_lunar_eclipse_of_2022_11_08) {
    const double greatest = 2459891.5 + (10 + 59 / 60.0 + 11 / 3600.0) / 24;
    for (int row : {0, 3}) {
        settings.eclipse_bits = 0;
        const rgb_pixel full = pixel_at(moon_overhead(row, target_earth_id, greatest), 160, 120);
        settings.eclipse_bits = 1;
        const rgb_pixel eclipsed =
            pixel_at(moon_overhead(row, target_earth_id, greatest), 160, 120);
        EXPECT_GT(full.r + full.g + full.b, 300) << row;
        EXPECT_LT(eclipsed.r + eclipsed.g + eclipsed.b, 30) << row;
    }
}
