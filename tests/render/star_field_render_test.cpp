// A few catalogue stars in the space view: a sprite lights up where each visible star projects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/configuration.h"
#include "app/frame_composition.h"
#include "core/view_camera.h"
#include "deep_sky/star_brightness.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_catalogue_format.h"
#include "deep_sky/star_colours.h"
#include "deep_sky/star_sprites.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "solar_system/target_position.h"
#include "render_harness.h"
#include "render_scene.h"
#include "star_render_support.h"

namespace {

struct fixture_star {
    float ra_deg, dec_deg, parallax_mas, v_magnitude, b_minus_v;
};

// Around the ecliptic south pole (RA 90, Dec -66.56), where the test view looks: two stars at
// 5 pc, two at 1 kpc, and one faint one whose brightness stays below 1.
const fixture_star fixture[] = {
    {90.0f, -66.0f, 200.0f, 1.0f, 0.0f},  {95.0f, -68.0f, 200.0f, 1.5f, 1.5f},
    {80.0f, -66.0f, 1.0f, 1.0f, -0.2f},   {100.0f, -65.0f, 1.0f, 1.0f, 0.6f},
    {85.0f, -67.5f, 200.0f, 14.0f, 0.6f},
};

bool write_fixture_catalogue() {
    std::FILE* file = std::tmpfile();
    if (!file) return false;
    int hip = 1;
    for (const fixture_star& f : fixture) {
        hip_file_record r;
        r.hip = hip++;
        r.ra_deg = f.ra_deg;
        r.dec_deg = f.dec_deg;
        r.parallax_mas = f.parallax_mas;
        r.parallax_error_mas = 0.01f * f.parallax_mas;
        r.v_magnitude = f.v_magnitude;
        r.b_minus_v = f.b_minus_v;
        if (!write_hip_record(file, r)) {
            std::fclose(file);
            return false;
        }
    }
    std::rewind(file);
    const bool ok = read_star_catalogue(file);
    std::fclose(file);
    return ok;
}

class star_field_render : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open()) GTEST_SKIP() << harness.error;
        harness.prepare();
        set_test_view();
        saved = star_table;
        create_star_texture();
        build_star_sprite_lists();
        ASSERT_NE(star_texture(), 0u);
        ASSERT_TRUE(write_fixture_catalogue());
        ASSERT_EQ(star_table.size(), std::size(fixture));
    }
    void TearDown() override {
        star_table = saved;
        star_names = saved_names;
        forget_glyph_lists(text_font);
        text_font.drawer = saved_drawer;
        settings.star_display_bits = star_bit_stars;
        rebuild_star_labels(star_bit_stars, 0, 2);
    }

    render_harness harness;
    std::vector<star_record> saved;
    std::vector<star_name_entry> saved_names = star_names;
    text_drawer saved_drawer = text_font.drawer;
};

// Counts the glyphs drawn, drawing them as the program does.
int glyphs_drawn = 0;
text_drawer gl_drawer;
void counting_glyph(void* context, glyph_cache& cache, char32_t code, const glyph& g) {
    ++glyphs_drawn;
    gl_drawer.draw_glyph(context, cache, code, g);
}

}  // namespace

TEST_F(star_field_render, sprites_light_up_where_the_stars_project_in_both_layers) {
    settings.star_display_bits = 0;
    const image_buffer without = harness.render();
    settings.star_display_bits = star_bit_stars;
    const image_buffer with = harness.render();

    const view_state v = current_view_state();
    const vec3d t =
        add_vec3d(v.translation, mat3d_mul_vec3d(v.rotation, v.effective_camera.position));
    int near_seen = 0, far_seen = 0, faint = 0;
    for (const star_record& s : star_table) {
        SCOPED_TRACE(testing::Message() << "HIP " << s.hip << " state " << int(s.point_state)
                                        << " b " << s.brightness << " size " << s.sprite_size);
        if (s.point_state == point_hidden) continue;
        const vec3d eye = add_vec3d(mat3d_mul_vec3d(v.rotation, s.direction), t);
        int x = 0, y = 0;
        ASSERT_TRUE(window_point(v.frustum, eye, with.width, with.height, x, y));
        if (s.sprite_size > 1) {
            EXPECT_GT(peak_near(with, x, y, 1), 100);
            EXPECT_LE(peak_near(without, x, y, 1), 10);
            (s.point_state == point_near ? near_seen : far_seen) += 1;
        } else {
            EXPECT_EQ(peak_near(with, x, y, 2), peak_near(without, x, y, 2));  // too faint to draw
            ++faint;
        }
    }
    EXPECT_EQ(near_seen, 2);
    EXPECT_EQ(far_seen, 2);
    EXPECT_EQ(faint, 1);

    // Nothing lights up away from the stars: the frame's corner stays as it was.
    EXPECT_EQ(peak_near(with, 3, 3, 3), peak_near(without, 3, 3, 3));
}

TEST_F(star_field_render, the_far_layer_pulls_distant_stars_in_and_keeps_their_brightness) {
    set_view_distance(1e-6);  // the far sphere shrinks with the view distance
    harness.render();
    const view_state v = current_view_state();
    const double radius = config.far_z * 0.5 / v.camera_scale;
    int pulled = 0;
    for (const star_record& s : star_table) {
        if (s.point_state != point_far) continue;
        const double d2 = dot_vec3d(subtract_vec3d(s.position, v.effective_camera.position),
                                    subtract_vec3d(s.position, v.effective_camera.position));
        if (d2 <= radius * radius) continue;
        EXPECT_NEAR(length_vec3d(s.direction), radius, radius * 1e-6);
        EXPECT_NEAR(s.distance_squared, d2, d2 * 1e-5);
        ++pulled;
    }
    EXPECT_GT(pulled, 0) << "far-sphere radius " << radius << " pc";
}

TEST_F(star_field_render, labels_of_stars_within_reach_of_the_view_distance) {
    // Names of five letters; from 10 pc of view distance the camera stands 3 pc from the Sun,
    // so the stars at 5 pc are labelled and those at 1 kpc (100 view distances off) are not.
    const char* names[] = {"Alpha", "Bravo", "Cobra", "Delta", "Eagle"};
    star_names.clear();
    for (std::size_t i = 0; i < star_table.size(); ++i)
        star_names.push_back({star_table[i].hip, '*', names[i], names[i]});
    link_star_names();
    set_view_distance(10);
    gl_drawer = gl_text_drawer();
    text_font.drawer = gl_drawer;
    text_font.drawer.draw_glyph = counting_glyph;

    settings.star_display_bits = star_bit_stars;
    rebuild_star_labels(star_bit_stars, 0, 2);
    glyphs_drawn = 0;
    const image_buffer plain = harness.render();
    EXPECT_EQ(glyphs_drawn, 0);

    settings.star_display_bits = star_bit_stars | star_bit_names;
    rebuild_star_labels(star_bit_stars | star_bit_names, 0, 2);
    glyphs_drawn = 0;
    const image_buffer named = harness.render();
    EXPECT_EQ(glyphs_drawn, 3 * 5);  // the three stars at 5 pc, the faint one too

    // The first star's name stands up and to the right of it.
    const view_state v = current_view_state();
    const vec3d t =
        add_vec3d(v.translation, mat3d_mul_vec3d(v.rotation, v.effective_camera.position));
    const vec3d eye = add_vec3d(mat3d_mul_vec3d(v.rotation, star_table[0].direction), t);
    int x = 0, y = 0;
    ASSERT_TRUE(window_point(v.frustum, eye, named.width, named.height, x, y));
    EXPECT_GT(lit_pixels(named, x + 3, y + 1, x + 60, y + 16, 60),
              lit_pixels(plain, x + 3, y + 1, x + 60, y + 16, 60) + 10);
}

TEST_F(star_field_render, a_star_at_the_screen_distance_has_no_stereo_parallax) {
    // One star straight ahead at one screen distance from the camera (the view looks down the
    // ecliptic's -z from 0.3 pc above the Sun): in colour anaglyph both eyes' sprites coincide.
    // Sprites left where the frame began would only follow the eyes' frusta, and split.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    set_view_distance(1);
    harness.render();
    const view_state v = current_view_state();
    const double ahead = config.screen_z / v.camera_scale;  // parsecs to the screen plane
    const double z = v.effective_camera.position.z - ahead;
    ASSERT_GT(z, 0);
    hip_file_record r;
    r.hip = 1;
    r.ra_deg = 270;  // the north ecliptic pole
    r.dec_deg = 66.56070833f;
    r.parallax_mas = static_cast<float>(1000 / z);
    r.parallax_error_mas = 1;
    r.v_magnitude = 0;
    ASSERT_TRUE(write_hip_record(file, r));
    std::rewind(file);
    ASSERT_TRUE(read_star_catalogue(file));
    std::fclose(file);

    settings.stereo_mode = 2;
    const image_buffer both = harness.render();
    settings.stereo_mode = 0;
    ASSERT_EQ(star_table.size(), 1u);
    ASSERT_EQ(star_table[0].point_state, point_near);
    // The brightest column of each eye's channel along the star's row.
    auto peak_column = [&](bool red, int& row) {
        int best = -1, at = -1;
        for (int y = 0; y < both.height; ++y)
            for (int x = 0; x < both.width; ++x) {
                const rgb_pixel p = pixel_at(both, x, y);
                const int value = red ? p.r : p.g;
                if (value > best) best = value, at = x, row = y;
            }
        return best > 100 ? at : -1;
    };
    int red_row = 0, cyan_row = 0;
    const int red = peak_column(true, red_row), cyan = peak_column(false, cyan_row);
    ASSERT_GE(red, 0);
    ASSERT_GE(cyan, 0);
    EXPECT_NEAR(red, cyan, 1);
    EXPECT_NEAR(red, both.width / 2, 2);
    EXPECT_NEAR(red_row, cyan_row, 1);
}
