/*
 * Draws the minor bodies with fixed-function OpenGL in two ways: all shown bodies as one cloud of
 * points, and large trans-Neptunian bodies as lit unit spheres stretched to ellipsoids. The cloud
 * is built from the shared orbit arrays and drawn from client memory in a single call. A large
 * body is followed from its table row to its shape row, which gives its colour.
 */
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "core/display_settings.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/colour.h"
#include "foundation/gl_texture.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/body_drawing.h"
#include "solar_system/minor_planet_points.h"
#include "solar_system/minor_planet_positions.h"
#include "solar_system/minor_planets.h"

namespace {

// Reused from frame to frame: the cloud is rebuilt every frame (the phase follows the camera).
std::vector<minor_point_vertex> point_vertices;

}  // namespace

vec3f large_body_colour(double b_minus_v) {
    // A B-V of 0.73 gives 7300 / 1.46 = 5000 K and a B-V of 0 gives 10000 K, so redder bodies get
    // lower temperatures.
    const float t = static_cast<float>(7300 / (b_minus_v + 0.73));
    const vec3f c = blackbody_colour(t);
    return {linear_to_srgb(c.x), linear_to_srgb(c.y), linear_to_srgb(c.z)};
}

void draw_minor_planet_points(const view_state& state) {
    float alpha = 0, size = 1;
    if (!minor_point_cloud_style(state.view_distance, state.pixel_angle, alpha, size)) return;
    minor_point_pass pass;
    pass.camera = state.effective_camera.position;
    pass.view_distance = state.view_distance;
    pass.alpha = alpha;
    pass.asteroids = body_display_flag_set(2, body_flag_display);
    pass.trans_neptunian = body_display_flag_set(3, body_flag_display);
    // An empty cloud has to return here, since the pointers below take the address of element 0.
    if (build_minor_planet_points(minor_planet_orbits, pass, point_vertices) == 0) return;
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glPointSize(size);
    // Array enables and pointers are client state, which glPushAttrib does not save, so they need
    // their own push and pop.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    const GLsizei stride = sizeof(minor_point_vertex);
    glVertexPointer(3, GL_FLOAT, stride, &point_vertices[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, &point_vertices[0].r);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(point_vertices.size()));
    glPopClientAttrib();
    glPopAttrib();
    // GL_ENABLE_BIT covers only the enable switches, so the point size is put back by hand.
    glPointSize(1);
}

void draw_large_body(int row, const view_state& state, const vec3d& position, double f) {
    double x = 0, y = 0, z = 0;
    large_body_radii(row, x, y, z);
    if (!(x > 0)) return;
    const double k = f * parsecs_per_km;
    const double rx = x * k, ry = y * k, rz = z * k;
    const double d = length_vec3d(position);
    // Compares the angle of the x diameter, in radians, with one pixel; testing d first avoids a
    // division by zero.
    if (!(d > 0) || state.pixel_angle > 2 * rx / d) return;
    glPushMatrix();
    glTranslated(position.x, position.y, position.z);
    glScaled(rx, ry, rz);
    // Sunlight takes the body's own position in parsecs, while the matrix above holds the
    // camera-relative one.
    if (settings.headlight_on.load())
        set_headlight(state);
    else
        light_from_sun(minor_planet_position(row));
    draw_large_body_sphere(row);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_NORMALIZE);
}

void draw_large_body_sphere(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= minor_planet_table.size()) return;
    draw_large_body_shape_sphere(minor_planet_table[static_cast<std::size_t>(row)].large_body);
}

void draw_large_body_shape_sphere(int k) {
    if (k < 0 || static_cast<std::size_t>(k) >= large_body_shapes.size()) return;
    const vec3f c = large_body_colour(large_body_shapes[static_cast<std::size_t>(k)].b_minus_v);
    const GLfloat diffuse[4] = {c.x, c.y, c.z, 1};
    const GLfloat ambient[4] = {c.x / 2, c.y / 2, c.z / 2, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // The ellipsoid's scale also changes the length of the normals, which would falsify the
    // lighting if they were not renormalised.
    glEnable(GL_NORMALIZE);
    draw_sphere(false);
}
