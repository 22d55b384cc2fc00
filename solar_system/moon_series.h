#pragma once
// The geocentric Moon from a trigonometric lunar series.
#include "foundation/math_types.h"

// Geocentric position of the Moon in km, in the scene's ecliptic frame, for a Julian date (UT).
vec3d moon_position(double jd);
