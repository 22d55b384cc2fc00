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
