#pragma once
// Labels, orbit lines, distance circles and the scale grid. Start-up calls these now; their bodies
// come with that work.

void create_planet_orbits();
void create_satellite_orbits();
void create_distance_circles();
