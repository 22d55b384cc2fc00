#include "solar_system/atmosphere.h"

// Not built yet: each call does nothing.
bool read_atmosphere_table() {
    return false;
}
void free_atmosphere_table() {}
void draw_atmosphere(bool, double, double, int, float, float) {}
