#pragma once
// The leading periodic terms of Lieske's E5 theory that one precessing ellipse cannot carry
// for the Galilean moons: the pulls of the neighbours (through the resonances and the other
// moons' eccentricities and nodes), the libration and the Sun. Added to the ellipse of the
// satellite table, they keep the four moons within a few hundred km of E5 over 1900-2100.
#include "foundation/math_types.h"

struct galilean_correction {
    double longitude = 0;  // radians, along the orbit
    double radius = 0;     // fraction of the radius
    double latitude = 0;   // radians, out of the orbit plane
};

// Satellites 3 Io .. 6 Callisto; zero for every other satellite.
galilean_correction galilean_terms(int satellite, double jd);

// The orbit-plane point (x toward periapsis, y, 0) of the ellipse, moved by the terms.
vec3d apply_galilean_terms(int satellite, double jd, const vec3d& orbit_point);
