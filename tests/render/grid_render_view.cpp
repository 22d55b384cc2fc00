/*
 * Cuts the space view down to the sky layers for a test and restores the global state afterwards.
 * begin() saves settings, glyph sources, textures and the grid list, then installs a frame hook
 * and its own replacements; the test aims the camera and renders; end() swaps the saved state
 * back. Both calls need the same GL context current, since lists made in one are deleted in the
 * other. The free functions turn angles into scene directions and sample the picture.
 */
#include "grid_render_view.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/display_settings.h"
#include "app/frame_composition.h"
#include "app/gl_scene.h"
#include "core/view_camera.h"
#include "deep_sky/celestial_grids.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "render_scene.h"

namespace {

constexpr double deg = 3.14159265358979323846 / 180.0;

// Returning false lets the named drawer run, true replaces it. Names are compared by content, so a
// renamed drawer would drop out of the picture.
bool only_sky_layers(const char* drawer, const view_state*) {
    for (const char* kept :
         {"draw_milky_way_background", "draw_equatorial_grid", "draw_galactic_grid", "clear_depth"})
        if (std::strcmp(drawer, kept) == 0) return false;
    return true;  // stands in for every other drawer by drawing nothing
}

bool box_metrics(glyph_cache&, char32_t, glyph_metrics& out) {
    out.advance = 0.6f;
    out.black_box_width = 0.5f;
    out.black_box_height = 0.7f;
    return true;
}

// The translation is recorded in the list and moves the origin on, so the next character's box
// starts 0.6 to the right. It has to equal the advance in box_metrics, or measured and drawn
// widths would differ.
bool box_list(glyph_cache&, char32_t, std::uint32_t list) {
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(0.5f, 0);
    glVertex2f(0.5f, 0.7f);
    glVertex2f(0, 0.7f);
    glEnd();
    glTranslatef(0.6f, 0, 0);
    glEndList();
    return true;
}

const glyph_source box_glyphs{box_metrics, box_list};

// The cache is emptied along with the switch, because entries made by the former source would
// otherwise still be in it.
void use_glyphs(glyph_cache& cache, const glyph_source* source) {
    cache.glyphs.clear();
    cache.missing.clear();
    cache.source = source;
}

}  // namespace

void sky_layer_view::begin() {
    const display_settings& s = settings;
    // Filled by position, so the order must follow the members of saved_settings. It has to come
    // before set_test_view, which changes these settings.
    saved = {s.stereo_mode.load(),           s.interaction_mode.load(),
             s.star_display_bits.load(),     s.constellation_display_bits.load(),
             s.galaxy_display_bits.load(),   s.scale_line_bits.load(),
             s.milky_way_mode.load(),        s.global_fade.load(),
             s.right_eye_only.load(),        s.ecliptic_shown.load(),
             s.equatorial_grid_shown.load(), s.galactic_grid_shown.load()};
    set_test_view();
    settings.star_display_bits = 0;
    settings.milky_way_mode = 0;
    settings.equatorial_grid_shown = false;
    settings.galactic_grid_shown = false;
    frame_hook = only_sky_layers;
    single_byte_source = text_font.single_byte.source;
    double_byte_source = text_font.double_byte.source;
    use_glyphs(text_font.single_byte, &box_glyphs);
    use_glyphs(text_font.double_byte, &box_glyphs);
    textures = std::move(main_textures);
    main_textures = texture_manager();
    // The grid sphere's list, as the GL set-up compiles it.
    saved_grid_list = grid_sphere_list;
    grid_sphere_list = glGenLists(1);
    glNewList(grid_sphere_list, GL_COMPILE);
    build_grid_sphere_list();
    glEndList();
    begun = true;
}

void sky_layer_view::end() {
    // Makes end() harmless after a skipped SetUp, where TearDown still runs but begin() never did.
    if (!begun) return;
    begun = false;
    release_milky_way_texture();
    glDeleteLists(grid_sphere_list, 1);
    grid_sphere_list = saved_grid_list;
    main_textures.delete_all();
    main_textures = std::move(textures);
    frame_hook = nullptr;
    display_settings& s = settings;
    s.stereo_mode = saved.stereo_mode;
    s.interaction_mode = saved.interaction_mode;
    s.star_display_bits = saved.star_bits;
    s.constellation_display_bits = saved.constellation_bits;
    s.galaxy_display_bits = saved.galaxy_bits;
    s.scale_line_bits = saved.scale_line_bits;
    s.milky_way_mode = saved.milky_way_mode;
    s.global_fade = saved.global_fade;
    s.right_eye_only = saved.right_eye_only;
    s.ecliptic_shown = saved.ecliptic;
    s.equatorial_grid_shown = saved.equatorial;
    s.galactic_grid_shown = saved.galactic;
    // The glyph lists belong to this test's context.
    use_glyphs(text_font.single_byte, single_byte_source);
    use_glyphs(text_font.double_byte, double_byte_source);
}

void aim_camera(const vec3d& forward, const vec3d& up) {
    const vec3d f = normalize_vec3d(forward);
    // Takes away the part of up that lies along f: forward (1, 0, 0) with up (1, 0, 1) leaves (0,
    // 0, 1). An up parallel to forward would leave nothing to normalize.
    const vec3d u = normalize_vec3d(subtract_vec3d(up, scale_vec3d(f, dot_vec3d(up, f))));
    set_camera_orientation(quatd_from_basis(u, f));
}

vec3d unit_direction(double longitude_deg, double latitude_deg) {
    return {std::cos(latitude_deg * deg) * std::cos(longitude_deg * deg),
            std::cos(latitude_deg * deg) * std::sin(longitude_deg * deg),
            std::sin(latitude_deg * deg)};
}

vec3d ecliptic_direction(double ra_deg, double dec_deg, double obliquity_deg) {
    const double a = ra_deg * deg, d = dec_deg * deg, e = obliquity_deg * deg;
    // atan2 keeps the quadrant that a plain arctangent would lose. RA 90, Dec 0 with obliquity
    // 23.4 gives longitude 90 and, below, latitude -23.4.
    const double lon =
        std::atan2(std::sin(a) * std::cos(e) + std::tan(d) * std::sin(e), std::cos(a));
    const double lat =
        std::asin(std::sin(d) * std::cos(e) - std::cos(d) * std::sin(e) * std::sin(a));
    return unit_direction(lon / deg, lat / deg);
}

rgb_pixel brightest_near(const image_buffer& image, int x, int y, int radius) {
    rgb_pixel best;
    for (int j = y - radius; j <= y + radius; ++j)
        for (int i = x - radius; i <= x + radius; ++i) {
            // The channels are maximised separately, so the result may be a colour that no single
            // pixel has. Radius 2 covers 5 x 5 pixels.
            const rgb_pixel p = pixel_at(image, i, j);
            best.r = std::max(best.r, p.r);
            best.g = std::max(best.g, p.g);
            best.b = std::max(best.b, p.b);
        }
    return best;
}
