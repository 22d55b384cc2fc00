// The sky sphere's fit to the field of view, the cull behind the viewer, the horizon frame, the
// night test and the sky dome's grid.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/view_camera.h"
#include "core/view_targets.h"
#include "deep_sky/surface_sky.h"
#include "foundation/math3d.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180.0;
constexpr float half_far = 1e8f;

double angle_between(const vec3d& a, const vec3d& b) {
    return std::acos(std::clamp(dot_vec3d(normalize_vec3d(a), normalize_vec3d(b)), -1.0, 1.0));
}

// Distances t > 0 along the unit ray from eye at which it meets the sphere of radius r about the
// origin.
std::vector<double> hits_ahead(const vec3d& eye, const vec3d& ray, double r) {
    const double p = dot_vec3d(eye, ray);
    const double disc = p * p - (dot_vec3d(eye, eye) - r * r);
    std::vector<double> t;
    if (disc < 0) return t;
    for (double s : {-1.0, 1.0}) {
        const double root = -p + s * std::sqrt(disc);
        if (root > 1e-9 * r) t.push_back(root);
    }
    return t;
}

bool kept(const sky_clip_plane& c, const vec3d& p) {
    return !c.active || c.plane[0] * p.x + c.plane[1] * p.y + c.plane[2] * p.z + c.plane[3] >= 0;
}

// A ray from the eye at angle a from the line of sight (-z here), turned by b about it.
vec3d ray_at(double a, double b) {
    return {std::sin(a) * std::cos(b), std::sin(a) * std::sin(b), -std::cos(a)};
}

}  // namespace

TEST(sky_sphere, radius_and_eye_offset_for_the_field_of_view) {
    struct row {
        float fov;
        double radius;  // in units of FarZ / 2
    };
    const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0);
    for (const row r : {row{45, 1.0}, row{90, 0.5}, row{120, 1.0 / (r3 / 2 * (r2 + 1) + 0.5)},
                        row{180, 1.0 - r2 / 2}}) {
        const sky_sphere_fit fit = fit_sky_sphere(r.fov, half_far);
        EXPECT_NEAR(fit.radius / half_far, r.radius, 1e-6) << r.fov;
        EXPECT_NEAR(fit.eye_offset / half_far, r.radius - 1.0, 1e-6) << r.fov;
    }
}

TEST(sky_sphere, the_field_of_view_fills_the_fixed_frustum) {
    // Whatever the field, the point straight ahead stays at FarZ / 2 from the eye and the
    // direction at half the field from the line of sight lands on the 22.5-degree frustum edge.
    for (float fov : {1.0f, 20.0f, 45.0f, 70.0f, 90.0f, 135.0f, 179.0f}) {
        const sky_sphere_fit fit = fit_sky_sphere(fov, half_far);
        const vec3d eye{0, 0, -fit.eye_offset};  // the line of sight is -z
        const vec3d ahead{0, 0, -fit.radius};
        // The radius and the offset are stored as floats.
        EXPECT_NEAR(length_vec3d(subtract_vec3d(ahead, eye)) / half_far, 1.0, 1e-5) << fov;
        const double x = fov / 2 * deg;
        const vec3d edge{fit.radius * std::sin(x), 0, -fit.radius * std::cos(x)};
        const vec3d seen = subtract_vec3d(edge, eye);
        EXPECT_NEAR(std::atan2(seen.x, -seen.z) / deg, 22.5, 1e-4) << fov;
    }
}

TEST(sky_sphere, only_a_field_over_90_degrees_needs_the_cull_and_it_keeps_the_picture) {
    struct row {
        float fov;
        bool eye_outside;
    };
    const vec3d forward{0, 0, -1};
    for (const row r :
         {row{45, false}, row{90, false}, row{91, true}, row{120, true}, row{180, true}}) {
        const sky_sphere_fit fit = fit_sky_sphere(r.fov, half_far);
        const sky_clip_plane clip = behind_viewer_clip(forward, fit.radius, fit.eye_offset);
        EXPECT_EQ(clip.active, r.eye_outside) << r.fov;
        const vec3d eye = scale_vec3d(forward, fit.eye_offset);
        // Rays over the frustum and its corners of a 16:9 screen.
        for (double a = 0; a <= 40 * deg; a += 2 * deg)
            for (double b = 0; b < 2 * pi; b += pi / 8) {
                const vec3d ray = ray_at(a, b);
                const std::vector<double> t = hits_ahead(eye, ray, fit.radius);
                int shown = 0;
                for (double ti : t) {
                    const vec3d p = add_vec3d(eye, scale_vec3d(ray, ti));
                    if (!kept(clip, p)) continue;
                    ++shown;
                    // What is shown lies in front of the viewer.
                    EXPECT_LE(angle_between(p, forward), pi / 2 + 1e-9) << r.fov;
                }
                // From inside every ray meets the sphere once; from outside the near side is
                // culled, so none shows two directions at one pixel.
                EXPECT_LE(shown, 1) << r.fov << " " << a / deg;
                if (!r.eye_outside) {
                    EXPECT_EQ(t.size(), 1u) << r.fov << " " << a / deg;
                }
            }
        // The edge of the field itself stays.
        const double x = r.fov / 2 * deg;
        EXPECT_TRUE(kept(clip, {std::sin(x) * 0.999, 0, -std::cos(x) * 0.999 - 1e-3})) << r.fov;
    }
}

TEST(horizon_frame, sun_direction_in_the_horizon_frame) {
    // The planet on the -x axis: the Sun lies along body +x with an unturned body frame.
    struct row {
        double lon, lat;
        vec3d expected;  // south, east, zenith
    };
    const mat3d identity;
    for (const row r : {row{0, 0, {0, 0, 1}}, row{0, 90, {1, 0, 0}}, row{0, -90, {-1, 0, 0}},
                        row{90, 0, {0, -1, 0}}, row{-90, 0, {0, 1, 0}}, row{180, 0, {0, 0, -1}},
                        row{0, 45, {std::sqrt(0.5), 0, std::sqrt(0.5)}}}) {
        const vec3d s = sun_direction_in_horizon({-2, 0, 0}, identity, r.lon, r.lat);
        EXPECT_NEAR(s.x, r.expected.x, 1e-12) << r.lon << " " << r.lat;
        EXPECT_NEAR(s.y, r.expected.y, 1e-12) << r.lon << " " << r.lat;
        EXPECT_NEAR(s.z, r.expected.z, 1e-12) << r.lon << " " << r.lat;
    }
}

TEST(horizon_frame, planet_comes_from_the_target_only_for_planets) {
    struct row {
        target_record target;
        bool grid;
        int planet;
    };
    target_record mars;
    mars.target_kind = target_planet;
    mars.b = 3;
    target_record broken = mars;
    broken.b = 42;
    target_record sun;
    sun.target_kind = target_sun;
    // A satellite's b is not a planet index (the Moon's row has 0, Io's 1).
    target_record io;
    io.target_kind = target_satellite;
    io.a = 3;
    io.b = 1;
    target_record star;
    star.target_kind = target_star;
    star.b = 1;
    for (const row r : {row{mars, true, 3}, row{broken, true, 2}, row{io, true, 2},
                        row{sun, false, 2}, row{star, false, 2}, row{target_record{}, false, 2}}) {
        EXPECT_EQ(horizontal_grid_target(r.target), r.grid) << int(r.target.target_kind);
        EXPECT_EQ(horizon_frame_planet(r.target), r.planet) << int(r.target.target_kind);
    }
}

TEST(sky_dome, night_begins_at_twice_the_horizon_dip_of_the_air_top) {
    const sky_air air = earth_sky_air(6378.14, 1.0, 20.0, 0.0);
    EXPECT_DOUBLE_EQ(air.top_radius, 6378140.0 + 160000.0);
    const double limit = 2 * std::acos(6378140.0 / 6538140.0) / deg;  // about 25.4 degrees
    struct row {
        double depression;
        bool night;
    };
    for (const row r : {row{-30, false}, row{0, false}, row{limit - 0.01, false},
                        row{limit + 0.01, true}, row{60, true}, row{90, true}}) {
        const double e = -r.depression * deg;
        EXPECT_EQ(sky_is_night({std::cos(e), 0, std::sin(e)}, air), r.night) << r.depression;
    }
}

TEST(sky_dome, grid_follows_the_screen_below_90_degrees_across_the_longer_side) {
    struct row {
        double width, height, fov;
        bool screen;
    };
    const double wide = 2 * std::atan(0.5) / deg;  // 90 degrees across a 2:1 screen
    for (const row r : {row{1, 1, 89.9, true}, row{1, 1, 90, false}, row{1, 1, 120, false},
                        row{2, 1, wide - 0.1, true}, row{2, 1, wide, false}, row{1, 2, wide, false},
                        row{4, 3, 70, true}, row{4, 3, 75, false}}) {
        view_frustum f;
        f.left = -r.width;
        f.right = r.width;
        f.bottom = -r.height;
        f.top = r.height;
        f.near = 1;
        f.far = 10;
        EXPECT_EQ(dome_follows_screen(f, r.fov), r.screen)
            << r.width << ":" << r.height << " " << r.fov;
        dome_view v;
        v.frustum = f;
        v.field_of_view = r.fov;
        const std::vector<vec3d> grid = sky_dome_directions(v);
        ASSERT_EQ(grid.size(), 31u * 31u);
        for (const vec3d& d : grid) {
            EXPECT_NEAR(length_vec3d(d), 1, 1e-9);
            EXPECT_GT(d.z, 0);
        }
        if (!r.screen) {
            EXPECT_NEAR(grid[0].z, 1, 1e-12);  // row 0 is the zenith
            EXPECT_NEAR(grid[30 * 31 + 10].z, 1e-4, 1e-9);
        }
    }
}

TEST(sky_dome, screen_grid_is_cast_from_the_displaced_eye) {
    // Looking south at altitude 30 with a 30-degree field: the eye's axes in the horizon frame.
    const double h = 30 * deg;
    dome_view v;
    v.axis_x = {0, -1, 0};                       // screen right: west
    v.axis_y = {-std::sin(h), 0, std::cos(h)};   // screen up
    v.axis_z = {-std::cos(h), 0, -std::sin(h)};  // minus the line of sight
    v.field_of_view = 30;
    const sky_sphere_fit fit = fit_sky_sphere(30, half_far);
    v.radius = fit.radius;
    v.eye_offset = fit.eye_offset;
    const double e = std::tan(22.5 * deg);
    v.frustum = {-e * 4 / 3, -e, e * 4 / 3, e, 1, 10};
    const std::vector<vec3d> grid = sky_dome_directions(v);
    const vec3d centre = grid[15 * 31 + 15];
    EXPECT_LT(angle_between(centre, {std::cos(h), 0, std::sin(h)}), 1e-7);
    // The bottom edge lies about half the field (on the 0.95 sphere a little more) below.
    const vec3d bottom = grid[15 * 31 + 0];
    EXPECT_NEAR(std::asin(bottom.z) / deg, 15, 1.5);
    // Right is west (azimuth 270): the right column turns from south toward the west.
    EXPECT_LT(grid[30 * 31 + 15].y, 0);
    // Looking below the horizon, the rows there are raised onto it.
    v.axis_y = {0, 0, 1};
    v.axis_z = {-1, 0, 0};
    const std::vector<vec3d> low = sky_dome_directions(v);
    for (int j = 0; j < 15; ++j) {
        EXPECT_GE(low[15 * 31 + j].z, 1e-5);
        EXPECT_LT(low[15 * 31 + j].z, 2e-5);
    }
}

TEST(sky_dome, vertex_colour_is_srgb_with_alpha_from_the_brightest_channel) {
    struct row {
        vec3f linear;
        float alpha;
    };
    for (const row r : {row{{0, 0, 0}, 0.0f}, row{{0, 0, 0.001f}, 14 * 0.001f * 12.92f},
                        row{{0.003f, 0.001f, 0}, 14 * 0.003f * 12.92f},
                        row{{0.2f, 0.5f, 0.9f}, 1.0f}, row{{5, 5, 5}, 1.0f}}) {
        const dome_colour c = dome_vertex_colour(r.linear);
        EXPECT_NEAR(c.a, r.alpha, 2e-3) << r.linear.x << " " << r.linear.z;
        EXPECT_LE(c.b, 1.0f);
    }
}

TEST(compass, labels_by_language) {
    EXPECT_EQ(compass_text(0, 2), "S");
    EXPECT_EQ(compass_text(2, 2), "E");
    EXPECT_EQ(compass_text(4, 2), "N");
    EXPECT_EQ(compass_text(4, 0), "{北|きた}");
    EXPECT_EQ(compass_text(7, 1), "{南西|なんせい}");
    EXPECT_EQ(compass_text(8, 2), "");
    EXPECT_EQ(compass_text(-1, 0), "");
}
