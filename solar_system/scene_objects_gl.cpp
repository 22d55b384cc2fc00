/*
 * Draws the solar system's objects one after another in coordinates relative to the eye. The
 * frame's entry asks build_draw_order for an order, walks it from its last entry to its first and
 * hands the listed objects to draw_scene_object. That subtracts the eye position, scales the
 * offset by one factor for the current depth layer and chooses the drawing call by kind. The Oort
 * cloud's points are drawn here as well, after a range test against the view distance.
 */
#include <GL/gl.h>

#include <cmath>

#include "core/configuration.h"
#include "core/view_camera.h"
#include "foundation/math3d.h"
#include "solar_system/body_drawing.h"
#include "solar_system/labels.h"
#include "solar_system/minor_planets.h"
#include "solar_system/oort_cloud.h"
#include "solar_system/scene_objects.h"

namespace {

// Labels keep the entry's depth bias as a small shift towards the viewer.
void draw_label_entry(const view_state& state, const object_ref& ref, const vec3d& position,
                      double f) {
    draw_label(state, ref.index, position, ref.depth_bias, static_cast<float>(f));
}

}  // namespace

void draw_solar_system_objects(const view_state& state) {
    const int used =
        build_draw_order(object_list, cull_camera_of(state), scene_cull_sphere, draw_order);
    // The list_position of an entry indexes object_list, not draw_order. With used at 3 the
    // entries are taken 2, 1, 0; with 0 nothing is drawn.
    for (int i = used - 1; i >= 0; --i) {
        const int position = draw_order[static_cast<std::size_t>(i)].list_position;
        draw_scene_object(state, object_list[static_cast<std::size_t>(position)]);
    }
}

void draw_scene_object(const view_state& state, const object_ref& ref) {
    const vec3d p = object_position(ref);
    const vec3d& eye = state.effective_camera.position;
    // Subtracting in doubles cancels the large common part of both positions before the graphics
    // calls can round it.
    const vec3d rel{p.x - eye.x, p.y - eye.y, p.z - eye.z};
    const double f =
        far_layer_factor(length_vec3d(rel), state.camera_scale, config.far_z, state.near_layer);
    // One factor for all three components keeps the direction from the eye. A body keeps its
    // apparent size only if its own extent shrinks alike, so f goes along to the body drawing
    // calls.
    const vec3d position{rel.x * f, rel.y * f, rel.z * f};
    switch (ref.kind) {
        case object_sun:
            glPushMatrix();
            draw_sun(position, state, f);
            glPopMatrix();
            break;
        case object_planet:
            glPushMatrix();
            draw_planet_object(ref.index, state, position, f);
            glPopMatrix();
            break;
        case object_satellite:
            glPushMatrix();
            draw_satellite_object(state, ref.index, position, f);
            glPopMatrix();
            break;
        case object_minor_planet:
            draw_large_body(ref.index, state, position, f);
            break;
        case object_oort_cloud:
            if (oort_cloud_in_range(oort_cloud_radii, state.view_distance))
                draw_oort_points(state, position, state.view_distance);
            break;
        case object_label:
            draw_label_entry(state, ref, position, f);
            break;
        default:
            break;
    }
}

void draw_oort_points(const view_state& state, const vec3d& origin, double L) {
    // The negated comparisons also turn away NaN. Both values are divisors below.
    if (oort_points.empty() || !(L > 0) || !(state.pixel_angle > 0)) return;
    const GLboolean depth_was_on = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    // Additive blending gives the same sum in whatever order the points come, so they need no
    // sorting.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // A pixel_angle of 0.0005 gives points 2 pixels wide.
    glPointSize(0.001f / state.pixel_angle);
    const rgb_color c = config.colors[color_oort];
    glBegin(GL_POINTS);
    for (const vec3f& q : oort_points) {
        // A point 3 units from the cloud's centre with L at 2 gives e = 1.5.
        const double e = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z) / L;
        const float alpha = oort_point_alpha(e);
        if (alpha <= 0) continue;
        glColor4f(c.red, c.green, c.blue, alpha);
        glVertex3d(origin.x + q.x, origin.y + q.y, origin.z + q.z);
    }
    glEnd();
    glPointSize(1);
    if (depth_was_on) glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
