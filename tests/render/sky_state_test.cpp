// The sky sphere's published state and the horizon frame against the surface camera: both
// need the whole program linked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/configuration.h"
#include "core/view_camera.h"
#include "deep_sky/surface_sky.h"
#include "foundation/math3d.h"
#include "solar_system/orientations.h"

namespace {

constexpr double deg = std::numbers::pi / 180.0;

double angle_between(const vec3d& a, const vec3d& b) {
    return std::acos(std::clamp(dot_vec3d(normalize_vec3d(a), normalize_vec3d(b)), -1.0, 1.0));
}

}  // namespace

TEST(sky_sphere_state, set_field_of_view_publishes_radius_offset_and_ratio) {
    config = configuration();
    set_field_of_view(120);
    const sky_sphere_fit fit = fit_sky_sphere(120, half_far_distance());
    EXPECT_FLOAT_EQ(surface_field_of_view, 120);
    EXPECT_FLOAT_EQ(celestial_sphere_radius(), fit.radius);
    EXPECT_FLOAT_EQ(sky_eye_offset(), fit.eye_offset);
    EXPECT_FLOAT_EQ(celestial_sphere_ratio(), fit.radius / (config.far_z / 2));
    // Unfitted, the configured FarZ / 2 stands.
    set_celestial_sphere_radius(0);
    EXPECT_FLOAT_EQ(celestial_sphere_radius(), config.sky_sphere_scale);
    set_field_of_view(45);
    EXPECT_NEAR(sky_eye_offset(), 0, 1.0f);
    // No sphere fits a field of zero or less, or one that is not a number: all stays.
    const float r = celestial_sphere_radius();
    for (float bad : {0.0f, -10.0f, std::nanf(""), INFINITY}) {
        set_field_of_view(bad);
        EXPECT_FLOAT_EQ(surface_field_of_view, 45) << bad;
        EXPECT_FLOAT_EQ(celestial_sphere_radius(), r) << bad;
        EXPECT_TRUE(std::isfinite(sky_eye_offset())) << bad;
    }
}

TEST(horizon_frame, agrees_with_the_surface_camera) {
    // The grid and the ground stand where the surface camera looks: its line of sight at
    // azimuth a and altitude h is the horizon direction (cos h cos a, cos h sin a, sin h).
    update_planet_orientations(2461000.5);
    struct row {
        int planet;
        double lat, lon, azimuth, altitude;
    };
    for (const row r : {row{2, 35.67, 139.54, 180, 22.5}, row{2, -33.9, 18.4, 90, 5},
                        row{3, 10, -60, 300, 60}, row{4, 80, 0, 10, 0}}) {
        vec3d right, up, forward;
        quatd_to_axes(surface_view_frame(r.lat, r.lon, r.planet, r.azimuth, r.altitude), right, up,
                      forward);
        const double a = r.azimuth * deg, h = r.altitude * deg;
        const vec3d local{std::cos(h) * std::cos(a), std::cos(h) * std::sin(a), std::sin(h)};
        const vec3d body = mat3d_mul_vec3d(horizon_to_body(r.lon, r.lat), local);
        const vec3d scene = mat3d_mul_vec3d(planet_body_frame_transposed(r.planet), body);
        EXPECT_LT(angle_between(scene, forward), 1e-9) << r.planet << " " << r.azimuth;
    }
}
