#include "solar_system/topography.h"

// Not built yet: each call does nothing.
bool read_topography(int body, const std::string& path) {
    (void)body;
    (void)path;
    return false;
}
void set_relief_scale_from_setting(int body) {
    (void)body;
}
void set_topography_longitude_offset(int body, double degrees) {
    (void)body;
    (void)degrees;
}
bool topography_loaded(int) {
    return false;
}
void draw_topography(int, const view_frustum&) {}
void assign_topography_detail_texture(int, int, int, int, int, float, float, float, float,
                                      unsigned) {}
void set_topography_default_texture(int, unsigned) {}
