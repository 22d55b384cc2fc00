// Which labels and marks a frame draws, and where the eye-space sprites and marks lie, on small
// star tables written here (no GL: the label rules share the view aids of the frame).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "deep_sky/star_brightness.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_colours.h"
#include "deep_sky/star_labels.h"
#include "deep_sky/star_sprites.h"
#include "foundation/math3d.h"

namespace {

// Saves the tables and settings a test changes and puts them back.
class star_tables : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_stars = star_table;
        saved_hosts = exoplanet_host_set;
        saved_bits = settings.star_display_bits.load();
        saved_config = config;
        config = configuration();
        star_table.clear();
        exoplanet_host_set.clear();
    }
    void TearDown() override {
        star_table = saved_stars;
        exoplanet_host_set = saved_hosts;
        settings.star_display_bits = saved_bits;
        config = saved_config;
        rebuild_star_labels(saved_bits, settings.constellation_display_bits.load(),
                            config.ui_language);
    }

    // A star as the frame's projection leaves it: its eye position is its direction under the
    // identity frame.
    star_record& add(std::int32_t hip, std::uint8_t state, const vec3d& eye, float size) {
        star_record s;
        s.hip = hip;
        s.point_state = state;
        s.direction = eye;
        s.sprite_size = size;
        s.brightness = size > 1 ? 100.0f : 0.5f;
        s.temperature = 5800;
        star_table.push_back(s);
        return star_table.back();
    }

    std::vector<star_record> saved_stars;
    std::set<std::int32_t> saved_hosts;
    int saved_bits = 0;
    configuration saved_config;
};

// Centre and half side of square k of a GL_LINES mark list (four segments per square).
void square_at(const std::vector<vec3f>& lines, std::size_t k, vec3f& centre, float& half) {
    const vec3f a = lines[8 * k], c = lines[8 * k + 4];  // opposite corners
    centre = {(a.x + c.x) / 2, (a.y + c.y) / 2, a.z};
    half = (c.x - a.x) / 2;
}

}  // namespace

TEST(star_label_alpha, fades_with_the_distance_to_the_camera_and_near_the_sun) {
    // Distances in view distances: m from the camera, r from the Sun.
    struct row {
        double r, m;
        float alpha;
    } rows[] = {
        {0.5, 0.02, 0},                        // nearer the camera than 0.03
        {0.5, 0.04, 0.45f},                    // fading in over 0.03 .. 0.05
        {0.5, 0.5, 0.9f},   {0.5, 1.1, 0.3f},  // fading out over 0.9 .. 1.2
        {0.5, 1.3, 0},                         // beyond 1.2
        {0.05, 0.5, 0.45f},                    // near the Sun: its own fade-in from 0.04
        {0.03, 0.5, 0},                        // among the planets
        {0.07, 0.5, 0.9f},                     // far enough from the Sun for its fade not to apply
    };
    for (const double d : {1.0, 1000.0}) {
        for (const row& w : rows) {
            const vec3d position{w.r * d, 0, 0};
            const vec3d camera{w.r * d, -w.m * d, 0};
            EXPECT_NEAR(space_star_label_alpha(position, camera, d), w.alpha, 1e-5)
                << "D " << d << " r " << w.r << " m " << w.m;
        }
    }
    EXPECT_EQ(space_star_label_alpha({1, 0, 0}, {0, 0, 0}, 0), 0.0f);
}

TEST(star_label_texts, which_labels_are_drawn_and_how_they_join) {
    star_record seen;
    seen.point_state = point_far;
    star_record hidden;
    hidden.point_state = point_hidden;
    EXPECT_TRUE(star_label_drawn(seen, "Rigel", ""));
    EXPECT_TRUE(star_label_drawn(seen, "", "βOri"));
    EXPECT_FALSE(star_label_drawn(seen, "", ""));
    EXPECT_FALSE(star_label_drawn(hidden, "Rigel", "βOri"));  // culled with its point

    EXPECT_EQ(star_designation_text("Rigel", "βOri"), "(βOri)");
    EXPECT_EQ(star_designation_text("", "βOri"), "βOri");
    EXPECT_EQ(star_designation_text("Rigel", ""), "");

    for (const int bits : {2, 8, 16, 32, 1 | 32}) EXPECT_TRUE(star_labels_wanted(bits)) << bits;
    for (const int bits : {0, 1, 4, 1 | 4}) EXPECT_FALSE(star_labels_wanted(bits)) << bits;
}

TEST_F(star_tables, the_loader_builds_the_labels_with_the_display_bits_in_force) {
    add(27989, point_far, {0, 0, -1}, 2);
    settings.star_display_bits = star_bit_stars | star_bit_hip;
    read_star_names();  // no names file in the test's data directory: labels all the same
    ASSERT_EQ(star_labels()->designations.size(), 1u);
    EXPECT_EQ(star_labels()->designations[0], "27989");
}

TEST_F(star_tables, modelview_frame_reads_gl_column_order) {
    // Rotation by 90 degrees about z, then a translation, as glGetDoublev lays it out.
    const double m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const star_eye_frame f = modelview_eye_frame(m);
    const vec3d e = add_vec3d(mat3d_mul_vec3d(f.rotation, {1, 0, 0}), f.translation);
    EXPECT_DOUBLE_EQ(e.x, 1);
    EXPECT_DOUBLE_EQ(e.y, 3);
    EXPECT_DOUBLE_EQ(e.z, 3);
}

TEST_F(star_tables, sprites_of_one_state_centred_on_their_eye_points) {
    const double z = -config.screen_z * 10;  // ten screen distances away
    add(1, point_far, {5, 6, z}, 4);
    add(2, point_near, {0, 0, z}, 4);    // other layer
    add(3, point_far, {0, 0, z}, 0.9f);  // too small to draw
    const star_eye_frame identity{};
    for (const bool sphere : {false, true}) {
        const std::vector<star_sprite_vertex> q = build_star_sprites(identity, point_far, sphere);
        ASSERT_EQ(q.size(), 4u);
        const float h = (q[2].x - q[0].x) / 2;
        // Half side (d / ScreenZ) x size x ScreenW / 180 x 0.2 with d = |eye point|.
        const double d = std::sqrt(25.0 + 36.0 + z * z);
        EXPECT_NEAR(h, d / config.screen_z * 4 * 0.2, 1e-3);
        EXPECT_NEAR((q[0].x + q[2].x) / 2, 5, 1e-3);
        EXPECT_NEAR((q[0].y + q[2].y) / 2, 6, 1e-3);
        EXPECT_FLOAT_EQ(q[0].z, static_cast<float>(z));
    }
}

TEST_F(star_tables, marks_by_mode_on_the_sphere_and_in_space) {
    const double z = -config.screen_z;
    add(10, point_far, {0, 0, z}, 10).multiple = 1;      // a bright multiple star
    add(11, point_far, {1, 0, z}, 0.005f).multiple = 2;  // a faint one
    add(12, point_far, {2, 0, z}, 0.5f);                 // a planet host
    add(13, point_near, {3, 0, z}, 10).multiple = 1;     // the other layer
    add(14, point_far, {4, 0, z}, 10);                   // neither
    exoplanet_host_set = {12, 99};
    const star_eye_frame identity{};

    struct row {
        int mode;
        bool sphere;
        std::vector<float> xs, halves;  // per marked star, in table order
    } rows[] = {
        // Half side (ScreenW / 180) x (2 + 0.3 x size x d / ScreenZ), here d = ScreenZ.
        {star_marks_multiple, false, {0}, {5}},  // the faint one is not marked in space
        {star_marks_multiple, true, {0, 1}, {5, 2.0015f}},
        {star_marks_planet_hosts, false, {2}, {2.3f}},  // a host's size counts as at least 1
        {star_marks_planet_hosts, true, {2}, {2.3f}},
        {star_marks_none, true, {}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " sphere " << r.sphere);
        const std::vector<vec3f> lines = build_star_marks(identity, point_far, r.mode, r.sphere);
        ASSERT_EQ(lines.size(), 8 * r.xs.size());
        for (std::size_t k = 0; k < r.xs.size(); ++k) {
            vec3f c;
            float half = 0;
            square_at(lines, k, c, half);
            EXPECT_NEAR(c.x, r.xs[k], 1e-4);
            EXPECT_NEAR(half, r.halves[k], 1e-3);
        }
    }
}
