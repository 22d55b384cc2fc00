// The Earth's air seen from space: the shell drawn over the planet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "body_render_fixture.h"
#include "core/display_settings.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "solar_system/atmosphere.h"
#include "solar_system/planets.h"

namespace {

constexpr double degrees = std::numbers::pi / 180;
constexpr int target_earth_id = 4;

class earth_air_render : public body_render {
  protected:
    void SetUp() override {
        body_render::SetUp();
        if (IsSkipped()) return;
        list_bodies({{object_planet, 2, 0}});
        set_body_display_flags_value(0, 0x01);
        saved_mode = settings.atmosphere_mode.load();
        earth = planet_position(2);
        radius = 6378.14 * static_cast<double>(astro_units().pc_km_inv);
        to_sun = normalize_vec3d(scale_vec3d(earth, -1));
        // Seen from 90 degrees round from the Sun: the terminator runs down the disc's middle.
        side = normalize_vec3d(cross_vec3d({0, 0, 1}, to_sun));
        pole = cross_vec3d(to_sun, side);
        look_at(target_earth_id, side, (3.0 - 1) * radius * 2000.0 / 617.3);
    }
    void TearDown() override {
        settings.atmosphere_mode = saved_mode;
        body_render::TearDown();
    }
    // The light the air adds in a band round the limb (0.9 to 1.05 radii on the screen),
    // averaged over the pixels within `width` degrees of the direction of dir from the centre.
    struct added {
        double r = 0, g = 0, b = 0;
    };
    added band(const image_buffer& air, const image_buffer& bare, const vec3d& dir,
               double width) const {
        int cx = 0, cy = 0, ex = 0, ey = 0, dx = 0, dy = 0;
        EXPECT_TRUE(project(earth, cx, cy));
        EXPECT_TRUE(project(add_vec3d(earth, scale_vec3d(to_sun, radius)), ex, ey));
        EXPECT_TRUE(project(add_vec3d(earth, scale_vec3d(normalize_vec3d(dir), radius)), dx, dy));
        const double r_px = std::hypot(ex - cx, ey - cy);
        const double aim = std::atan2(dy - cy, dx - cx);
        added sum;
        int count = 0;
        for (int y = 0; y < air.height; ++y)
            for (int x = 0; x < air.width; ++x) {
                const double r = std::hypot(x - cx, y - cy) / r_px;
                double a = std::fabs(std::atan2(y - cy, x - cx) - aim);
                a = std::min(a, 2 * std::numbers::pi - a);
                if (r < 0.9 || r > 1.05 || a > width * degrees) continue;
                const rgb_pixel p = pixel_at(air, x, y), q = pixel_at(bare, x, y);
                sum.r += p.r - q.r;
                sum.g += p.g - q.g;
                sum.b += p.b - q.b;
                ++count;
            }
        EXPECT_GT(count, 20);
        if (count > 0) sum = {sum.r / count, sum.g / count, sum.b / count};
        return sum;
    }
    vec3d earth, to_sun, side, pole;
    double radius = 0;
    int saved_mode = 2;
};

TEST_F(earth_air_render, limb_glows_on_the_day_side_and_reddens_at_the_terminator) {
    settings.atmosphere_mode = 0;
    const image_buffer bare = harness.render();
    settings.atmosphere_mode = 1;
    const image_buffer air = harness.render();
    EXPECT_EQ(compare_with_reference("earth_air_from_space", air, 3), "");

    // Round the sub-solar limb the air glows blue.
    const added day = band(air, bare, to_sun, 30);
    EXPECT_GT(day.b, 20);
    EXPECT_GT(day.b, day.g);
    EXPECT_GT(day.g, day.r);
    // Along the terminator the sunlight has come the long way: the band there is far redder
    // than the day side's (its red-led rim, a few kilometres thick, is finer than a pixel
    // here; the shell's grid test looks at it).
    const added dusk = band(air, bare, add_vec3d(pole, scale_vec3d(to_sun, -0.1)), 3);
    EXPECT_GT(dusk.r, 0.5);
    EXPECT_GT(dusk.r / dusk.b, 1.5 * day.r / day.b);
    // Over the night side nothing.
    const added night = band(air, bare, scale_vec3d(to_sun, -1), 60);
    EXPECT_LT(std::max({night.r, night.g, night.b}), 0.5);
}

TEST_F(earth_air_render, every_thread_count_draws_the_same_shell) {
    settings.atmosphere_mode = 1;
    set_atmosphere_thread_count(1);
    const image_buffer one = harness.render();
    set_atmosphere_thread_count(7);
    const image_buffer seven = harness.render();
    set_atmosphere_thread_count(0);
    ASSERT_EQ(one.pixels.size(), seven.pixels.size());
    EXPECT_TRUE(one.pixels == seven.pixels);
}

}  // namespace
