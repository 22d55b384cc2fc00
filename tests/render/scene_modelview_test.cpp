// The GL modelview of the scene carries world points where the view state's transform does.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/view_placement.h"
#include "core/configuration.h"
#include "app/frame_composition.h"
#include "core/screen_geometry.h"
#include "core/view_aids.h"
#include "foundation/math3d.h"
#include "render_harness.h"

// Checks matrices read back from GL against values worked out on the CPU, so each test needs a
// live context and is skipped when the harness cannot open one. The first test builds a view state
// from a known camera and screen pose, loads the modelview from it and multiplies sample points
// through by hand. The second calls face_viewer under a turned modelview and checks the axis,
// distance and translation it leaves. Both reset the shared screen geometry before using it.
TEST(scene_modelview, matches_the_view_state_with_screen_pose_and_start_orientation) {
    render_harness harness;
    if (!harness.open(64, 48)) GTEST_SKIP() << harness.error;
    config = configuration();
    struct row {
        quatd screen, base;
        vec3d translation;
    };
    const row rows[] = {
        {quatd{}, quatd{}, {0, 0, 0}},
        {quatd_from_axis_angle(-0.4, {0, 1, 0}), quatd_from_axis_angle(0.3, {1, 0, 0}), {3, -1, 2}},
    };
    for (const row& r : rows) {
        reset_screen_geometry();
        set_screen_pose(r.screen, r.translation);
        set_base_orientation(r.base);
        camera_record camera;
        set_camera_orientation(quatd_from_axis_angle(1.1, normalize_vec3d({1, -1, 2})), camera);
        camera.position = {4, 5, -6};
        camera.scale = 30;
        view_state s;
        build_view_state(2451545.0, camera, s, 64, 48);
        load_scene_modelview(s);
        // GL multiplies on the right, so a point is first moved by minus the camera position, then
        // scaled, then taken through the loaded matrix. Swapping the two calls would leave the
        // shift unscaled.
        glScaled(s.camera_scale, s.camera_scale, s.camera_scale);
        const vec3d& p = s.effective_camera.position;
        glTranslated(-p.x, -p.y, -p.z);
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        for (const vec3d x : {vec3d{0, 0, 0}, vec3d{1, 2, 3}, vec3d{-7, 0.5, 9}}) {
            const vec3d r1 = mat3d_mul_vec3d(s.rotation, x);
            const double want[3] = {r1.x + s.translation.x, r1.y + s.translation.y,
                                    r1.z + s.translation.z};
            for (int i = 0; i < 3; ++i) {
                // GL matrices are stored by column: m[4 + i] is row i of the second column and
                // m[12 + i] the translation.
                const double got = m[i] * x.x + m[4 + i] * x.y + m[8 + i] * x.z + m[12 + i];
                EXPECT_NEAR(got, want[i], 1e-6 * (1 + std::abs(want[i])));
            }
        }
    }
    reset_screen_geometry();
}

TEST(scene_modelview, billboard_faces_the_eye_without_nan_along_the_up_axis) {
    render_harness harness;
    if (!harness.open(64, 48)) GTEST_SKIP() << harness.error;
    reset_screen_geometry();
    glMatrixMode(GL_MODELVIEW);
    struct row {
        vec3d at;
    };
    // The third point has length 5 at 60 degrees, so the 30-degree turn puts it at (0, 5, 0),
    // exactly along the up axis, where a cross product with up vanishes and normalizing it would
    // give NaN.
    for (const row r : {row{{0, 0, -10}}, row{{3, 4, -12}}, row{{2.5, 4.330127018922193, 0}}}) {
        glLoadIdentity();
        glRotated(30, 0, 0, 1);  // a turned modelview: the billboard undoes it
        glTranslated(r.at.x, r.at.y, r.at.z);
        double t[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, t);
        const float d = face_viewer();
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        // In eye space the eye is the origin, so the way to it is the negated translation.
        const vec3d to_eye = normalize_vec3d({-t[12], -t[13], -t[14]});
        EXPECT_NEAR(d, length_vec3d({t[12], t[13], t[14]}), 1e-4);
        // The billboard's z axis points at the eye; its translation stays.
        EXPECT_NEAR(m[8], to_eye.x, 1e-6);
        EXPECT_NEAR(m[9], to_eye.y, 1e-6);
        EXPECT_NEAR(m[10], to_eye.z, 1e-6);
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(m[i])) << i;
        EXPECT_DOUBLE_EQ(m[12], t[12]);
    }
}
