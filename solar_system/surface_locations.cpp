#include "solar_system/surface_locations.h"

// Not built yet: each call does nothing.
void build_surface_locations(int body, int rows) {
    (void)body;
    (void)rows;
}
void draw_surface_locations(int, bool, float) {}
void draw_landing_point_info(int, double, double, float) {}
void draw_landing_point_relief_free(int, double, double, float) {}
