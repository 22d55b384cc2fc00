#pragma once
// Shared by the sky-layer benchmarks: the far view toward Orion with celestial north up.
#include <GL/gl.h>

#include <cmath>

#include "core/configuration.h"
#include "core/view_camera.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"

// The view state of a width x height frame and its GL matrices: far frustum, the modelview
// scaled by the sphere's radius. Reads config, so set it first.
inline view_state orion_sky_view(int width, int height) {
    view_state v;
    v.width = width;
    v.height = height;
    set_far_frustum(v);
    v.pixel_angle = pixel_angle(width, height);
    v.text_size = 1.2f * config.text_size;
    v.language = 2;

    const double degree = 3.14159265358979323846 / 180.0;
    const mat3d& e = celestial_frames().eq_to_ecl;
    // Orion's belt, RA 5.6 h.
    const vec3d ahead = mat3d_mul_vec3d(e, {std::cos(84 * degree), std::sin(84 * degree), 0});
    const vec3d north = mat3d_mul_vec3d(e, {0, 0, 1});
    const vec3d z = scale_vec3d(ahead, -1);
    const vec3d x = normalize_vec3d(cross_vec3d(north, z));
    const vec3d y = cross_vec3d(z, x);
    const vec3d rows[3] = {x, y, z};
    const double radius = config.far_z * 0.5;
    double m[16] = {};
    for (int r = 0; r < 3; ++r) {
        m[r] = rows[r].x * radius;
        m[4 + r] = rows[r].y * radius;
        m[8 + r] = rows[r].z * radius;
    }
    m[15] = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(v.frustum.left, v.frustum.right, v.frustum.bottom, v.frustum.top, v.frustum.near,
              v.frustum.far);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m);
    return v;
}
