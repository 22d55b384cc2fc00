// The whole Hipparcos table on the sky sphere, when $CELVAN_DATA_DIR names the default data
// set: the sky frame's stars read through the sky tiles must draw the very picture the
// star-by-star pass over the whole table draws (sprites, labels and marks), in every part of
// the sky.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_projection.h"
#include "deep_sky/star_sprites.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "render_harness.h"
#include "star_render_support.h"

namespace {

// Loads the full star table from disk, then draws each view of the sky twice, projecting the stars
// once by a scan of the whole table and once through the tiles, and counts the pixel values that
// differ. looking_along turns a viewing direction into the rotation that draw_sky loads; the two
// passes differ in the projection call alone, so a mismatch points there. The fixture overwrites
// global star tables, settings and the font's drawer, which TearDown puts back. Without a data
// set, or if the harness cannot open, the test is skipped.
mat3d looking_along(const vec3d& forward, const vec3d& up) {
    const vec3d z = normalize_vec3d(scale_vec3d(forward, -1));
    // The right axis is up x z. up need not be perpendicular to forward, but it must not be
    // parallel to it: the cross product would be zero and have no direction to normalize.
    const vec3d x = normalize_vec3d(
        vec3d{up.y * z.z - up.z * z.y, up.z * z.x - up.x * z.z, up.x * z.y - up.y * z.x});
    const vec3d y{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    // The camera's axes form the rows, so the matrix takes sky directions into eye space and
    // forward lands on -z.
    return {{{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}}};
}

class star_tiles_render : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* dir = std::getenv("CELVAN_DATA_DIR");
        if (!dir || !*dir) GTEST_SKIP() << "CELVAN_DATA_DIR is not set";
        const std::string hip = std::string(dir) + "/hip.dat";
        if (!std::filesystem::exists(hip)) GTEST_SKIP() << "no default data set in " << dir;
        if (!harness.open(640, 360)) GTEST_SKIP() << harness.error;
        harness.prepare();
        saved_stars = star_table;
        saved_names = star_names;
        saved_bits = settings.star_display_bits.load();
        saved_marks = settings.star_mark_mode.load();
        saved_drawer = text_font.drawer;
        config = configuration();
        // The texture and the display lists belong to a GL context, so they can be made only after
        // harness.open has succeeded.
        create_star_texture();
        build_star_sprite_lists();
        std::FILE* f = std::fopen(hip.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(read_star_catalogue(f));
        std::fclose(f);
        // The Hipparcos catalogue has about 118,000 entries; this floor stops the test from
        // passing on a short sample table.
        ASSERT_GE(star_table.size(), 100000u);
        if (read_star_names(std::string(dir) + "/star_names_HIP.dat")) link_star_names();
        text_font.drawer = gl_text_drawer();
        view = english_sky_view(harness.width, harness.height);
        // Half the far distance keeps the sphere inside the far plane in every direction, since no
        // point on it is deeper than its radius.
        radius = config.far_z * 0.5;
    }
    void TearDown() override {
        if (saved_stars.empty() && star_table.empty()) return;
        star_table = saved_stars;
        star_names = saved_names;
        settings.star_display_bits = saved_bits;
        settings.star_mark_mode = saved_marks;
        forget_glyph_lists(text_font);
        text_font.drawer = saved_drawer;
        config = configuration();
        // Comes last because it takes the saved star bits and the language of the config reset
        // just above.
        rebuild_star_labels(saved_bits, settings.constellation_display_bits.load(),
                            config.ui_language);
    }

    image_buffer draw_sky(const mat3d& rotation, float lens, bool through_tiles) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view_state v = view;
        // Scaling all four edges at an unchanged near distance scales the tangent of the half
        // angle: with lens 2.5, a half angle of 30 degrees becomes about 55. v is a copy, so the
        // factor does not pile up from one call to the next.
        v.frustum.left *= lens;
        v.frustum.right *= lens;
        v.frustum.bottom *= lens;
        v.frustum.top *= lens;
        load_sky_view(v.frustum, rotation, radius);
        // The table pass takes its eye frame from the modelview matrix, so this must be read after
        // load_sky_view has set it.
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        if (through_tiles)
            project_stars_on_sphere(v);
        else
            project_star_table_on_sphere(sphere_projection_params(v, modelview_eye_frame(m)));
        draw_star_labels_on_sphere(v);
        draw_stars_on_sphere(v);
        glFinish();
        return read_framebuffer(harness.width, harness.height);
    }

    render_harness harness;
    view_state view;
    double radius = 1;
    std::vector<star_record> saved_stars;
    std::vector<star_name_entry> saved_names;
    int saved_bits = 0, saved_marks = 0;
    text_drawer saved_drawer;
};

TEST_F(star_tiles_render, the_tiles_draw_the_picture_of_the_whole_table) {
    const mat3d& e = celestial_frames().eq_to_ecl;
    const vec3d north = mat3d_mul_vec3d(e, {0, 0, 1});
    const double degree = 3.14159265358979323846 / 180.0;
    const auto equatorial = [&e, degree](double ra, double dec) {
        return mat3d_mul_vec3d(e, {std::cos(dec * degree) * std::cos(ra * degree),
                                   std::cos(dec * degree) * std::sin(ra * degree),
                                   std::sin(dec * degree)});
    };
    // The rows aim at places where a split of the sphere is most easily wrong: a pole, the wrap of
    // right ascension from 360 to 0 degrees, and a narrow and a wide field. The polar row takes
    // its up from the equator, as north would be parallel to forward.
    struct row {
        const char* name;
        vec3d forward, up;
        float lens;  // 1: the far frustum's field
        int bits, marks;
    } rows[] = {
        {"Orion, names and Bayer letters", equatorial(84, -1), north, 1.0f,
         star_bit_stars | star_bit_names | star_bit_bayer, star_marks_none},
        {"celestial north pole, multiple stars marked", north, equatorial(0, 0), 1.0f,
         star_bit_stars | star_bit_names, star_marks_multiple},
        {"across RA 0 h, narrow", equatorial(0.5, 20), north, 0.3f, star_bit_stars,
         star_marks_none},
        {"ecliptic south pole, wide, HIP numbers", {0, 0, -1}, {1, 0, 0}, 2.5f,
         star_bit_stars | star_bit_hip, star_marks_planet_hosts},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        settings.star_display_bits = r.bits;
        settings.star_mark_mode = r.marks;
        rebuild_star_labels(r.bits, 0, 2);
        const mat3d rotation = looking_along(r.forward, r.up);
        const image_buffer whole = draw_sky(rotation, r.lens, false);
        const image_buffer tiles = draw_sky(rotation, r.lens, true);
        EXPECT_NE(sphere_visible_stars(), nullptr);
        ASSERT_EQ(whole.pixels.size(), tiles.pixels.size());
        // Two black pictures would also be equal, so the reference must show more than 100 lit
        // pixels.
        EXPECT_GT(lit_pixels(whole, 0, 0, whole.width - 1, whole.height - 1, 60), 100);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < whole.pixels.size(); ++i)
            differing += whole.pixels[i] != tiles.pixels[i];
        EXPECT_EQ(differing, 0u);
        // Drawn again with nothing changed, from what the frame kept.
        const image_buffer again = draw_sky(rotation, r.lens, true);
        EXPECT_TRUE(again.pixels == tiles.pixels);
    }
}

}  // namespace
