/*
 * Projects eye-space points to pixels and measures the light around them, so a test can feed the
 * result of window_point to peak_near or lit_pixels. Both measures skip positions outside the
 * image, so their areas may overhang its edges. The glyph cleanup needs the context that made the
 * lists to be current.
 */
#include "star_render_support.h"

#include <GL/gl.h>

#include <algorithm>

#include "core/configuration.h"
#include "core/view_camera.h"
#include "deep_sky/star_catalogue.h"
#include "foundation/outline_font.h"
#include "render_harness.h"

bool window_point(const view_frustum& f, const vec3d& eye, int width, int height, int& x, int& y) {
    // At or behind the eye plane x and y stay unwritten, whereas a point merely outside the window
    // still sets them.
    if (eye.z >= 0) return false;
    const double depth = -eye.z;
    // Maps left..right on the near plane to -1..1; in a symmetric frustum an on-axis point gives
    // 0, hence x = 400 for width 800.
    const double nx = (2 * f.near * eye.x / depth - (f.right + f.left)) / (f.right - f.left);
    const double ny = (2 * f.near * eye.y / depth - (f.top + f.bottom)) / (f.top - f.bottom);
    x = static_cast<int>((nx + 1) * 0.5 * width);
    y = static_cast<int>((ny + 1) * 0.5 * height);
    return x >= 0 && y >= 0 && x < width && y < height;
}

int peak_near(const image_buffer& image, int x, int y, int radius) {
    int best = 0;
    for (int j = y - radius; j <= y + radius; ++j)
        for (int i = x - radius; i <= x + radius; ++i) {
            if (i < 0 || j < 0 || i >= image.width || j >= image.height) continue;
            const rgb_pixel p = pixel_at(image, i, j);
            best = std::max({best, p.r, p.g, p.b});
        }
    return best;
}

int lit_pixels(const image_buffer& image, int x0, int y0, int x1, int y1, int threshold) {
    int n = 0;
    for (int j = y0; j <= y1; ++j)
        for (int i = x0; i <= x1; ++i) {
            if (i < 0 || j < 0 || i >= image.width || j >= image.height) continue;
            const rgb_pixel p = pixel_at(image, i, j);
            if (std::max({p.r, p.g, p.b}) > threshold) ++n;
        }
    return n;
}

void forget_glyph_lists(outline_font& font) {
    for (glyph_cache* cache : {&font.single_byte, &font.double_byte}) {
        // Zero is never a valid OpenGL list name, so such a glyph has nothing to delete.
        for (const auto& [code, g] : cache->glyphs)
            if (g.display_list != 0) glDeleteLists(g.display_list, 1);
        cache->glyphs.clear();
    }
    reset_glyph_atlas(label_atlas());
}

view_state english_sky_view(int width, int height) {
    view_state v;
    v.width = width;
    v.height = height;
    set_far_frustum(v);
    v.pixel_angle = pixel_angle(width, height);
    v.text_size = 1.2f * config.text_size;
    v.language = language_english;
    return v;
}
