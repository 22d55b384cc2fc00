// Drawing the spacecraft: the trajectory flown so far as a line, and the model turned away
// from the Earth with its name.
#include <GL/gl.h>

#include "core/display_settings.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/model_3ds.h"
#include "foundation/outline_font.h"
#include "solar_system/body_drawing.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/planets.h"
#include "solar_system/spacecraft.h"

namespace {

struct colour3 {
    float r, g, b;
};

// Draws one craft's path up to jd as a line strip, with c subtracted from each vertex; the caller
// passes the eye position as c.
void draw_trajectory(int k, const vec3d& c, const view_state& state, double jd,
                     const colour3& colour, float alpha) {
    const trajectory& samples = spacecraft_trajectory(k);
    // Before the first date the strip would hold just the clamped first position, so nothing is
    // drawn.
    if (!trajectory_display(k) || samples.empty() || trajectory_start(samples) > jd) return;
    // The colour buffer group holds the blend function and the enable group the switches, so both
    // are needed to undo the blending set below.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(colour.r, colour.g, colour.b, alpha);
    glLineWidth(line_width_for(1.5f, state.pixel_angle));
    glBegin(GL_LINE_STRIP);
    for (const trajectory_sample& s : samples) {
        // Stopping at the first later sample relies on ascending dates.
        if (s.jd > jd) break;
        glVertex3d(s.x - c.x, s.y - c.y, s.z - c.z);
    }
    // The strip ends at the interpolated position, so the line reaches the craft between two
    // samples. With dates 10, 20, 30 and jd 25 the vertices are those of 10, 20 and 25. After the
    // last date this repeats the final sample.
    const vec3d p = trajectory_position(samples, jd);
    glVertex3d(p.x - c.x, p.y - c.y, p.z - c.z);
    glEnd();
    glPopAttrib();
}

void draw_spacecraft_model(const view_state& state, int k) {
    const double jd = state.julian_date;
    const trajectory& samples = spacecraft_trajectory(k);
    const vec3d p = trajectory_position(samples, jd);
    light_from_sun(p);
    const mat3d turn = spacecraft_orientation(p, planet_position(2));
    const vec3d& eye = state.effective_camera.position;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    // The offset is already relative to the eye, so the matrix in force on entry must not move by
    // the eye position again.
    glTranslated(p.x - eye.x, p.y - eye.y, p.z - eye.z);
    // OpenGL reads a matrix column by column, so each group of four is a column of turn. Row order
    // would give the transpose, which turns the model the opposite way.
    const double columns[16] = {turn.m[0][0],
                                turn.m[1][0],
                                turn.m[2][0],
                                0,
                                turn.m[0][1],
                                turn.m[1][1],
                                turn.m[2][1],
                                0,
                                turn.m[0][2],
                                turn.m[1][2],
                                turn.m[2][2],
                                0,
                                0,
                                0,
                                0,
                                1};
    glMultMatrixd(columns);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    // The scaling changes the length of the normals; without renormalising, the lighting would
    // come out wrong.
    glEnable(GL_NORMALIZE);
    glDisable(GL_BLEND);
    const double s = static_cast<double>(astro_units().pc_km_inv * 100.0f);
    glScaled(s, s, s);
    GLdouble m[16];
    // Read after the scaling, so the first column is one model unit along x as seen in eye space
    // and the last column is the craft's place.
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    const double translation = m[12] * m[12] + m[13] * m[13] + m[14] * m[14];
    // The squared ratio of one unit's length to its distance, which saves the square roots. A unit
    // 0.001 long at distance 1 gives 1e-6 and the model is drawn; at distance 2 it gives 2.5e-7
    // and is not. A craft exactly at the eye gets 0 instead of a division by zero.
    const double q = translation > 0 ? (m[0] * m[0] + m[1] * m[1] + m[2] * m[2]) / translation : 0;
    const model_3ds& model = spacecraft_model(k);
    if (q > model_visible_q) {
        // The model's own scale stays inside this pair, so the label below is still placed in
        // units of s.
        glPushMatrix();
        const double f = 3.0 * model.scale;
        glScaled(f, f, f);
        // OpenGL applies the last matrix first, so the offset is added in the model's own units
        // and then scaled along with it.
        glTranslated(model.offset.x, model.offset.y, model.offset.z);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        draw_model_3ds(model);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
        glPopMatrix();
    }
    // The name does not depend on the model having been drawn: with the trajectory shown it can
    // appear while q is too small for the model.
    if (body_display_flag_set(0, body_flag_name) && trajectory_start(samples) <= jd) {
        // A view distance that is not positive gives 0, which hides the name when the trajectory
        // is shown.
        const double e = state.view_distance > 0 ? length_vec3d(p) / state.view_distance : 0;
        const float alpha = spacecraft_label_alpha(trajectory_display(k), e, q);
        if (alpha > 0) {
            // The model needed texture and lighting; the text must be drawn in the plain colour
            // set here.
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_LIGHTING);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4f(0.65f, 0.65f, 0.7f, alpha);
            place_label(static_cast<float>(1.4 * s), 45, state.text_size * 2.5f,
                        static_cast<float>(state.camera_scale), false);
            const spacecraft_name_pair names = spacecraft_names(k);
            draw_text(text_font, state.language == 2 ? names.english : names.japanese, 0);
        }
    }
    glPopMatrix();
    glPopAttrib();
}

}  // namespace

void draw_spacecraft_trajectories(const view_state& state) {
    const double jd = state.julian_date;
    for (int k = 0; k < spacecraft_count; ++k) {
        const trajectory& samples = spacecraft_trajectory(k);
        if (samples.empty()) continue;
        const vec3d p = trajectory_position(samples, jd);
        if (!(state.view_distance > 0)) continue;
        // The craft's distance from the origin decides the fade. At 2 units with a view distance
        // of 100, e is 0.02 and the opacity about 0.33.
        const float alpha =
            trajectory_alpha(static_cast<float>(length_vec3d(p) / state.view_distance));
        if (!(alpha > 0)) continue;
        // Bright yellow while the samples still cover the date, a darker tone once they have ended
        // and the craft is held at its last position.
        const colour3 colour =
            trajectory_end(samples) >= jd ? colour3{1, 1, 0} : colour3{0.7f, 0.5f, 0};
        draw_trajectory(k, state.effective_camera.position, state, jd, colour, alpha);
    }
}

void draw_spacecraft_models(const view_state& state) {
    for (int k = 0; k < spacecraft_count; ++k) {
        const trajectory& samples = spacecraft_trajectory(k);
        // A craft without a trajectory has no place to be drawn at.
        if (samples.empty() || trajectory_start(samples) > state.julian_date) continue;
        draw_spacecraft_model(state, k);
    }
}
