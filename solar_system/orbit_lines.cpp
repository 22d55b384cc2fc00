#include "solar_system/orbit_lines.h"

void update_satellite_orbits(double) {}
void rebuild_orbit_lines() {}
void draw_orbit_lines(const view_state&) {}
