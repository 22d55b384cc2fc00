// Eclipse shadows drawn on the bodies: the Moon's on the Earth on 2024-04-08 and Io's on Jupiter
// during the triple shadow transit of 2015-01-24.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <numbers>

#include "body_render_fixture.h"
#include "core/display_settings.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "solar_system/body_shapes.h"
#include "solar_system/eclipse_shadows.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"
#include "solar_system/satellites.h"
#include "solar_system/time_hub.h"

namespace {

constexpr double degrees = std::numbers::pi / 180;
constexpr int target_earth_id = 4, target_jupiter_id = 6;

double km() {
    return static_cast<double>(astro_units().pc_km_inv);
}

// The camera stands 617.3 / 2000 of the view distance back from the target's surface point.
double view_distance_for(double centre_distance, double r) {
    return (centre_distance - r) * 2000.0 / 617.3;
}

vec3d turned(const vec3d& a, const vec3d& b, double angle) {
    const vec3d u = normalize_vec3d(a);
    const vec3d w = normalize_vec3d(subtract_vec3d(b, scale_vec3d(u, dot_vec3d(u, b))));
    return add_vec3d(scale_vec3d(u, std::cos(angle)), scale_vec3d(w, std::sin(angle)));
}

int brightness(const rgb_pixel& p) {
    return p.r + p.g + p.b;
}

// Pixels of the border lines' orange (1, 0.5, 0).
int orange_pixel_count(const image_buffer& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const rgb_pixel p = pixel_at(image, x, y);
            if (p.r > 200 && p.g > 90 && p.g < 170 && p.b < 60) ++n;
        }
    return n;
}

class eclipse_render : public body_render {
  protected:
    void set_date(double jd) {
        std::lock_guard<std::mutex> hold(scene_lock);
        update_time(jd, true, true);
    }
    // Where the shadow axis of caster s first meets planet i.
    bool axis_point(int s, int i, vec3d& point) const {
        const mat3d B = planet_body_frame(i);
        const shadow_receiver body{planet_position(i),
                                   body_radius(i, false) * km(),
                                   {B.m[2][0], B.m[2][1], B.m[2][2]},
                                   planet_flattening(i)};
        const shadow_cone_geometry cone =
            shadow_cone({}, satellite_position(s), body.centre, body.radius,
                        satellite_semi_axes(s, false).x * km(), sun_radius());
        double near = 0, far = 0;
        if (!cone.valid || !receiver_intersections(body, cone.penumbra_apex, cone.u, near, far))
            return false;
        point = add_vec3d(cone.penumbra_apex, scale_vec3d(cone.u, near));
        return true;
    }
    rgb_pixel pixel_of(const image_buffer& frame, const vec3d& p) const {
        int x = 0, y = 0;
        EXPECT_TRUE(project(p, x, y));
        return pixel_at(frame, x, y);
    }
    image_buffer render_with(int bits) {
        settings.eclipse_bits = bits;
        return harness.render();
    }
};

}  // namespace

// Greatest eclipse at 18:17 UT over Mexico, the Earth seen from the Moon's side.
TEST_F(eclipse_render, the_moons_shadow_on_the_earth_on_2024_04_08) {
    set_date(julian_date_from_calendar(2024, 4, 8, 18, 17, 16));
    list_bodies({{object_planet, 2, 0}});
    const vec3d earth = planet_position(2);
    const double radius = 6378.14 * km();
    look_at(target_earth_id, subtract_vec3d(satellite_position(0), earth),
            view_distance_for(4 * radius, radius));
    vec3d centre;
    ASSERT_TRUE(axis_point(0, 2, centre));
    // 40 degrees away on the sunlit side the penumbra has ended (it is some 3500 km across).
    const vec3d away = add_vec3d(
        earth, scale_vec3d(turned(subtract_vec3d(centre, earth), {0, 0, 1}, 40 * degrees), radius));

    const image_buffer plain = render_with(0);
    const image_buffer shaded = render_with(1);
    const image_buffer bordered = render_with(2);
    const image_buffer both = render_with(3);
    EXPECT_GT(brightness(pixel_of(plain, centre)), 120) << "the ground under the shadow is lit";
    EXPECT_LT(brightness(pixel_of(shaded, centre)), 15) << "no dark spot at the shadow's centre";
    EXPECT_NEAR(brightness(pixel_of(shaded, away)), brightness(pixel_of(plain, away)), 6);
    // The border switch draws the orange lines and the red centre alone; shading alone none.
    EXPECT_EQ(orange_pixel_count(plain), 0);
    EXPECT_EQ(orange_pixel_count(shaded), 0);
    EXPECT_GT(orange_pixel_count(bordered), 20);
    EXPECT_GT(brightness(pixel_of(bordered, away)), 120);
    // The red centre mark, a 5-pixel point (the tiny umbra's ring covers its middle).
    int red = 0;
    int cx = 0, cy = 0;
    ASSERT_TRUE(project(centre, cx, cy));
    for (int y = cy - 3; y <= cy + 3; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x) {
            const rgb_pixel p = pixel_at(both, x, y);
            if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
        }
    EXPECT_GE(red, 5);
}

// Drawn without the depth test, the shadow's triangles must not show through the globe: from
// the night side, with the city lights lit, nothing changes.
TEST_F(eclipse_render, the_moons_shadow_does_not_show_through_the_night_side) {
    set_date(julian_date_from_calendar(2024, 4, 8, 18, 17, 16));
    list_bodies({{object_planet, 2, 0}});
    set_body_display_flags_value(0, 0x01 | 0x40);  // display, city lights
    const vec3d earth = planet_position(2);
    const double radius = 6378.14 * km();
    look_at(target_earth_id, subtract_vec3d(earth, satellite_position(0)),
            view_distance_for(4 * radius, radius));
    const image_buffer plain = render_with(0);
    ASSERT_GT(lit_pixel_count(plain, 100), 2000) << "no night lights to cover";
    const image_buffer shaded = render_with(3);
    int changed = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const rgb_pixel a = pixel_at(plain, x, y), b = pixel_at(shaded, x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 6) ++changed;
        }
    EXPECT_LT(changed, 20);
}

// 2015-01-24: Io's, Europa's and Callisto's shadows were on Jupiter together from 06:28 to
// 06:52 UT (Sky & Telescope, NASA), when Io's shadow left the disc after a transit of some 2 h
// 15 min. The program's Io runs about 35 minutes early (its shadow leaves at 06:17), so the
// frame is taken at 05:30, inside both transits. Jupiter is seen from 40 degrees round from the
// Sun, so that the shadow stands clear of Io.
TEST_F(eclipse_render, ios_shadow_on_jupiter_on_2015_01_24) {
    set_date(julian_date_from_calendar(2015, 1, 24, 5, 30, 0));
    list_bodies({{object_planet, 4, 0}});
    const vec3d jupiter = planet_position(4);
    const double radius = 71492 * km();
    vec3d centre;
    ASSERT_TRUE(axis_point(3, 4, centre)) << "Io's shadow axis misses Jupiter";
    const vec3d to_sun = normalize_vec3d(scale_vec3d(jupiter, -1));
    const vec3d from = turned(to_sun, subtract_vec3d(centre, jupiter), 40 * degrees);
    look_at(target_jupiter_id, from, view_distance_for(4 * radius, radius));
    const image_buffer plain = render_with(0);
    const image_buffer shaded = render_with(1);
    EXPECT_GT(brightness(pixel_of(plain, centre)), 150);
    EXPECT_LT(brightness(pixel_of(shaded, centre)), 20) << "no shadow of Io";
    // The shadow is a small spot: a quarter of Jupiter's radius away the bands are lit.
    const vec3d beside = add_vec3d(
        jupiter, scale_vec3d(turned(subtract_vec3d(centre, jupiter), to_sun, 0.25), radius));
    EXPECT_GT(brightness(pixel_of(shaded, beside)), 150);
}

// The total lunar eclipse of 2022-11-08 (greatest at 10:59 UT): the full Moon, seen from the
// Earth's side, goes dark in the Earth's umbra.
TEST_F(eclipse_render, the_earths_shadow_on_the_moon_on_2022_11_08) {
    constexpr int target_moon_id = 13;
    set_date(julian_date_from_calendar(2022, 11, 8, 10, 59, 11));
    list_bodies({{object_satellite, 0, 0}});
    const vec3d moon = satellite_position(0);
    const double radius = satellite_semi_axes(0, false).x * km();
    look_at(target_moon_id, subtract_vec3d(planet_position(2), moon),
            view_distance_for(4 * radius, radius));
    const image_buffer plain = render_with(0);
    const image_buffer shaded = render_with(1);
    EXPECT_GT(brightness(pixel_of(plain, moon)), 400) << "the full Moon is not lit";
    EXPECT_LT(brightness(pixel_of(shaded, moon)), 15) << "the Moon is not in the umbra";
    EXPECT_LT(lit_pixel_count(shaded, 60), lit_pixel_count(plain, 60) / 20);
}
