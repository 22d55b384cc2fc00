#pragma once
// Labels, orbit lines, distance circles and the scale grid. Start-up calls these now; their bodies
// come with that work.

void create_sun_label();
void create_planet_labels();
void create_satellite_labels();
void create_planet_orbits();
void create_satellite_orbits();
void create_distance_circles();

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_scale_grid(const view_state& state);
