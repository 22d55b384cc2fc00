/*
 * Turns the two GL matrices into six planes in object coordinates and tests bounding balls against
 * them one plane at a time. The answer errs towards drawing: a ball beyond a corner of the volume,
 * yet not wholly beyond any single plane, is not reported as outside.
 */
#include "deep_sky/view_volume.h"

#include <algorithm>
#include <cmath>

view_planes view_planes_of(const double* mv, const double* pr) {
    // clip = P * MV; element (r, c) of a column-major matrix at [4 c + r].
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += pr[4 * k + r] * mv[4 * c + k];
            m[r][c] = s;
        }
    view_planes p;
    // Row 3 gives w and row 0, 1 or 2 gives x, y or z. With identity matrices plane 0 is (1, 0, 0,
    // 1), which keeps x >= -1, and plane 1 keeps x <= 1.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
            for (int c = 0; c < 4; ++c)
                p.n[2 * axis + side][c] = m[3][c] + (side == 0 ? 1.0 : -1.0) * m[axis][c];
    // The planes are not normalised, so the radius has to be scaled by the normal's length in the
    // test.
    for (int i = 0; i < 6; ++i) {
        const double* n = p.n[i];
        p.normal_length[i] = std::hypot(n[0], n[1], n[2]);
        p.size[i] = std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2]) + std::fabs(n[3]);
    }
    return p;
}

bool ball_outside(const view_planes& planes, const vec3d& centre, double radius) {
    for (int i = 0; i < 6; ++i) {
        const double* n = planes.n[i];
        // The plane's value at the ball's innermost point. For plane (1, 0, 0, 1) and centre x =
        // -3, radius 1 gives -1, outside; radius 2 gives 0, touching, so not outside.
        const double largest = n[0] * centre.x + n[1] * centre.y + n[2] * centre.z + n[3] +
                               std::fabs(radius) * planes.normal_length[i];
        const double size = planes.size[i];
        if (std::isfinite(largest) && std::isfinite(size) && largest < -1e-9 * size) return true;
    }
    return false;
}

view_ball ball_around(const std::vector<float>& xyz, std::initializer_list<std::size_t> vertices) {
    view_ball b;
    // No vertices give the default ball, and the mean below never divides by zero.
    if (vertices.size() == 0) return b;
    for (const std::size_t v : vertices) {
        b.centre.x += xyz[3 * v];
        b.centre.y += xyz[3 * v + 1];
        b.centre.z += xyz[3 * v + 2];
    }
    const double n = static_cast<double>(vertices.size());
    b.centre = {b.centre.x / n, b.centre.y / n, b.centre.z / n};
    for (const std::size_t v : vertices)
        b.radius = std::max(b.radius, std::hypot(xyz[3 * v] - b.centre.x,
                                                 xyz[3 * v + 1] - b.centre.y,
                                                 xyz[3 * v + 2] - b.centre.z));
    b.radius *= 1 + 1e-6;
    return b;
}
