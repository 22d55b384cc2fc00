#include <GL/gl.h>

#include "solar_system/orientations.h"

namespace {

// Column-major storage of the transpose of a row-major frame is the frame read row by row.
mat4d gl_matrix_of_transpose(const mat3d& frame) {
    mat4d m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[4 * r + c] = frame.m[r][c];
    return m;
}

}  // namespace

mat4d planet_orientation_gl_matrix(int i) {
    return gl_matrix_of_transpose(planet_body_frame(i));
}

mat4d satellite_orientation_gl_matrix(int i) {
    return gl_matrix_of_transpose(satellite_body_frame(i));
}

void apply_planet_orientation(int i) {
    glMultMatrixd(planet_orientation_gl_matrix(i).m);
}

void apply_satellite_orientation(int i, double angle) {
    glMultMatrixd(satellite_orientation_gl_matrix(i).m);
    glRotated(angle, 0, 0, 1);
}
