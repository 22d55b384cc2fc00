/*
 * Draws labels, orbit lines and the scale grid with fixed-function OpenGL, on the current context
 * and matrix. What appears and how opaque it is comes from plan_label, orbit_alpha and
 * scale_grid_squares; the code here turns those answers into matrices, colours and vertices. Orbit
 * lines and the grid subtract the camera position themselves, so the current matrix must not
 * contain that translation. The label and line drawers leave blending on and lighting and
 * texturing off, while the grid restores those switches.
 */
#include <GL/gl.h>

#include <string>

#include "core/configuration.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "solar_system/annotations.h"
#include "solar_system/labels.h"
#include "solar_system/orbit_lines.h"

namespace {

// An unknown row falls back to row 0, which keeps the index inside config.colors.
void set_colour_row(int row, float alpha) {
    if (row < 0 || row >= color_row_count) row = 0;
    const rgb_color& c = config.colors[row];
    glColor4f(c.red, c.green, c.blue, alpha);
}

}  // namespace

void draw_label(const view_state& view, int row, const vec3d& position, float depth_bias,
                float size_factor) {
    const label_plan plan = plan_label(view, row, size_factor);
    // Leaving before glPushMatrix keeps the matrix stack balanced.
    if (!plan.drawn) return;
    glPushMatrix();
    glTranslated(position.x, position.y, position.z);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    place_label(plan.offset, 45, plan.text_scale, static_cast<float>(view.camera_scale), false);
    // Must follow place_label, since the shift runs along the z axis of the frame that call sets
    // up.
    glTranslated(0, 0, depth_bias);
    if (plan.sun_system) {
        draw_sun_system_label(view, plan.opacity);
    } else {
        set_colour_row(plan.colour, plan.opacity);
        draw_text(text_font, *plan.text, 0);
    }
    glPopMatrix();
}

void draw_sun_system_label(const view_state& view, float alpha) {
    sun_system_label_part parts[2];
    const int n = sun_system_label_parts(view.view_distance, alpha, parts);
    for (int i = 0; i < n; ++i) {
        // Each part has its own z shift and opacity, and the push and pop keep one part's shift
        // from reaching the next.
        glPushMatrix();
        glTranslated(0, 0, parts[i].z_shift);
        set_colour_row(color_name_special_object, parts[i].alpha);
        draw_text(text_font, sun_system_text(parts[i].sun, view.language), 0);
        glPopMatrix();
    }
}

void draw_orbit_lines(const view_state& state) {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const orbit_line& line : orbit_line_list)
        if (orbit_visible(line.ref)) draw_orbit_line(line, state);
    glLineWidth(1);
}

void draw_orbit_line(const orbit_line& line, const view_state& state) {
    if (line.points.empty()) return;
    const float a = orbit_alpha(line.ref, state);
    // Lines fainter than 0.05 are dropped, and so is a NaN opacity.
    if (!(a >= 0.05f)) return;
    set_colour_row(line.colour, a);
    glLineWidth(line_width_for(line.width, state.pixel_angle));
    // Relative to the camera in double precision: far out the positions dwarf the differences.
    const vec3d& eye = state.effective_camera.position;
    glBegin(GL_LINE_STRIP);
    for (const vec3d& p : line.points) glVertex3d(p.x - eye.x, p.y - eye.y, p.z - eye.z);
    const vec3d& first = line.points.front();
    // Repeats the first point to close the strip, so 200 points give 200 segments. The empty test
    // above makes front() valid.
    glVertex3d(first.x - eye.x, first.y - eye.y, first.z - eye.z);
    glEnd();
}

void draw_scale_grid(const view_state& state) {
    const vec3d& anchor = state.view_anchor;
    const vec3d& eye = state.effective_camera.position;
    const vec3d d{anchor.x - eye.x, anchor.y - eye.y, anchor.z - eye.z};
    scale_square squares[scale_grid_square_count];
    const int n = scale_grid_squares(length_vec3d(d), squares);
    if (n == 0) return;
    // Saves the switches, line width and colour. The blend function is outside these groups and
    // stays set.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glLineWidth(line_width_for(config.scale_width, state.pixel_angle));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();
    glTranslated(d.x, d.y, d.z);
    face_viewer();
    // Comes after the translation, so d stays unscaled while the squares and captions, given in
    // parsecs, are multiplied.
    glScaled(state.camera_scale, state.camera_scale, state.camera_scale);
    const bool captions = body_display_flag_set(0, body_flag_name);
    const float text_scale = state.text_size * config.scale_text_size;
    for (int k = 0; k < n; ++k) {
        const scale_square& q = squares[k];
        const double h = q.side / 2;
        set_colour_row(color_scale_square, q.alpha);
        glBegin(GL_LINE_LOOP);
        glVertex3d(-h, -h, 0);
        glVertex3d(h, -h, 0);
        glVertex3d(h, h, 0);
        glVertex3d(-h, h, 0);
        glEnd();
        if (!captions) continue;
        // The caption starts at the corner (h, h), and its matrix is popped so the next square is
        // again centred on the anchor.
        glPushMatrix();
        glTranslated(h, h, 0);
        place_label(0, 45, text_scale, static_cast<float>(state.camera_scale), false);
        set_colour_row(color_scale_square_text, q.alpha);
        draw_text(text_font, "10", 0);
        // Draws the exponent at half size. The rise of 0.6 is in halved units, so 0.3 of the full
        // size. The steps are then undone in reverse order before the "m". Nothing here shifts
        // sideways, so the spacing rests on draw_text moving the origin along.
        glScaled(0.5, 0.5, 0.5);
        glTranslated(0, 0.6, 0);
        draw_text(text_font, std::to_string(q.exponent), 0);
        glTranslated(0, -0.6, 0);
        glScaled(2, 2, 2);
        draw_text(text_font, "m", 0);
        glPopMatrix();
    }
    glPopMatrix();
    glPopAttrib();
}
