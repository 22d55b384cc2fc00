/*
 * Builds the constant matrices that carry direction vectors between the equatorial, Galactic and
 * ecliptic frames. The Galactic centre and pole from astro_units() become three float axes, the
 * axes become the columns of a double matrix, and the obliquity rotation is multiplied onto that.
 * The axes and the finished set each sit in a function-local static, so the first call to
 * celestial_frames() also builds the axes, and later calls return the same objects.
 */
#include "foundation/celestial_frames.h"

#include <cmath>

#include "foundation/astro.h"

namespace {

// Obliquity of the ecliptic for the catalogues, negated: the rotation takes equatorial to
// ecliptic (-23.43870583 degrees, radians).
constexpr double catalogue_obliquity_rad = -0.4090825891398903;

vec3f unit_vector_from_ra_dec(const equatorial_direction& d) {
    const float to_rad = 3.14159265358979f / 180.0f;
    const float ra = d.ra_deg * to_rad;
    const float dec = d.dec_deg * to_rad;
    return {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

vec3f cross(const vec3f& a, const vec3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

mat3d product(const mat3d& a, const mat3d& b) {
    mat3d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

mat3d transpose(const mat3d& a) {
    mat3d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[j][i];
    return r;
}

galactic_axis_vectors build_galactic_axes() {
    const astro_unit_constants& units = astro_units();
    galactic_axis_vectors axes;
    axes.centre = unit_vector_from_ra_dec(units.galactic_centre);
    axes.north_pole = unit_vector_from_ra_dec(units.galactic_north_pole);
    // Pole x centre, in this order, completes a right-handed set with the centre as first axis and
    // the pole as third; swapping the operands would mirror the Galactic frame.
    axes.pole_cross_centre = cross(axes.north_pole, axes.centre);
    return axes;
}

frame_rotations build_frames() {
    frame_rotations f;
    const double c = std::cos(catalogue_obliquity_rad);
    const double s = std::sin(catalogue_obliquity_rad);
    f.eq_to_ecl.m[0][0] = 1;
    f.eq_to_ecl.m[0][1] = 0;
    f.eq_to_ecl.m[0][2] = 0;
    f.eq_to_ecl.m[1][0] = 0;
    f.eq_to_ecl.m[1][1] = c;
    // The angle is negative, so s is too: this entry comes to about +0.398 and its mirror in the
    // last row to about -0.398.
    f.eq_to_ecl.m[1][2] = -s;
    f.eq_to_ecl.m[2][0] = 0;
    f.eq_to_ecl.m[2][1] = s;
    f.eq_to_ecl.m[2][2] = c;
    f.gal_to_eq = galactic_axes_to_matrix();
    f.gal_to_scene = product(f.eq_to_ecl, f.gal_to_eq);
    // A rotation's transpose is its inverse; this holds as closely as the centre and pole
    // directions are perpendicular.
    f.scene_to_gal = transpose(f.gal_to_scene);
    return f;
}

}  // namespace

const galactic_axis_vectors& galactic_axes() {
    static const galactic_axis_vectors axes = build_galactic_axes();
    return axes;
}

mat3d galactic_axes_to_matrix() {
    const galactic_axis_vectors& axes = galactic_axes();
    const vec3f columns[3] = {axes.centre, axes.pole_cross_centre, axes.north_pole};
    mat3d m;
    for (int j = 0; j < 3; ++j) {
        m.m[0][j] = columns[j].x;
        m.m[1][j] = columns[j].y;
        m.m[2][j] = columns[j].z;
    }
    return m;
}

const frame_rotations& celestial_frames() {
    static const frame_rotations frames = build_frames();
    return frames;
}
