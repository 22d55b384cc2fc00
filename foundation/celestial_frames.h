#pragma once
// The fixed rotations between the catalogue frames and the scene frame (ecliptic J2000).
// Matrices are row-major; v_target = M v_source.
#include "foundation/math_types.h"

struct frame_rotations {
    mat3d eq_to_ecl;     // equatorial -> ecliptic (scene), obliquity 23.43870583 degrees
    mat3d gal_to_eq;     // Galactic -> equatorial; only used to build gal_to_scene
    mat3d gal_to_scene;  // eq_to_ecl x gal_to_eq
    mat3d scene_to_gal;  // transpose of gal_to_scene
};

// The Galactic axes in equatorial coordinates, in float as the catalogues use them: the centre
// direction P, Q x P, and the north pole Q.
struct galactic_axis_vectors {
    vec3f centre;
    vec3f pole_cross_centre;
    vec3f north_pole;
};

// Built on first use from the Galactic centre and pole of astro_units().
const galactic_axis_vectors& galactic_axes();

// The three Galactic axes widened to double, as the columns of a matrix (first axis = first
// column): the Galactic-to-equatorial rotation.
mat3d galactic_axes_to_matrix();

// Built once on first use and shared by every catalogue reader and drawer.
const frame_rotations& celestial_frames();
