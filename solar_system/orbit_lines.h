#pragma once
// Orbit lines of the planets and satellites.

// Refreshes the satellites' orbit lines for jd.
void update_satellite_orbits(double jd);
// Rebuilds every orbit line.
void rebuild_orbit_lines();

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_orbit_lines(const view_state& state);
