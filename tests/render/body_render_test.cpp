// The Sun, planets, satellites and rings drawn through the scene object list.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "body_render_fixture.h"
#include "core/display_settings.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"
#include "solar_system/satellites.h"

namespace {

constexpr double degrees = std::numbers::pi / 180;
constexpr int target_sun_id = 1, target_earth_id = 4, target_saturn_id = 7, target_io_id = 14;

double km() {
    return parsecs_per_km;
}

// A view distance that puts the camera `centre_distance` from the centre of a target of
// radius r: the camera stands 617.3 / 2000 of the view distance back from the surface point.
double view_distance_for(double centre_distance, double r) {
    return (centre_distance - r) * 2000.0 / 617.3;
}

// Unit vector at `angle` from a toward b, in the plane of the two.
vec3d turned(const vec3d& a, const vec3d& b, double angle) {
    const vec3d u = normalize_vec3d(a);
    const vec3d w = normalize_vec3d(subtract_vec3d(b, scale_vec3d(u, dot_vec3d(u, b))));
    return add_vec3d(scale_vec3d(u, std::cos(angle)), scale_vec3d(w, std::sin(angle)));
}

}  // namespace

// The Earth seen from round its night side: a lit crescent and the dark hemisphere.
class earth_render : public body_render {
  protected:
    void SetUp() override {
        body_render::SetUp();
        if (IsSkipped()) return;
        list_bodies({{object_planet, 2, 0}});
        earth = planet_position(2);
        radius = 6378.14 * km();
        to_sun = normalize_vec3d(scale_vec3d(earth, -1));
    }
    // The camera `angle` round from the Sun's direction.
    void view_from(double centre_distance, double angle) {
        camera_direction = turned(to_sun, cross_vec3d({0, 0, 1}, to_sun), angle);
        look_at(target_earth_id, camera_direction, view_distance_for(centre_distance, radius));
    }
    // The surface point at `angle` from the sub-solar point toward the camera's side.
    vec3d surface_point(double angle) const {
        return add_vec3d(earth, scale_vec3d(turned(to_sun, camera_direction, angle), radius));
    }
    rgb_pixel pixel_of(const image_buffer& frame, const vec3d& p) const {
        int x = 0, y = 0;
        EXPECT_TRUE(project(p, x, y));
        return pixel_at(frame, x, y);
    }
    vec3d earth, to_sun, camera_direction;
    double radius = 0;
};

TEST_F(earth_render, layers_from_space) {
    set_body_display_flags_value(0, 0x01 | 0x20 | 0x40);  // display, clouds, city lights
    view_from(4 * radius, 110 * degrees);
    const image_buffer frame = harness.render();
    EXPECT_EQ(compare_with_reference("body_earth_layers", frame, 3), "");
    // The day side is lit blue (or green, or cloud white); the anti-solar point shows only the
    // lights' yellow.
    const rgb_pixel day = pixel_of(frame, surface_point(40 * degrees));
    EXPECT_GT(day.b + day.g, 150);
    const rgb_pixel night = pixel_of(frame, surface_point(180 * degrees));
    EXPECT_NEAR(night.r, 255 * std::cos(70 * degrees), 12);  // the night-side cosine
    EXPECT_GT(night.r, night.b + 50);
}

// Night lights by switch, distance and side. They are drawn with the depth test off, so the
// far hemisphere must not add its lights: seen from the day side close in, the lights of the
// night hemisphere behind would show through the sunlit ground.
TEST_F(earth_render, night_lights_by_switch_distance_and_side) {
    struct row {
        const char* name;
        bool city_lights;
        double centre_distance;  // Earth radii
        double camera_angle;     // degrees round from the Sun
        double point_angle;      // the surface point looked at, degrees from the sub-solar one
        int red_min, red_max;
    };
    const int seen_night = static_cast<int>(255 * std::cos(30 * degrees));
    const int glow = static_cast<int>(255 * (1 - 1.2 / 1.7) * 0.3);  // 2.2 radii out
    const row rows[] = {
        {"switch on: the night-side cosine", true, 4, 150, 180, seen_night - 12, seen_night + 8},
        {"switch off, far out: none", false, 4, 150, 180, 0, 12},
        {"switch off, close in: a faint glow", false, 2.2, 150, 180, glow - 8, glow + 8},
        // Only the day texture's own red (30) at the sub-solar point in these two.
        {"switch on, from the day side: none", true, 4, 30, 0, 20, 40},
        {"switch off, close in, from the day side", false, 2.2, 0, 0, 20, 40},
    };
    for (const row& r : rows) {
        set_body_display_flags_value(0, r.city_lights ? 0x41 : 0x01);
        view_from(r.centre_distance * radius, r.camera_angle * degrees);
        const image_buffer frame = harness.render();
        const rgb_pixel p = pixel_of(frame, surface_point(r.point_angle * degrees));
        EXPECT_GE(p.r, r.red_min) << r.name;
        EXPECT_LE(p.r, r.red_max) << r.name;
    }
}

TEST_F(earth_render, headlight_lights_the_side_facing_the_camera) {
    set_body_display_flags_value(0, 0x01);
    view_from(4 * radius, 150 * degrees);
    const vec3d facing = add_vec3d(earth, scale_vec3d(camera_direction, radius));
    const rgb_pixel sunlit = pixel_of(harness.render(), facing);
    settings.headlight_on = true;
    const rgb_pixel headlit = pixel_of(harness.render(), facing);
    EXPECT_LT(sunlit.b, 40);
    EXPECT_GT(headlit.b, 150);
}

// Saturn with its rings, seen from the side the Sun lights them.
class saturn_render : public body_render {
  protected:
    void SetUp() override {
        body_render::SetUp();
        if (IsSkipped()) return;
        list_bodies({{object_planet, 5, 0}});
        saturn = planet_position(5);
        radius = 60268 * km();
        pole = frame_row(planet_body_frame(5), 2);
        const vec3d to_sun = normalize_vec3d(scale_vec3d(saturn, -1));
        const double sun_side = dot_vec3d(to_sun, pole) >= 0 ? 1 : -1;
        lit_pole = scale_vec3d(pole, sun_side);
        // In the ring plane, 40 degrees round from the Sun.
        const vec3d in_plane =
            normalize_vec3d(subtract_vec3d(to_sun, scale_vec3d(pole, dot_vec3d(to_sun, pole))));
        side = turned(in_plane, cross_vec3d(pole, in_plane), 40 * degrees);
    }
    image_buffer view(double elevation) {
        look_at(target_saturn_id, turned(side, lit_pole, elevation),
                view_distance_for(6 * radius, radius));
        return harness.render();
    }
    // A point of the ring plane at r radii, across the line of sight.
    vec3d ring_point(double r) const {
        const vec3d across = normalize_vec3d(cross_vec3d(pole, side));
        return add_vec3d(saturn, scale_vec3d(across, r * radius));
    }
    vec3d saturn, pole, lit_pole, side;
    double radius = 0;
};

TEST_F(saturn_render, rings_open_and_edge_on) {
    const image_buffer open = view(25 * degrees);
    EXPECT_EQ(compare_with_reference("body_saturn_rings_open", open, 3), "");
    int x = 0, y = 0;
    ASSERT_TRUE(project(ring_point(1.55), x, y));
    const rgb_pixel bright = pixel_at(open, x, y);
    ASSERT_TRUE(project(ring_point(1.9), x, y));
    const rgb_pixel gap = pixel_at(open, x, y);
    ASSERT_TRUE(project(ring_point(2.2), x, y));
    const rgb_pixel outer = pixel_at(open, x, y);
    EXPECT_GT(bright.r, 120);
    EXPECT_LT(gap.r, 20);  // the empty gap lets the black sky through
    EXPECT_GT(outer.r, 60);

    // Nearly edge-on: a thin line (exactly in the plane the annulus has no area at all).
    const image_buffer edge_on = view(1.5 * degrees);
    EXPECT_EQ(compare_with_reference("body_saturn_rings_edge_on", edge_on, 3), "");
    ASSERT_TRUE(project(ring_point(1.9), x, y));
    EXPECT_LT(lit_pixel_count(edge_on, 40), lit_pixel_count(open, 40) * 2 / 3);
}

// Io in front of Jupiter: both textured, lit by the Sun, the nearer drawn over the farther.
TEST_F(body_render, jupiter_with_a_satellite) {
    list_bodies({{object_planet, 4, 0}, {object_satellite, 3, 0}});
    const vec3d io = satellite_position(3), jupiter = planet_position(4);
    const vec3d to_jupiter = normalize_vec3d(subtract_vec3d(jupiter, io));
    const vec3d to_sun = normalize_vec3d(scale_vec3d(io, -1));
    // From the Sun's side of Io, with Io against Jupiter's disc near its limb.
    const vec3d from = turned(scale_vec3d(to_jupiter, -1), to_sun, 7 * degrees);
    look_at(target_io_id, from, view_distance_for(25000 * km(), 1830 * km()));
    const image_buffer frame = harness.render();
    EXPECT_EQ(compare_with_reference("body_jupiter_with_io", frame, 3), "");
    int x = 0, y = 0;
    ASSERT_TRUE(project(io, x, y));
    const rgb_pixel satellite = pixel_at(frame, x, y);
    EXPECT_GT(satellite.g, 120);  // Io's yellow, not Jupiter's bands behind it
    EXPECT_LT(satellite.b, satellite.g / 2);
}

TEST_F(body_render, sun_as_disc_and_as_point) {
    list_bodies({{object_sun, 0, 0}});
    struct row {
        const char* reference;
        double distance_au;
        int lit_min, lit_max;
    };
    const row rows[] = {
        {"body_sun_disc", 0.05, 2000, 320 * 240},
        {"body_sun_point", 20, 1, 120},
    };
    const double au = parsecs_per_au;
    for (const row& r : rows) {
        look_at(target_sun_id, {0.3, -1, 0.2},
                view_distance_for(r.distance_au * au, 696000 * km()));
        const image_buffer frame = harness.render();
        EXPECT_EQ(compare_with_reference(r.reference, frame, 3), "") << r.reference;
        const rgb_pixel centre = pixel_at(frame, 160, 120);
        EXPECT_GT(centre.r, 200) << r.reference;
        EXPECT_GT(centre.g, 150) << r.reference;
        const int lit = lit_pixel_count(frame, 60);
        EXPECT_GE(lit, r.lit_min) << r.reference;
        EXPECT_LE(lit, r.lit_max) << r.reference;
    }
}
