#pragma once
// Orbit lines of the planets and satellites.

// Refreshes the satellites' orbit lines for jd.
void update_satellite_orbits(double jd);
// Rebuilds every orbit line.
void rebuild_orbit_lines();
