// Camera placement, the view state's transform, frustums, pixel angle, fades.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "app/replicated_settings.h"
#include "app/view_placement.h"
#include "core/configuration.h"
#include "core/screen_geometry.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/target_position.h"

namespace {

// Checks the camera from its stored distance and orientation up to the finished view state. Most
// tests set global state (target, view mode, landing mode, screen pose), call build_view_state or
// place_camera, and read the result; the pitch ramp, frustums and fades are also called directly
// with plain numbers. apply carries a point through a view state's transform, and camera_at builds
// a camera without touching the global one. Because that state outlives a test, the fixture resets
// it before each one.
constexpr double pi = std::numbers::pi;

class view_camera_test : public ::testing::Test {
  protected:
    void SetUp() override {
        config = configuration();
        reset_screen_geometry();
        view_mode = space_view;
        set_current_target_id(0);
        set_landing_mode(0);
        set_target_point({});
        set_view_distance(1.0);
    }
    void TearDown() override {
        reset_screen_geometry();
        set_current_target_id(0);
    }
};

vec3d apply(const view_state& s, const vec3d& x) {
    // The rotation matrix also carries the camera's scale, so lengths change here; the translation
    // is added afterwards, already in scaled eye units.
    const vec3d r = mat3d_mul_vec3d(s.rotation, x);
    return {r.x + s.translation.x, r.y + s.translation.y, r.z + s.translation.z};
}

camera_record camera_at(const vec3d& p, const quatd& q, double scale) {
    camera_record c;
    // Setting the orientation through this call also fills the axis vectors such as forward, which
    // the tests read later. An identity quaternion gives a camera looking down -z.
    set_camera_orientation(q, c);
    c.position = p;
    c.scale = scale;
    return c;
}

}  // namespace

TEST_F(view_camera_test, pixel_angle_spans_screen_width_over_the_shorter_side) {
    EXPECT_FLOAT_EQ(pixel_angle(768, 768), static_cast<float>(180.0 / 768 / 217.3));
    // The shorter side counts, whichever it is: 1024 x 600 divides by 600, giving 0.3 / 217.3, or
    // about 0.00138.
    EXPECT_FLOAT_EQ(pixel_angle(1024, 600), static_cast<float>(180.0 / 600 / 217.3));
    // An empty window must not lead to a division by zero.
    EXPECT_TRUE(std::isfinite(pixel_angle(0, 0)));
}

TEST_F(view_camera_test, view_distance_clamps_and_refuses_what_is_not_a_distance) {
    struct row {
        double given, stored;
        bool accepted;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Too large a distance is cut to 2e13 and accepted, while infinity is refused like zero,
    // negatives and NaN. A refusal leaves the earlier value standing.
    for (const row r : {row{1e20, 2e13, true}, row{5.0, 5.0, true}, row{0.0, 1.0, false},
                        row{-3.0, 1.0, false}, row{nan, 1.0, false}, row{inf, 1.0, false}}) {
        // Restores a known value before each row, so that a stored 1.0 shows the refused call
        // changed nothing.
        set_view_distance(1.0);
        EXPECT_EQ(set_view_distance(r.given), r.accepted) << r.given;
        EXPECT_DOUBLE_EQ(view_distance(), r.stored) << r.given;
    }
    // A planet target keeps the camera a little off its centre.
    set_current_target_id(target_earth);
    set_view_distance(1e-30);
    // The floor is 0.0005 of the planet's drawn radius, so it grows with that radius and is no
    // fixed length. Planet index 2 is the Earth.
    EXPECT_NEAR(view_distance() / parsecs_per_km, 0.0005 * planet_drawn_radius_km(2, false), 1e-9);
}

// The pitch is zero from two radii outward and reaches its full 95 degrees at 1.002 radii, where
// it stays even for a distance inside the planet.
TEST_F(view_camera_test, pitch_ramp_turns_toward_the_horizon_near_a_planet) {
    const double r = 1.0;
    const double full = 95.0 * pi / 180.0;
    EXPECT_DOUBLE_EQ(near_planet_pitch(2.5, r), 0);
    EXPECT_DOUBLE_EQ(near_planet_pitch(2.0, r), 0);
    EXPECT_NEAR(near_planet_pitch(1.002, r), full, 1e-12);
    EXPECT_NEAR(near_planet_pitch(0.5, r), full, 1e-12);
    double last = 0;
    // Walks inward from just under two radii; the pitch may stay level but must not drop, or the
    // view would swing back during an approach.
    for (double d = 1.99; d > 1.002; d -= 0.01) {
        const double a = near_planet_pitch(d, r);
        EXPECT_GE(a, last) << d;
        last = a;
    }
    // Halfway in angular size the ramp is at half its swing.
    const double far_angle = std::asin(1.002 / 2);
    // The ramp is linear in asin(1.002 r / d), not in distance. That angle runs from about 30.07
    // to 90 degrees, so its middle, 60.03, belongs to d = 1.157 radii, where the pitch is 47.5
    // degrees.
    const double mid = 1.002 / std::sin((far_angle + pi / 2) / 2);
    EXPECT_NEAR(near_planet_pitch(mid, r), full / 2, 1e-9);
    // A target without a radius gets no pitch rather than a division by zero.
    EXPECT_EQ(near_planet_pitch(1.0, 0.0), 0);
}

TEST_F(view_camera_test, near_the_earth_only_the_frame_copy_pitches_and_only_horizontally) {
    set_current_target_id(target_earth);
    set_target_point({});
    const double radius = target_radius();
    ASSERT_GT(radius, 0);
    // 1.001 radii lies inside the 1.002 limit, so the whole 95 degrees applies and no partial ramp
    // value enters the check.
    const camera_record camera = camera_at({0, 0, 1.001 * radius}, quatd{}, 1e8);
    struct row {
        int landing;
        double pitch;
    };
    for (const row r : {row{0, 95.0}, row{1, 0.0}}) {
        set_landing_mode(r.landing);
        view_state s;
        build_view_state(2451545.0, camera, s, 320, 240);
        // The camera turned about its right axis: its forward axis tilts toward up.
        const double angle = std::atan2(s.current_camera.forward.y, -s.current_camera.forward.z);
        EXPECT_NEAR(angle * 180 / pi, r.pitch, 1e-9) << r.landing;
    }
    // The handed-in camera is left as it was, so no pitch builds up over frames.
    EXPECT_DOUBLE_EQ(camera.forward.z, -1);
    view_mode = surface_view;
    view_state s;
    build_view_state(2451545.0, camera, s, 320, 240);
    EXPECT_DOUBLE_EQ(s.current_camera.forward.z, -1);
}

TEST_F(view_camera_test, without_a_screen_file_the_transform_is_the_cameras) {
    const quatd q = quatd_from_axis_angle(0.7, normalize_vec3d({1, 2, 3}));
    const camera_record camera = camera_at({1, -2, 0.5}, q, 250.0);
    view_state s;
    build_view_state(2451545.0, camera, s, 320, 240);
    EXPECT_DOUBLE_EQ(s.effective_camera.orientation.w, s.current_camera.orientation.w);
    // Scale and view distance are reciprocal through the field of view factor, so build_view_state
    // can recover the distance from the camera record alone.
    EXPECT_NEAR(s.view_distance, field_of_view_factor() / 250.0, 1e-12);
    // The camera position lands at the eye; a point ahead lands on -z at scale x distance.
    const vec3d at_eye = apply(s, camera.position);
    EXPECT_NEAR(length_vec3d(at_eye), 0, 1e-9);
    const vec3d ahead = apply(
        s, {camera.position.x + camera.forward.x * 2, camera.position.y + camera.forward.y * 2,
            camera.position.z + camera.forward.z * 2});
    // Two units ahead times the scale of 250.
    EXPECT_NEAR(ahead.z, -500, 1e-9);
    EXPECT_NEAR(ahead.x, 0, 1e-9);
    EXPECT_NEAR(ahead.y, 0, 1e-9);
}

TEST_F(view_camera_test, screen_pose_and_start_orientation_enter_the_transform) {
    const quatd screen = quatd_from_axis_angle(-0.4, {0, 1, 0});
    set_screen_pose(screen, {3, 0, 0});
    set_base_orientation(quatd_from_axis_angle(0.3, {1, 0, 0}));
    const camera_record camera = camera_at({0, 0, 0}, quatd{}, 10.0);
    view_state s;
    build_view_state(2451545.0, camera, s, 320, 240);
    // The effective camera looks along the screen's turned axis.
    const vec3d f = s.effective_camera.forward;
    // Turning (0, 0, -1) by -0.4 about y gives (sin 0.4, 0, -cos 0.4), about (0.389, 0, -0.921).
    // The start orientation's 0.3 about x leaves no trace here: it enters the transform, not the
    // effective camera's direction.
    EXPECT_NEAR(f.x, std::sin(0.4), 1e-12);
    EXPECT_NEAR(f.z, -std::cos(0.4), 1e-12);
    // x -> M_s (M_b (s x) - T).
    const vec3d x{1, 2, 3};
    // Both matrices come from inverse quaternions, since they bring points into the turned frame
    // instead of turning the frame itself.
    const mat3d mb = quatd_to_mat3d(quatd_inverse(base_orientation()));
    const mat3d ms = quatd_to_mat3d(quatd_inverse(screen_orientation()));
    // This is the point (1, 2, 3) times the camera's scale of 10. The camera stands at the origin,
    // so it adds no shift of its own.
    const vec3d b = mat3d_mul_vec3d(mb, {10, 20, 30});
    const vec3d t = screen_translation();
    const vec3d want = mat3d_mul_vec3d(ms, {b.x - t.x, b.y - t.y, b.z - t.z});
    const vec3d got = apply(s, x);
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}

TEST_F(view_camera_test, space_view_camera_stands_back_from_the_anchor) {
    set_view_distance(2.0);
    set_camera_orientation(quatd{});
    set_target_point({5, 0, 0});
    view_state s;
    place_camera(s, 320, 240);
    const double scale = field_of_view_factor() / 2.0;
    EXPECT_DOUBLE_EQ(current_camera.scale, scale);
    // With an identity orientation the camera looks down -z, so standing back means moving along
    // +z. Dividing by the scale turns the eye-space depth obj_z into world units.
    EXPECT_NEAR(current_camera.position.z, config.obj_z / scale, 1e-12);
    EXPECT_NEAR(s.view_distance, 2.0, 1e-12);
    EXPECT_EQ(s.width, 320);
    EXPECT_TRUE(s.near_layer);
}

TEST_F(view_camera_test, frustums_of_both_layers_and_an_eye_offset) {
    const view_frustum n = near_frustum(320, 240);
    const view_frustum f = far_frustum(320, 240);
    EXPECT_FLOAT_EQ(n.near, config.near_z);
    EXPECT_FLOAT_EQ(n.far, config.mid_z);
    // The far layer starts exactly where the near layer ends; different values would leave a gap
    // or an overlap in depth.
    EXPECT_FLOAT_EQ(f.near, config.mid_z);
    EXPECT_FLOAT_EQ(f.far, config.far_z);
    // The shorter side spans ScreenW at ScreenZ.
    EXPECT_NEAR((n.top - n.bottom) * config.screen_z / n.near, config.screen_w, 1e-3);
    EXPECT_NEAR(n.left, -n.right, 1e-5);
    // An eye moved right sees a window shifted left; ScreenOffsetX counts against it.
    set_eye_offset(2.5f);
    const view_frustum moved = near_frustum(320, 240);
    EXPECT_LT(moved.right, n.right);
    // The offset must slide the window without resizing it, so the width stays the same while both
    // edges move.
    EXPECT_NEAR(moved.right - moved.left, n.right - n.left, 1e-5);
    set_screen_offset_x(2.5f);
    // Equal eye and screen offsets cancel, which brings back the symmetric frustum.
    EXPECT_NEAR(near_frustum(320, 240).left, n.left, 1e-5);
    view_state s;
    s.width = 320;
    s.height = 240;
    set_far_frustum(s);
    EXPECT_FALSE(s.near_layer);
    set_near_frustum(s);
    EXPECT_TRUE(s.near_layer);
}

TEST_F(view_camera_test, fade_ramps) {
    struct row {
        const char* name;
        float got, want;
    };
    // A zero divisor counts as an endless ratio: the "below" fade gives 0 and the "above" fade
    // gives 1. In the row "past 2 of 0..4" half the span lies beyond the limit, hence 0.5. Labels
    // peak at 0.9, not 1, so their half-faded value is 0.45.
    const row rows[] = {
        {"below 0.1", fade_below_ratio(1, 10), 1},
        {"below 0.6", fade_below_ratio(6, 10), 0.5f},
        {"below 1.5", fade_below_ratio(15, 10), 0},
        {"below b=0", fade_below_ratio(1, 0), 0},
        {"above 0.5", fade_above_ratio(5, 10), 0},
        {"above 3", fade_above_ratio(30, 10), 0.5f},
        {"above 6", fade_above_ratio(60, 10), 1},
        {"above b=0", fade_above_ratio(1, 0), 1},
        {"past 2 of 0..4", fade_past_limit(0, 4, 2), 0.5f},
        {"not past", fade_past_limit(0, 1, 2), 1},
        {"past a=b", fade_past_limit(3, 3, 2), 0},
        {"label at a", label_alpha_in_range(10, 20, 10, 10), 0},
        {"label fading in", label_alpha_in_range(10, 20, 10.1, 10), 0.45f},
        {"label middle", label_alpha_in_range(10, 20, 15, 10), 0.9f},
        {"label fading out", label_alpha_in_range(10, 20, 18.5, 10), 0.45f},
        {"label beyond", label_alpha_in_range(10, 20, 21, 10), 0},
        {"label d=0", label_alpha_in_range(10, 20, 15, 0), 0.9f},
        {"size large", apparent_size_fade({10, 0, 0}, 1, 0.1), 1},
        {"size half", apparent_size_fade({10, 0, 0}, 1, 0.4), 0.125f},
        {"size at eye", apparent_size_fade({0, 0, 0}, 1, 0.4), 1},
    };
    for (const row& r : rows) EXPECT_NEAR(r.got, r.want, 1e-6) << r.name;
}

// Drawers read the language from the view state: it must be the configured one, or a Japanese
// show would be labelled in English.
TEST_F(view_camera_test, the_view_state_carries_the_configured_language) {
    const int old = config.ui_language;
    const camera_record camera = camera_at({0, 0, 0}, quatd{}, 10.0);
    for (int language : {0, 1, 2}) {
        config.ui_language = language;
        // A fresh view state for each language, so a value left from the round before cannot
        // satisfy the check.
        view_state s;
        build_view_state(2451545.0, camera, s, 320, 240);
        EXPECT_EQ(s.language, language);
    }
    config.ui_language = old;
}
