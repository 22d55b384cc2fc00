/*
 * Draws the constellation layers with fixed-function OpenGL: stick figures, boundaries,
 * illustrations and names. The GL-free half of the work comes from constellation_view.h, which
 * supplies alpha, sphere radius, line width and the test for skipping figures out of view. The
 * drawing functions start from the modelview matrix that is current at the call, so the caller
 * must have set the camera first. The stick figures choose an alpha per constellation, while the
 * other layers take a single look for the whole layer and return early when it is not drawn.
 */
#include "deep_sky/constellation_view.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "core/configuration.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "deep_sky/constellations.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/stick_figure_batch.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "foundation/text_batch.h"

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

// Equatorial degrees to a scene-frame direction of length r.
vec3d sky_point(double ra_deg, double dec_deg, double r) {
    // At right ascension 90 and declination 0 this gives the equatorial vector (0, 1, 0), which is
    // then turned into the scene's ecliptic frame and stretched to r.
    const double a = ra_deg * degree, d = dec_deg * degree;
    const vec3d eq{std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
    return scale_vec3d(mat3d_mul_vec3d(celestial_frames().eq_to_ecl, eq), r);
}

// Plain coloured lines or text over the sky: no texture, no lighting, the standard blend.
struct layer_gl_state {
    // The pushed groups cover the enables, colour, line width and blend function changed while the
    // object lives, and the destructor restores them. The matrix mode belongs to none of these
    // groups, so GL_MODELVIEW stays selected afterwards.
    explicit layer_gl_state(bool depth_test) {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT |
                     GL_COLOR_BUFFER_BIT);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (!depth_test) glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_MODELVIEW);
    }
    ~layer_gl_state() { glPopAttrib(); }
    // A copy would pop the attribute stack a second time for one push.
    layer_gl_state(const layer_gl_state&) = delete;
    layer_gl_state& operator=(const layer_gl_state&) = delete;
};

void set_colour(color_row row, float alpha) {
    const rgb_color& c = config.colors[row];
    glColor4f(c.red, c.green, c.blue, alpha);
}

constellation_layer_look layer_look(const view_state& v, double surface_radius) {
    return faded_layer_look(view_mode == space_view, length_vec3d(v.view_anchor), v.view_distance,
                            sky_sphere_radius(), surface_radius);
}

vec3d modelview_translation() {
    double m[16];
    // OpenGL returns the matrix column by column, so elements 12 to 14 are the translation.
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    return {m[12], m[13], m[14]};
}

}  // namespace

void draw_constellation_lines(const view_state& v) {
    const bool in_space = view_mode == space_view;
    const double radius = in_space ? sky_sphere_radius() : stick_figure_sphere;
    // In space b can fall to zero or below, yet the function carries on, because the always-shown
    // figures ignore b and keep full alpha.
    const double b = in_space ? constellation_fade(v.view_distance) : 1.0;
    static stick_figure_batch batch;
    update_stick_figure_batch(batch, constellation_list, v.effective_camera.position, radius,
                              in_space);
    const layer_gl_state gl(true);
    glLineWidth(constellation_line_width(v.pixel_angle));
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Set after the update, since the pointer refers directly to the batch's own array of packed
    // floats, which must not be resized before the drawing is done.
    glVertexPointer(3, GL_FLOAT, 0, batch.xyz.data());
    // One call for each run of constellations drawn in the same alpha (on the surface, all).
    std::size_t run_begin = 0, run_end = 0;
    float run_alpha = 0;
    const auto draw_run = [&] {
        if (run_end <= run_begin) return;
        set_colour(color_constellation_line, run_alpha);
        glMultiDrawArrays(GL_LINE_STRIP, batch.first.data() + run_begin,
                          batch.count.data() + run_begin,
                          static_cast<GLsizei>(run_end - run_begin));
    };
    // strips_end holds running totals, so a constellation's strips start where the previous one's
    // end. With ends 3, 5, 9 and alphas 0.5, 1, 0.5 the loop draws strips 0-2, 3-4 and 5-8 in
    // three calls. A hidden constellation closes the current run and leaves an empty one, which
    // draw_run ignores.
    for (std::size_t c = 0; c < constellation_list.size(); ++c) {
        const std::size_t begin = c == 0 ? 0 : batch.strips_end[c - 1], end = batch.strips_end[c];
        const float alpha = stick_figure_alpha(constellation_list[c].abbreviation, b);
        if (!(alpha > 0) || alpha != run_alpha || begin != run_end) {
            draw_run();
            run_begin = run_end = begin;
            run_alpha = alpha;
            if (!(alpha > 0)) continue;
        }
        run_end = end;
    }
    // The loop draws a run only when the next one starts, so the last is still pending here.
    draw_run();
    glPopClientAttrib();
    glLineWidth(1);
}

void draw_constellation_boundaries(const view_state& v) {
    const constellation_layer_look look = layer_look(v, boundary_sphere);
    if (!look.drawn) return;
    const layer_gl_state gl(true);
    set_colour(color_constellation_boundary, look.alpha);
    glLineWidth(constellation_line_width(v.pixel_angle));
    for (const constellation_record& c : constellation_list) {
        // A line loop joins the last point to the first, so the outline closes without a repeated
        // point.
        glBegin(GL_LINE_LOOP);
        for (const constellation_boundary_point& q : c.boundary) {
            const vec3d p = sky_point(q.ra_deg, q.dec_deg, look.radius);
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
    }
    glLineWidth(1);
}

void draw_constellation_figures(const view_state& v) {
    if (constellation_figure_list.empty()) return;
    const constellation_layer_look look = layer_look(v, illustration_sphere);
    if (!look.drawn) return;
    static_assert(sizeof(vec3f) == 3 * sizeof(float), "polylines are sent as packed floats");
    // Most figures lie outside the view: the eye and its view cone in the figures' frame (the
    // modelview is a rotation times a scale, and a translation).
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // The squared length of the first column is the square of the uniform scale s; the eye formula
    // below divides by it to undo the scale.
    const double scale2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    vec3d eye{}, forward{0, 0, 1};
    if (scale2 > 0) {
        // eye = -A^T t / s^2 for A = s R; forward = -(third row of A).
        eye = {-(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]) / scale2,
               -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]) / scale2,
               -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14]) / scale2};
        // The figures' points are unit vectors, so the eye is measured in sphere radii as well.
        eye = scale_vec3d(eye, 1.0 / look.radius);
        // This vector has length s rather than 1; sky_cap_in_view divides by its length.
        forward = {-m[2], -m[6], -m[10]};
    }
    const view_frustum& f = v.frustum;
    // The cone must reach the frustum's farthest corner, so the larger extent is taken on each
    // axis, which also covers an off-centre frustum. Extents of 0.1 both ways at near 0.1 give
    // atan(1.414), about 55 degrees. Without a positive near distance, 3.2 exceeds pi and no
    // figure is skipped.
    const double half_angle =
        f.near > 0 ? std::atan(std::hypot(std::max(std::fabs(f.left), std::fabs(f.right)),
                                          std::max(std::fabs(f.bottom), std::fabs(f.top))) /
                               f.near)
                   : 3.2;
    const layer_gl_state gl(false);
    glLineWidth(constellation_line_width(v.pixel_angle));
    glColor4f(0.1f, 0.4f, 0.6f, look.alpha);
    glPushMatrix();
    // Applied after the matrix was read above, so the eye calculation must divide by the radius
    // itself.
    glScaled(look.radius, look.radius, look.radius);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (const constellation_figure& figure : constellation_figure_list) {
        if (!sky_cap_in_view(figure.centre, figure.cos_radius, eye, forward, half_angle)) continue;
        for (const std::vector<vec3f>& line : figure.polylines) {
            // A strip needs two points; reading a figure can leave shorter ones, as it drops
            // points that have no direction.
            if (line.size() < 2) continue;
            glVertexPointer(3, GL_FLOAT, 0, line.data());
            glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(line.size()));
        }
    }
    glPopClientAttrib();
    glPopMatrix();
    glLineWidth(1);
}

void draw_constellation_names(const view_state& v) {
    const constellation_layer_look look = layer_look(v, name_sphere);
    if (!look.drawn) return;
    const layer_gl_state gl(false);
    set_colour(color_constellation_name, look.alpha);
    const vec3d t = modelview_translation();
    const bool english = v.language == language_english;
    const double size = v.text_size * config.constellation_name_size * config.screen_w / 180.0;
    const mat3d& e = celestial_frames().eq_to_ecl;
    const label_view view = read_label_view();
    mat4d modelview;
    std::copy(view.modelview, view.modelview + 16, modelview.m);
    static text_batch batch;
    clear_text_batch(batch);
    // Reads back the colour set above, so the batch carries the layer's alpha too.
    glGetFloatv(GL_CURRENT_COLOR, batch.colour.data());
    {
        const batched_text into(batch);
        for (const constellation_record& c : constellation_list) {
            const vec3f& l = c.label_direction;
            const vec3d p = scale_vec3d(mat3d_mul_vec3d(e, {l.x, l.y, l.z}), look.radius);
            // Centred on the bare name; in Japanese the drawn text adds 座 after it.
            const std::string& name = english ? c.name_en : c.name_ja;
            const std::string& text = english ? c.name_en : c.name_ja_label;
            float width = 0, height = 0, drawn_width = 0, drawn_height = 0;
            measure_text(text_font, name, width, height);
            measure_text(text_font, text, drawn_width, drawn_height);
            // The margin, half the bare name plus the whole drawn text plus 2 units, is
            // deliberately generous, so a label partly inside the view is not dropped.
            if (!label_may_show(view, p, size * (width / 2 + drawn_width + 2))) continue;
            float distance = 0;
            batch.frame = facing_text_frame(modelview, p, t, distance);
            batch.stack.clear();
            // Scaling with distance keeps the label's size on screen steady. The shift comes after
            // the scale, so it is in text units and centres the bare name on the point.
            scale_text_frame(batch.frame, distance / config.screen_z * size);
            translate_text_frame(batch.frame, -width / 2.0, -height / 2.0);
            draw_text_default(text);
        }
    }
    glPushMatrix();
    // The modelview already went into each label's frame; leaving it loaded would apply it twice.
    glLoadIdentity();
    draw_text_batch(batch);
    glPopMatrix();
}
