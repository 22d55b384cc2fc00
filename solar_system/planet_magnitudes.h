#pragma once
// Apparent magnitudes of the planets from their distances and phase angle, with the phase laws
// of Mallama & Hilton (2018, Astronomy and Computing 25, 10), as the Astronomical Almanac uses
// them; Saturn's globe by Harris (1961) without the rings' term, Pluto's mean light curve.
#include "foundation/math_types.h"

// Planet 0 Mercury .. 8 Pluto; sun_distance and observer_distance in AU, phase angle in
// degrees (Sun-planet-observer). Beyond the range a law was fitted over, its end value holds.
double planet_magnitude(int planet, double sun_distance, double observer_distance,
                        double phase_angle);
// The same from scene positions (parsecs, the Sun at the origin).
double planet_magnitude_seen_from(int planet, const vec3d& planet_position, const vec3d& observer);
