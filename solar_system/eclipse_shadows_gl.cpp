// Drawing the planned shadows into the receiver's model-view.
#include <GL/gl.h>

#include "core/display_settings.h"
#include "core/view_camera.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/body_shapes.h"
#include "solar_system/eclipse_shadows.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"
#include "solar_system/satellites.h"

namespace {

// Bits of settings.eclipse_bits: 1 asks for the shaded triangles, 2 for the border lines and the
// centre point, 3 for both. With neither set, the entry points below return before any geometry is
// computed.
constexpr int shading_bit = 1, border_bit = 2;

// With a body frame, whose rows are the body axes in scene coordinates, this gives the body's z
// axis, passed on as the receiver's unit pole.
vec3d third_row(const mat3d& m) {
    return {m.m[2][0], m.m[2][1], m.m[2][2]};
}

void vertex(const vec3d& v) {
    glVertex3d(v.x, v.y, v.z);
}

// A dashed line's points are taken in pairs, so points 0-1 and 2-3 are joined and the stretch from
// 1 to 2 stays open.
void draw_lines(const std::vector<shadow_polyline>& lines) {
    for (const shadow_polyline& line : lines) {
        glBegin(line.dashed ? GL_LINES : GL_LINE_STRIP);
        for (const vec3d& v : line.points) vertex(v);
        glEnd();
    }
}

// One plan reused frame after frame: the drawing thread is its only user.
body_shadow_plan scratch_plan;

}  // namespace

void draw_body_shadow(const view_state& state, const vec3d& R, double r_R, const vec3d& n, double f,
                      const vec3d& C, double r_C, const vec3d& S, double r_S, const mat3d& B,
                      double pixel_angle, bool shading, bool borders) {
    // The plan is shared by all shadows, so its contents last only until the next call; each
    // shadow must be planned and drawn before another starts.
    body_shadow_plan& plan = scratch_plan;
    // Leaving here, before the pushes below, keeps the matrix and attribute stacks balanced.
    if (!plan_body_shadow(viewer_eye_point(state), {R, r_R, n, f}, C, r_C, S, r_S, B, pixel_angle,
                          shading, borders, plan))
        return;
    glPushMatrix();
    // The callers' state (textures, lighting, culling, blending) goes back as it was.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_COLOR_BUFFER_BIT |
                 GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    // Undo the body drawers' texture turn: the vertices are in the true body frame.
    glRotated(180, 0, 0, 1);
    if (!plan.triangles.empty()) {
        glEnable(GL_BLEND);
        // Black blended at opacity alpha scales what is already there by 1 - alpha: a fraction of
        // 0.25 leaves 75% of the lit surface colour. The receiver must therefore be drawn first.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The mesh lies on the receiver's surface, where nearly equal depths would make a depth
        // test flicker.
        glDisable(GL_DEPTH_TEST);
        glBegin(GL_TRIANGLES);
        for (const shadow_vertex& v : plan.triangles) {
            glColor4f(0, 0, 0, v.alpha);
            vertex(v.position);
        }
        glEnd();
    }
    // Set outside the branch above, so lines are depth tested with or without shading and the
    // receiver can hide those on its far side.
    glEnable(GL_DEPTH_TEST);
    if (borders) {
        // glColor3f sets alpha to 1, so the lines stay opaque even if blending is still on from
        // the triangles.
        glColor3f(1, 0.5f, 0);
        glLineWidth(1.5f);
        draw_lines(plan.umbra_border);
        draw_lines(plan.penumbra_border);
        if (plan.centre_shown) {
            glColor3f(1, 0, 0);
            glPointSize(5);
            glBegin(GL_POINTS);
            vertex(plan.centre);
            glEnd();
        }
    }
    glPopAttrib();
    glPopMatrix();
}

void draw_satellite_shadows(int s, const view_state& state, int i) {
    if (s < 0 || s >= satellite_count || i < 0 || i >= planet_count) return;
    // One load serves both tests, so a change made meanwhile cannot split the decision within a
    // call.
    const int bits = settings.eclipse_bits.load();
    if ((bits & (shading_bit | border_bit)) == 0) return;
    const bool surface = view_mode == surface_view;
    const mat3d B = planet_body_frame(i);
    // The empty vector is the Sun's centre, the scene origin. The satellite counts as a sphere
    // with its x semi-axis as radius, and both bodies take their size for the same view mode.
    draw_body_shadow(state, planet_position(i), body_radius(i, surface) * parsecs_per_km,
                     third_row(B), planet_flattening(i), satellite_position(s),
                     satellite_semi_axes(s, surface).x * parsecs_per_km, {}, sun_radius(), B,
                     state.pixel_angle, (bits & shading_bit) != 0, (bits & border_bit) != 0);
}

void draw_earth_shadow_on_moon(const view_state& state) {
    const int bits = settings.eclipse_bits.load();
    if ((bits & (shading_bit | border_bit)) == 0) return;
    const bool surface = view_mode == surface_view;
    const mat3d B = satellite_body_frame(0);
    // Satellite 0 receives and planet 2 casts. A flattening of 0 makes the receiver a sphere, so
    // the pole passed with it does not affect its shape.
    draw_body_shadow(
        state, satellite_position(0), satellite_semi_axes(0, surface).x * parsecs_per_km,
        third_row(B), 0, planet_position(2), body_radius(2, surface) * parsecs_per_km, {},
        sun_radius(), B, state.pixel_angle, (bits & shading_bit) != 0, (bits & border_bit) != 0);
}
