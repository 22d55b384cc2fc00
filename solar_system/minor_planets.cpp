#include "solar_system/minor_planets.h"

// Not built yet: each call does nothing.
bool read_minor_planets(std::FILE* file) {
    (void)file;
    return false;
}
bool read_trans_neptunian_objects(std::FILE* file) {
    (void)file;
    return false;
}
bool read_small_object_names(std::FILE* file) {
    (void)file;
    return false;
}
void create_minor_planet_orbits() {}
void register_large_bodies() {}
