// Orion on the sky sphere, drawn as the celestial-sphere pass draws its stars: the pass's
// modelview (the view's rotation scaled by the sphere's radius) and the far frustum, then the
// star labels, sprites and marks. Vega, behind the viewer, must leave no trace.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "deep_sky/star_brightness.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_catalogue_format.h"
#include "deep_sky/star_colours.h"
#include "deep_sky/star_sprites.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "foundation/text_batch.h"
#include "render_harness.h"
#include "star_render_support.h"

namespace {

struct fixture_star {
    std::int32_t hip;
    float ra_deg, dec_deg, parallax_mas, v_magnitude, b_minus_v;
    std::uint8_t bayer, constellation, multiple;
    const char* name;
};

// Hipparcos positions, parallaxes and colours of Orion's brightest stars, and Vega on the other
// side of the sky; HIP 900001 is a made-up faint star near the belt that the test marks as a
// planet host.
const fixture_star fixture[] = {
    {27989, 88.793f, 7.407f, 6.55f, 0.45f, 1.50f, 0, 16, 0, "Betelgeuse"},
    {24436, 78.634f, -8.202f, 3.78f, 0.18f, -0.03f, 1, 16, 1, "Rigel"},
    {26311, 84.053f, -1.202f, 1.65f, 1.69f, -0.18f, 4, 16, 0, "Alnilam"},
    {26727, 85.190f, -1.943f, 3.99f, 1.74f, -0.21f, 5, 16, 1, "Alnitak"},
    {25930, 83.002f, -0.299f, 3.56f, 2.25f, -0.22f, 3, 16, 1, "Mintaka"},
    {25336, 81.283f, 6.350f, 13.42f, 1.64f, -0.22f, 2, 16, 0, "Bellatrix"},
    {91262, 279.235f, 38.784f, 128.93f, 0.03f, 0.00f, 0, 39, 0, "Vega"},
    {900001, 86.0f, 3.0f, 20.0f, 8.5f, 0.6f, 255, 16, 0, nullptr},
};
constexpr std::int32_t vega = 91262, host = 900001;

bool load_fixture() {
    std::FILE* file = std::tmpfile();
    if (!file) return false;
    for (const fixture_star& f : fixture) {
        hip_file_record r;
        r.hip = f.hip;
        r.ra_deg = f.ra_deg;
        r.dec_deg = f.dec_deg;
        r.parallax_mas = f.parallax_mas;
        r.parallax_error_mas = 0.1f * f.parallax_mas;
        r.v_magnitude = f.v_magnitude;
        r.b_minus_v = f.b_minus_v;
        r.bayer_letter = f.bayer;
        r.constellation = f.constellation;
        r.multiplicity = f.multiple;
        write_hip_record(file, r);
    }
    std::rewind(file);
    const bool ok = read_star_catalogue(file);
    std::fclose(file);
    star_names.clear();
    for (const fixture_star& f : fixture)
        if (f.name) star_names.push_back({f.hip, '*', f.name, f.name});
    link_star_names();
    return ok;
}

// World-to-eye rotation looking along `forward` with `up` as near the screen's up as it goes.
mat3d looking_along(const vec3d& forward, const vec3d& up) {
    const vec3d z = normalize_vec3d(scale_vec3d(forward, -1));
    const vec3d x = normalize_vec3d(
        vec3d{up.y * z.z - up.z * z.y, up.z * z.x - up.x * z.z, up.x * z.y - up.y * z.x});
    const vec3d y{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    return {{{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}}};
}

// The glyphs the labels of one drawing put into their batch.
int glyphs_drawn = 0;

class star_sky_render : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open()) GTEST_SKIP() << harness.error;
        harness.prepare();
        saved_stars = star_table;
        saved_names = star_names;
        saved_hosts = exoplanet_host_set;
        saved_bits = settings.star_display_bits.load();
        saved_marks = settings.star_mark_mode.load();
        saved_drawer = text_font.drawer;
        config = configuration();
        create_star_texture();
        build_star_sprite_lists();
        ASSERT_NE(star_texture(), 0u);
        ASSERT_TRUE(load_fixture());
        ASSERT_EQ(star_table.size(), std::size(fixture));
        exoplanet_host_set = {host};

        // Looking at the belt, celestial north up.
        const vec3d belt = star_position_by_hip(26311);
        const vec3d north = mat3d_mul_vec3d(celestial_frames().eq_to_ecl, {0, 0, 1});
        rotation = looking_along(belt, north);
        radius = config.far_z * 0.5;
        view = english_sky_view(harness.width, harness.height);
        // A lens of half the field, so that the belt's stars lie well apart.
        view.frustum.left *= 0.5f;
        view.frustum.right *= 0.5f;
        view.frustum.bottom *= 0.5f;
        view.frustum.top *= 0.5f;

        text_font.drawer = gl_text_drawer();
    }
    void TearDown() override {
        star_table = saved_stars;
        star_names = saved_names;
        exoplanet_host_set = saved_hosts;
        settings.star_display_bits = saved_bits;
        settings.star_mark_mode = saved_marks;
        forget_glyph_lists(text_font);
        text_font.drawer = saved_drawer;
        config = configuration();
        rebuild_star_labels(saved_bits, settings.constellation_display_bits.load(),
                            config.ui_language);
    }

    // The stars' part of the pass with the given display bits and mark mode.
    image_buffer draw_sky(int star_bits, int mark_mode) {
        settings.star_display_bits = star_bits;
        settings.star_mark_mode = mark_mode;
        rebuild_star_labels(star_bits, 0, 2);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        load_sky_view(view.frustum, rotation, radius);
        project_stars_on_sphere(view);
        const std::uint64_t glyphs_before = batched_glyph_count();
        draw_star_labels_on_sphere(view);
        glyphs_drawn = static_cast<int>(batched_glyph_count() - glyphs_before);
        if (star_bits & star_bit_stars) draw_stars_on_sphere(view);
        glFinish();
        return read_framebuffer(harness.width, harness.height);
    }

    // Where a star lands in the picture; false when off screen.
    bool star_pixel(const star_record& s, int& x, int& y) const {
        const vec3d e = scale_vec3d(mat3d_mul_vec3d(rotation, normalize_vec3d(s.position)), radius);
        return window_point(view.frustum, e, harness.width, harness.height, x, y);
    }

    render_harness harness;
    view_state view;
    mat3d rotation;
    double radius = 1;
    std::vector<star_record> saved_stars;
    std::vector<star_name_entry> saved_names;
    std::set<std::int32_t> saved_hosts;
    int saved_bits = 0, saved_marks = 0;
    text_drawer saved_drawer;
};

}  // namespace

TEST_F(star_sky_render, orion_lights_up_where_its_stars_lie_and_vega_stays_hidden) {
    const image_buffer dark = draw_sky(0, 0);
    const image_buffer sky = draw_sky(star_bit_stars, 0);
    for (const star_record& s : star_table) {
        SCOPED_TRACE(testing::Message() << "HIP " << s.hip << " state " << int(s.point_state)
                                        << " b " << s.brightness);
        if (s.hip == vega) {
            EXPECT_EQ(s.point_state, point_hidden);
            continue;
        }
        EXPECT_EQ(s.point_state, point_far);
        int x = 0, y = 0;
        ASSERT_TRUE(star_pixel(s, x, y));
        if (s.sprite_size > 1) {
            EXPECT_GT(peak_near(sky, x, y, 1), 100);
        } else {
            EXPECT_EQ(s.hip, host);  // V 8.5: too faint for a sprite
            EXPECT_LE(peak_near(sky, x, y, 2), 10);
        }
        EXPECT_LE(peak_near(dark, x, y, 2), 10);
    }
    EXPECT_EQ(compare_with_reference("star_sky_orion", sky), "");
}

TEST_F(star_sky_render, labels_follow_the_display_bits_and_skip_hidden_stars) {
    struct row {
        int bits;
        std::size_t characters;  // glyphs of the labels of the stars in view
    } rows[] = {
        {star_bit_stars, 0},
        {star_bit_stars | star_bit_names, 10 + 5 + 7 + 7 + 7 + 9},
        // Greek letter and "Ori"; the made-up star has only a constellation, no designation.
        {star_bit_stars | star_bit_bayer, 6 * 4},
        {star_bit_stars | star_bit_names | star_bit_bayer, 10 + 5 + 7 + 7 + 7 + 9 + 6 * 6},
    };
    const image_buffer plain = draw_sky(star_bit_stars, 0);
    const star_record& betelgeuse = star_record_by_hip(27989);
    int bx = 0, by = 0;
    ASSERT_TRUE(star_pixel(betelgeuse, bx, by));
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "bits " << r.bits);
        const image_buffer picture = draw_sky(r.bits, 0);
        // Vega's label would add its glyphs though nothing of it is seen.
        EXPECT_EQ(glyphs_drawn, static_cast<int>(r.characters));
        // Text up and to the right of Betelgeuse, clear of its sprite.
        const int lit = lit_pixels(picture, bx + 3, by + 1, bx + 60, by + 12, 60);
        const int before = lit_pixels(plain, bx + 3, by + 1, bx + 60, by + 12, 60);
        if (r.characters == 0) {
            EXPECT_EQ(lit, before);
        } else {
            EXPECT_GT(lit, before + 10);
        }
    }
}

TEST_F(star_sky_render, marks_square_multiple_stars_or_planet_hosts) {
    // Each visible star in turn is made the only multiple star, then the only planet host: its
    // square must appear around it, of its size, in the mode's colour, and nothing else.
    const image_buffer none = draw_sky(star_bit_stars, star_marks_none);
    std::vector<std::uint8_t> multiple;
    for (const star_record& s : star_table) multiple.push_back(s.multiple);
    const double pixels_per_unit =
        view.frustum.near * harness.height / (radius * (view.frustum.top - view.frustum.bottom));
    int checked = 0;
    for (std::size_t k = 0; k < star_table.size(); ++k) {
        int x = 0, y = 0;
        if (star_table[k].point_state == point_hidden || !star_pixel(star_table[k], x, y)) continue;
        for (const int mode : {star_marks_multiple, star_marks_planet_hosts}) {
            for (std::size_t i = 0; i < star_table.size(); ++i)
                star_table[i].multiple = mode == star_marks_multiple && i == k ? 1 : 0;
            exoplanet_host_set.clear();
            if (mode == star_marks_planet_hosts) exoplanet_host_set.insert(star_table[k].hip);
            const image_buffer im = draw_sky(star_bit_stars, mode);
            const star_record& s = star_table[k];
            SCOPED_TRACE(testing::Message() << "HIP " << s.hip << " mode " << mode);
            const bool green = mode == star_marks_multiple;
            int n = 0, x0 = im.width, x1 = -1, y0 = im.height, y1 = -1;
            for (int j = 0; j < im.height; ++j)
                for (int i = 0; i < im.width; ++i) {
                    const rgb_pixel a = pixel_at(im, i, j), b = pixel_at(none, i, j);
                    const bool turned = green ? a.g > b.g + 60 && a.r <= b.r + 20
                                              : a.r > b.r + 60 && a.g > b.g + 50;
                    if (!turned) continue;
                    ++n;
                    x0 = std::min(x0, i), x1 = std::max(x1, i);
                    y0 = std::min(y0, j), y1 = std::max(y1, j);
                }
            ASSERT_GT(n, 0);
            const double size = green ? s.sprite_size : std::max(1.0f, s.sprite_size);
            const double half = star_mark_half_side(size, radius) * pixels_per_unit;
            EXPECT_NEAR((x0 + x1) / 2.0, x, 1.5);
            EXPECT_NEAR((y0 + y1) / 2.0, y, 1.5);
            EXPECT_NEAR((x1 - x0) / 2.0, half, 1.5);
            EXPECT_NEAR((y1 - y0) / 2.0, half, 1.5);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2 * static_cast<int>(std::size(fixture) - 1));
    for (std::size_t i = 0; i < star_table.size(); ++i) star_table[i].multiple = multiple[i];
}
