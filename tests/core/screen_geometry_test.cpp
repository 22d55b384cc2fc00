/*
 * Feeds camera config text and direct calls into the screen geometry and checks the resulting
 * pose, matrices, frustums and eye positions. The geometry and config are global state, so the
 * fixture resets both before each test, and loops over several texts reset again between rows.
 * Matrices are checked mostly through what they must satisfy, such as inverse times forward being
 * the identity, while poses and frustums are compared with numbers worked out by hand.
 */
#include "core/screen_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/configuration.h"

namespace {

class screen_geometry : public testing::Test {
  protected:
    void SetUp() override {
        config = configuration{};
        reset_screen_geometry();
    }
};

// Column-major 4x4 product.
mat4d multiply(const mat4d& a, const mat4d& b) {
    // Element (row, column) lies at index 4 * column + row, so the translation sits in elements 12
    // to 14.
    mat4d r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[4 * k + row] * b.m[4 * column + k];
            r.m[4 * column + row] = s;
        }
    return r;
}

// Uses only the upper 3x3 part and ignores the translation in elements 12 to 14, so it turns
// directions and does not move points.
vec3d rotate(const mat4d& m, const vec3d& v) {
    return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z, m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
            m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z};
}

void expect_vec(const vec3d& got, const vec3d& want, double tolerance = 1e-7) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The same rotation whatever the quaternion's sign.
void expect_rotation(const quatd& got, const quatd& want, double tolerance = 1e-7) {
    // q and -q are the same rotation. A negative dot product means that the two have opposite
    // signs, so the wanted one is flipped: got (-1, 0, 0, 0) then matches want (1, 0, 0, 0).
    const double sign =
        (got.w * want.w + got.x * want.x + got.y * want.y + got.z * want.z) < 0 ? -1 : 1;
    EXPECT_NEAR(got.w, sign * want.w, tolerance);
    EXPECT_NEAR(got.x, sign * want.x, tolerance);
    EXPECT_NEAR(got.y, sign * want.y, tolerance);
    EXPECT_NEAR(got.z, sign * want.z, tolerance);
}

FILE* text_stream(const std::string& text) {
    FILE* f = std::tmpfile();
    std::fputs(text.c_str(), f);
    // Without the rewind the reader would start at the end of the text and find nothing. The
    // caller owns the stream and must close it, which also deletes the temporary file.
    std::rewind(f);
    return f;
}

// The sine and cosine of 45 degrees. A quaternion holds half the angle, so this is what a 90
// degree turn contains.
const double r2 = std::sqrt(0.5);

}  // namespace

TEST_F(screen_geometry, translate_is_in_hundredths_of_the_screen_units) {
    read_camera_config_text("Translate 0.5 0 0\n");
    expect_vec(screen_translation(), {50, 0, 0});
    expect_vec(reference_eye_point(), {-50, 0, 0});
}

// Each new line multiplies from the left. For X then Y, (r2, 0, r2, 0) times (r2, r2, 0, 0) gives
// (0.5, 0.5, 0.5, -0.5); the opposite order would give z = +0.5, so that row pins the order. Two
// 90 degree turns about Y make 180, whose half angle gives (0, 0, 1, 0).
TEST_F(screen_geometry, rotate_lines_compose_each_after_the_previous) {
    struct row {
        const char* text;
        quatd orientation;
    } rows[] = {
        {"Rotate 90 0 1 0\nRotate 90 0 1 0\n", {0, 0, 1, 0}},
        // The axis is a direction: its length adds no turn.
        {"Rotate 90 0 2 0\n", {r2, 0, r2, 0}},
        {"Rotate 90 0 0.001 0\n", {r2, 0, r2, 0}},
        // About X first, then about Y: Ry x Rx.
        {"Rotate 90 1 0 0\nRotate 90 0 1 0\n", {0.5, 0.5, 0.5, -0.5}},
        // A zero axis turns nothing and leaves the other lines alone.
        {"Rotate 90 0 0 0\nRotate 90 0 0 1\n", {r2, 0, 0, r2}},
        {"Rotate 180 0 0 0\n", {1, 0, 0, 0}},
        {"Rotate -90 0 1 0\nRotate 90 0 1 0\n", {1, 0, 0, 0}},
    };
    for (const auto& r : rows) {
        // Needed between rows, so that no row builds on the turns of the one before.
        reset_screen_geometry();
        read_camera_config_text(r.text);
        SCOPED_TRACE(r.text);
        expect_rotation(screen_orientation(), r.orientation);
    }
    // The composed rotation acts on vectors as the lines say: X first takes y to z, Y then takes
    // z to x.
    reset_screen_geometry();
    read_camera_config_text("Rotate 90 1 0 0\nRotate 90 0 1 0\n");
    // The opposite order would fail here: Y would leave the y axis alone, and X would then take it
    // to z.
    expect_vec(rotate(forward_screen_matrix(), {0, 1, 0}), {1, 0, 0});
}

TEST_F(screen_geometry, the_screen_matrix_inverts_the_pose) {
    read_camera_config_text("Rotate 30 1 2 3\nRotate -75 0.2 -1 0.4\nTranslate 0.3 -0.2 1.5\n");
    // Two oblique turns and a shift along all three axes leave few zeros in the matrices, so a
    // swapped index or a wrong sign would show.
    const mat4d product = multiply(screen_matrix(), forward_screen_matrix());
    const mat4d identity;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], identity.m[i], 1e-9) << i;
    // Its last column takes the eye's shift back out: -(R^-1 t).
    const vec3d t = screen_translation();
    // The eye point is -(R^-1 t), so turning it forward by R must give -t.
    expect_vec(rotate(forward_screen_matrix(), reference_eye_point()), {-t.x, -t.y, -t.z}, 1e-9);
    // The up axis is R^-1 applied to Y.
    expect_vec(screen_up_axis(), rotate(screen_matrix(), {0, 1, 0}), 1e-12);
}

// A translation set without any new rotation must still reach the inverse. If the inverse kept its
// old last column, elements 12 to 14 of the product would not be zero.
TEST_F(screen_geometry, changing_only_the_translation_keeps_the_inverse_consistent) {
    read_camera_config_text("Rotate 40 0 1 0\n");
    set_screen_translation({3, -4, 5});
    const mat4d product = multiply(screen_matrix(), forward_screen_matrix());
    const mat4d identity;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], identity.m[i], 1e-9) << i;
}

// A keyword takes effect only when all its numbers are there and usable; otherwise the earlier
// value stays whole, with no component replaced. 1e39 is a valid double but lies beyond the
// largest float, about 3.4e38, and is refused as well.
TEST_F(screen_geometry, words_that_are_no_keyword_and_incomplete_keywords_change_nothing) {
    struct row {
        const char* text;
        vec3d translation;
    } rows[] = {
        {"Scale 5\nTranslate 0.1 0.2 0.3", {10, 20, 30}},
        {"Offset 1 2 3 Lens 4 Translate 0.01 0 0", {1, 0, 0}},
        {"translate 1 1 1", {0, 0, 0}},  // keywords are case-sensitive
        {"Translate 0.1 x 0.3", {0, 0, 0}},
        {"Translate 0.1 0.2 0.3\nTranslate 1 nan 1", {10, 20, 30}},
        {"Translate 0.1 0.2 0.3\nTranslate 1 2", {10, 20, 30}},  // the file ends inside the numbers
        {"Translate 1e39 0 0", {0, 0, 0}},
    };
    for (const auto& r : rows) {
        reset_screen_geometry();
        read_camera_config_text(r.text);
        SCOPED_TRACE(r.text);
        expect_vec(screen_translation(), r.translation, 1e-5);
    }
}

// The line's edges belong to its near distance, 2, and scale with depth. At 30 the factor is 15,
// so -1 becomes -15 and 0.75 becomes 11.25; at 25000 it is 12500, so 0.75 becomes 9375. The near
// layer ends at 25000, where the far layer begins, so there is no gap between them. The sixth
// number does not show in either result.
TEST_F(screen_geometry, a_frustum_line_fixes_both_layers) {
    read_camera_config_text("Frustum -1 1 -0.75 0.75 2 0\n");
    ASSERT_TRUE(custom_frustum_enabled());
    const view_frustum n = fixed_near_frustum();
    EXPECT_FLOAT_EQ(n.left, -15);
    EXPECT_FLOAT_EQ(n.right, 15);
    EXPECT_FLOAT_EQ(n.bottom, -11.25f);
    EXPECT_FLOAT_EQ(n.top, 11.25f);
    EXPECT_FLOAT_EQ(n.near, 30);
    EXPECT_FLOAT_EQ(n.far, 25000);
    const view_frustum f = fixed_far_frustum();
    EXPECT_FLOAT_EQ(f.left, -12500);
    EXPECT_FLOAT_EQ(f.top, 9375);
    EXPECT_FLOAT_EQ(f.near, 25000);
    EXPECT_FLOAT_EQ(f.far, 2e8f);
}

// In order: a zero near distance, no width, no height, a negative near distance, an infinite one,
// and a missing sixth number. The last must be present even though 0 is accepted for it.
TEST_F(screen_geometry, a_frustum_without_a_view_volume_is_rejected) {
    for (const char* text : {"Frustum -1 1 -0.75 0.75 0 0", "Frustum 1 1 -0.75 0.75 2 0",
                             "Frustum -1 1 0.5 0.5 2 0", "Frustum -1 1 -0.75 0.75 -2 0",
                             "Frustum -1 1 -0.75 0.75 inf 0", "Frustum -1 1 -0.75 0.75 2"}) {
        reset_screen_geometry();
        read_camera_config_text(text);
        EXPECT_FALSE(custom_frustum_enabled()) << text;
    }
}

TEST_F(screen_geometry, eye_frustum_for_centred_and_displaced_eyes) {
    // Scales the half extents below down to the near distance of 30.
    const float u = 30 / 217.3f;
    // The shorter side of the viewport gets 90 to each side and the longer one grows with the
    // aspect ratio: 90 * 1024 / 768 = 120.
    const float half_width = 90.0f * 1024 / 768;
    struct row {
        int w, h;
        float d;
        // A displaced eye moves both side edges by -d and keeps the width: for d = 3.2 they are
        // -123.2 and 116.8 before scaling, still 240 apart. In the 0 by 100 row the width counts
        // as 1, so the half height is 90 * 100 / 1 = 9000.
        float left, right, bottom, top;
    } rows[] = {
        {1024, 768, 0, -half_width * u, half_width * u, -90 * u, 90 * u},
        {1024, 768, 3.2f, (-half_width - 3.2f) * u, (half_width - 3.2f) * u, -90 * u, 90 * u},
        {768, 1024, -2, (-90 + 2) * u, (90 + 2) * u, -half_width * u, half_width * u},
        {500, 500, 0, -90 * u, 90 * u, -90 * u, 90 * u},
        {0, 0, 0, -90 * u, 90 * u, -90 * u, 90 * u},  // a zero viewport counts as one pixel
        {0, 100, 0, -90 * u, 90 * u, -9000 * u, 9000 * u},
    };
    for (const auto& r : rows) {
        const view_frustum f = compute_eye_frustum(r.w, r.h, 30, 25000, r.d);
        SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h) + " d " + std::to_string(r.d));
        EXPECT_FLOAT_EQ(f.left, r.left);
        EXPECT_FLOAT_EQ(f.right, r.right);
        EXPECT_FLOAT_EQ(f.bottom, r.bottom);
        EXPECT_FLOAT_EQ(f.top, r.top);
        EXPECT_FLOAT_EQ(f.near, 30);
        EXPECT_FLOAT_EQ(f.far, 25000);
    }
}

// The four numbers are normalised, so 2 0 0 0 is the identity and 0 0 1 1 becomes (0, 0, r2, r2).
// Too few numbers, a zero quaternion or a NaN make the read fail, and the orientation is then the
// identity.
TEST_F(screen_geometry, start_orientation_from_base_cfg) {
    struct row {
        const char* text;
        bool ok;
        quatd orientation;
    } rows[] = {
        {"2 0 0 0\n", true, {1, 0, 0, 0}},
        {"0 0 1 1\n", true, {0, 0, r2, r2}},
        {"0.5 0.5 0.5 0.5", true, {0.5, 0.5, 0.5, 0.5}},
        {"1 2 3\n", false, {1, 0, 0, 0}},
        {"0 0 0 0\n", false, {1, 0, 0, 0}},
        {"1 nan 0 0\n", false, {1, 0, 0, 0}},
        {"", false, {1, 0, 0, 0}},
    };
    for (const auto& r : rows) {
        // Puts the global back to its default, so a refused row cannot pass or fail on what the
        // row before it left behind.
        start_orientation = quatd{};
        FILE* f = text_stream(r.text);
        EXPECT_EQ(read_base_orientation(f), r.ok) << r.text;
        // The reader leaves the stream open, so closing it is up to the caller.
        std::fclose(f);
        const quatd q = base_orientation();
        EXPECT_NEAR(q.w, r.orientation.w, 1e-7) << r.text;
        EXPECT_NEAR(q.x, r.orientation.x, 1e-7) << r.text;
        EXPECT_NEAR(q.y, r.orientation.y, 1e-7) << r.text;
        EXPECT_NEAR(q.z, r.orientation.z, 1e-7) << r.text;
    }
    // A null stream is accepted and reported as a failed read.
    EXPECT_FALSE(read_base_orientation(nullptr));
}

TEST_F(screen_geometry, eyes_move_along_the_eye_axis) {
    set_view_angle(30, 0);
    const vec3d axis = eye_axis();
    // At 30 degrees the axis is about (0.866, 0, 0.5): it turns within the x-z plane and keeps
    // length 1.
    expect_vec(axis, {std::cos(30 * 3.14159265 / 180), 0, std::sin(30 * 3.14159265 / 180)});
    struct row {
        char letter;
        float separation, offset;
    } rows[] = {{'L', 6.4f, -3.2f}, {'R', 5.0f, 2.5f}, {'C', 6.4f, 0}, {'x', 6.4f, 0}};
    // Each eye sits half the separation from the middle: L at -6.4 / 2 = -3.2, R at 5.0 / 2 = 2.5,
    // any other letter at 0. The separation is stored even when the offset is 0. Each call
    // replaces the translation and does not add to the last one, so the rows need no reset between
    // them.
    for (const auto& r : rows) {
        set_eye(r.letter, r.separation);
        EXPECT_FLOAT_EQ(eye_separation(), r.separation);
        EXPECT_FLOAT_EQ(config.eye_offset, r.offset);
        expect_vec(screen_translation(), {axis.x * r.offset, 0, axis.z * r.offset}, 1e-6);
    }
    set_eye_shift(1.5f);
    expect_vec(screen_translation(), {axis.x * 1.5, 0, axis.z * 1.5}, 1e-6);
}

TEST_F(screen_geometry, a_stereo_frame_leaves_the_screen_files_translation_and_separation) {
    read_camera_config_text("Translate 0.1 0.2 0\n");
    // Differs from both shifts used below, so a value left over from the last pass would be
    // noticed.
    config.eye_offset = 1.0f;
    const eye_setup kept = save_eye_setup();
    // The two eye passes of an anaglyph frame.
    for (float shift : {-2.5f, 2.5f}) {
        // Overwrites the translation read from the text, which only the saved setup can bring
        // back.
        set_screen_translation({shift * eye_axis().x, shift * eye_axis().y, shift * eye_axis().z});
        config.eye_offset = shift;
    }
    restore_eye_setup(kept);
    expect_vec(screen_translation(), {10, 20, 0}, 1e-6);
    EXPECT_FLOAT_EQ(eye_separation(), 6.4f);
    EXPECT_FLOAT_EQ(config.eye_offset, 1.0f);
    const mat4d product = multiply(screen_matrix(), forward_screen_matrix());
    // Elements 12 and 13 are the x and y shift left over in the product. They vanish only if the
    // restore brought the inverse back together with the translation.
    EXPECT_NEAR(product.m[12], 0, 1e-9);
    EXPECT_NEAR(product.m[13], 0, 1e-9);
}
