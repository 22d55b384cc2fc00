#include "solar_system/surface_locations.h"

// Not built yet: each call does nothing.
void build_surface_locations(int body, int rows) {
    (void)body;
    (void)rows;
}
