#include "solar_system/annotations.h"

// Not built yet: each call does nothing.
void create_planet_orbits() {}
void create_satellite_orbits() {}
void create_distance_circles() {}
void draw_scale_grid(const view_state&) {}
void create_sun_label() {}
void create_planet_labels() {}
void create_satellite_labels() {}
