/*
 * Checks the arithmetic that turns mouse movement into rotations, surface angles, zoom values and
 * picking rays, with attention to inputs where a division or acos could give NaN. Most functions
 * are tested by value with small worked cases. The last test instead writes the shared last drag
 * rotation and puts it back for whatever runs after it.
 */
#include "app/mouse_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math3d.h"

namespace {

bool finite(const quatf& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

quatf about_z(float angle) {
    return {std::cos(angle / 2), 0, 0, std::sin(angle / 2)};
}

}  // namespace

TEST(mouse_math, drag_rotation_guards) {
    struct row {
        const char* what;
        quatf in;
        bool space;
    };
    // A zero axis cannot be normalised and acos of a w just above 1 is NaN; either would spread
    // through the quaternion.
    const row rows[] = {
        {"no motion", {1, 0, 0, 0}, true},
        {"tiny axis", {1, 1e-12f, 0, 0}, true},
        {"w rounded above 1", {1.0000001f, 1e-4f, 0, 0}, true},
        {"surface view, no motion", {1, 0, 0, 0}, false},
        {"zero quaternion", {0, 0, 0, 0}, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const quatf q = shape_drag_rotation(r.in, r.space, 0.8f);
        EXPECT_TRUE(finite(q));
    }
    const quatf none = shape_drag_rotation({1, 0, 0, 0}, true, 0.8f);
    EXPECT_EQ(none.w, 1.0f);
    EXPECT_EQ(none.z, 0.0f);
}

TEST(mouse_math, space_view_scales_the_turn_and_takes_the_short_way) {
    // With 0.6 rad and scale 0.5, acos(w) is 0.3 and h is -0.15, so the result turns 0.3 rad
    // backwards.
    const float angle = 0.6f;
    const quatf q = shape_drag_rotation(about_z(angle), true, 0.5f);
    // h = -0.5 acos(w) = -angle / 4: half of the turn, the other way round.
    EXPECT_NEAR(q.w, std::cos(angle / 4), 1e-6);
    EXPECT_NEAR(q.z, -std::sin(angle / 4), 1e-6);
    // The same rotation written with w < 0 gives the same result.
    const quatf n = about_z(angle);
    // q and -q are the same rotation, but acos(-w) is pi - 0.3; without a sign flip the view would
    // turn the long way.
    const quatf flipped = shape_drag_rotation({-n.w, -n.x, -n.y, -n.z}, true, 0.5f);
    EXPECT_NEAR(flipped.w, q.w, 1e-6);
    EXPECT_NEAR(flipped.z, q.z, 1e-6);
    // The surface view uses the drag rotation unchanged.
    const quatf s = shape_drag_rotation(about_z(angle), false, 0.5f);
    EXPECT_FLOAT_EQ(s.z, about_z(angle).z);
}

TEST(mouse_math, angular_velocity) {
    const vec3f still = drag_angular_velocity(about_z(0.2f), about_z(0.2f), 0.01f);
    EXPECT_EQ(still.z, 0.0f);
    EXPECT_TRUE(std::isfinite(still.x));
    // 0.1 rad more about z in 0.05 s: acos(w) of the step is half the angle.
    const vec3f v = drag_angular_velocity(about_z(0.2f), about_z(0.3f), 0.05f);
    EXPECT_NEAR(v.z, 0.05f / 0.05f, 1e-3);
    EXPECT_NEAR(v.x, 0.0f, 1e-6);
    const vec3f zero_dt = drag_angular_velocity(about_z(0.2f), about_z(0.3f), 0.0f);
    EXPECT_EQ(zero_dt.z, 0.0f);
}

TEST(mouse_math, surface_drag_wraps_azimuth_and_clamps_altitude) {
    // f = 45 x (0.001 x 800) / 45 x 0.05 = 0.04 degrees per pixel
    const surface_drag_result r = surface_drag(350, 80, 45, 1000, 800, 500, 500, 0, 0, 0.1f);
    // 500 pixels make 20 degrees: azimuth 370 wraps to 10, altitude 100 stops at 90, and the
    // velocity is 20 / 0.1 = 200, taken before the wrap.
    EXPECT_NEAR(r.azimuth, 10, 1e-3);
    EXPECT_FLOAT_EQ(r.altitude, 90);
    EXPECT_NEAR(r.velocity_azimuth, 200, 1e-2);
    const surface_drag_result back = surface_drag(10, 5, 45, 1000, 800, -500, -500, 0, 0, 0);
    EXPECT_NEAR(back.azimuth, 350, 1e-3);
    EXPECT_FLOAT_EQ(back.altitude, 0);
    EXPECT_TRUE(std::isfinite(back.velocity_azimuth));  // dt 0 is taken as 1 ms
    EXPECT_GE(back.azimuth, 0.0f);
    EXPECT_LT(back.azimuth, 360.0f);
}

TEST(mouse_math, zoom_wheel_and_intervals) {
    EXPECT_DOUBLE_EQ(zoom_drag_value(10, 1), 5);
    EXPECT_DOUBLE_EQ(zoom_drag_value(10, -1), 20);
    EXPECT_DOUBLE_EQ(zoom_drag_value(10, 0), 10);
    EXPECT_FLOAT_EQ(wheel_zoom_speed(1, 120), 14);
    EXPECT_FLOAT_EQ(wheel_zoom_speed(2, -120), -28);
    // Equal times count as 1 ms, so the result can serve as a divisor.
    EXPECT_FLOAT_EQ(drag_interval_seconds(100, 100), 0.001f);
    EXPECT_FLOAT_EQ(drag_interval_seconds(100, 350), 0.25f);
}

TEST(mouse_math, picking_requires_the_hit_in_front) {
    const vec3d ahead{0, 0, -1};
    vec3d hit;
    struct row {
        const char* what;
        vec3d centre;
        double r;
        bool hits;
        double z;
    };
    // From inside, the ray's line meets the sphere at z = 1 and z = -3; the first crossing lies
    // behind the camera, so it is no hit. In the grazing row the centre is exactly one radius from
    // the ray, which counts as a miss.
    const row rows[] = {
        {"sphere ahead", {0, 0, -10}, 2, true, -8},
        {"sphere behind the camera", {0, 0, 10}, 2, false, 0},
        {"ray misses", {5, 0, -10}, 2, false, 0},
        {"grazing", {2, 0, -10}, 2, false, 0},
        {"camera inside the sphere", {0, 0, -1}, 2, false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ray_sphere_hit(ahead, r.centre, r.r, hit), r.hits);
        if (r.hits) {
            EXPECT_NEAR(hit.z, r.z, 1e-9);
        }
    }
}

TEST(mouse_math, pick_ray_through_the_centre_and_a_corner) {
    const view_frustum f{-2, -1, 2, 1, 1, 100};
    const vec3d right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, -1};
    const vec3d centre = pick_ray_direction(50, 25, 100, 50, f, right, up, forward);
    EXPECT_NEAR(centre.x, 0, 1e-12);
    EXPECT_NEAR(centre.z, -1, 1e-12);
    // Pixel rows count downwards, so row 0 is the top edge, y = +1.
    const vec3d corner = pick_ray_direction(0, 0, 100, 50, f, right, up, forward);
    // top left of the near rectangle: (-2, 1, -1) normalised
    EXPECT_NEAR(corner.x, -2 / std::sqrt(6.0), 1e-12);
    EXPECT_NEAR(corner.y, 1 / std::sqrt(6.0), 1e-12);
}

TEST(drag_rotation, inverse_is_identity_at_start_and_undoes_the_drag) {
    const quatf saved = last_drag_rotation;
    EXPECT_EQ(saved.w, 1);
    EXPECT_EQ(saved.x, 0);
    const quatf id = inverse_drag_rotation();
    EXPECT_EQ(id.w, 1);
    EXPECT_EQ(id.z, 0);

    last_drag_rotation = quatf{0.8f, 1.2f, -0.4f, 0.9f};  // not of unit length
    // The squared length is 0.64 + 1.44 + 0.16 + 0.81 = 3.05; the bare conjugate would give w =
    // 3.05, so the inverse must divide by it.
    const quatf undo = quatf_mul(inverse_drag_rotation(), last_drag_rotation);
    // An ASSERT here would return before the saved value is put back.
    EXPECT_NEAR(undo.w, 1, 1e-6);
    EXPECT_NEAR(undo.x, 0, 1e-6);
    EXPECT_NEAR(undo.y, 0, 1e-6);
    EXPECT_NEAR(undo.z, 0, 1e-6);

    // A zero quaternion has no inverse, so the identity is returned.
    last_drag_rotation = quatf{0, 0, 0, 0};
    EXPECT_EQ(inverse_drag_rotation().w, 1);
    last_drag_rotation = saved;
}
