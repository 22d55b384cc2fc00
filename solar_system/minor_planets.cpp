#include "solar_system/minor_planets.h"

void update_minor_planet_positions(double) {}
bool read_minor_planets(std::FILE*) { return false; }
bool read_trans_neptunian_objects(std::FILE*) { return false; }
bool read_small_object_names(std::FILE*) { return false; }
void create_minor_planet_orbits() {}
void register_large_bodies() {}
void draw_minor_planet_points(const view_state&) {}
