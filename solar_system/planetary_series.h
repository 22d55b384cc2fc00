#pragma once
// The optional planetary series file "cf96.dat" and its evaluation.
#include <string>

#include "foundation/math_types.h"

// Reads the series; false when the file cannot be opened (the series stays as it was) or is not
// a valid series file (the series is then not loaded).
bool read_cf96(const std::string& path);

// Body i (0 Mercury .. 8 Pluto, 2 the Earth-Moon barycentre) at a Julian date, in AU on the
// series' equatorial axes. False, with a zero vector, when the series does not hold the body.
bool cf96_position(int body, double jd, vec3d& position_au);
