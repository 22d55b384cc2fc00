// Meshing and drawing the glint's samples on the screen plane.
#include <GL/gl.h>

#include <cmath>

#include "core/configuration.h"
#include "core/view_camera.h"
#include "foundation/astro.h"
#include "foundation/delaunay.h"
#include "foundation/math3d.h"
#include "solar_system/body_shapes.h"
#include "solar_system/ocean_glint.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"

void draw_sun_glint(const view_state& state, float r, float g, float b) {
    // The frame's eye: eye = M x + T with M the world-to-eye rotation times the camera scale.
    const double scale = state.camera_scale;
    // The scale is divided by below, and the negated test turns away a NaN along with zero and
    // negatives.
    if (!(scale > 0)) return;
    const mat3d& m = state.rotation;
    // The rows of M are the eye's axes times the camera scale, so they are normalized before use
    // as directions.
    const auto row = [&](int i) {
        return normalize_vec3d({m.m[i][0], m.m[i][1], m.m[i][2]});
    };
    glint_view view;
    view.right = row(0);
    view.up = row(1);
    view.forward = scale_vec3d(row(2), -1);
    const mat3d inverse = mat3d_transpose(m);
    view.eye = scale_vec3d(mat3d_mul_vec3d(inverse, state.translation), -1.0 / (scale * scale));
    view.frustum = state.frustum;
    view.screen_z = config.screen_z;
    view.centre = planet_position(2);
    view.radius = body_radius(2, false) * static_cast<double>(astro_units().pc_km_inv);
    view.body = planet_body_frame(2);
    view.sun = {};
    view.shininess = config.earth_shininess;
    const std::vector<glint_sample> samples = glint_samples(view);
    if (samples.empty()) return;

    // Triangle corners index samples below, so the points go in after a reset and in sample order.
    reset_triangulation_points();
    for (const glint_sample& s : samples) add_triangulation_point(s.x, s.y);
    if (triangulate_points() <= 0) return;
    const std::vector<delaunay_triple>& triangles = triangulation_triangles();

    glPushMatrix();
    // The samples already lie in the eye's axes, so the camera transform must not apply again.
    glLoadIdentity();
    glTranslated(0, 0, -view.screen_z);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBegin(GL_TRIANGLES);
    for (const delaunay_triple& t : triangles) {
        const int corners[3] = {t.a, t.b, t.c};
        // Corners at u 0.95, 0.98 and 0.03 straddle the seam, and the last becomes 1.03; otherwise
        // the triangle would run backwards across the whole texture.
        bool low = false, high = false;
        for (int c : corners) {
            const float u = samples[static_cast<std::size_t>(c)].u;
            low = low || u < 0.1f;
            high = high || u > 0.9f;
        }
        for (int c : corners) {
            const glint_sample& s = samples[static_cast<std::size_t>(c)];
            // Across the texture's seam the corners near 0 go on past 1.
            const float u = low && high && s.u < 0.1f ? s.u + 1 : s.u;
            glColor3f(r * s.intensity, g * s.intensity, b * s.intensity);
            glTexCoord2f(u, s.v);
            glVertex2f(s.x, s.y);
        }
    }
    glEnd();
    glPopMatrix();
}
