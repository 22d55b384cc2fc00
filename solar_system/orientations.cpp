#include "solar_system/orientations.h"

// Not built yet: each call does nothing.
bool planet_latitude_longitude(const vec3d& surface_point, double& latitude, double& longitude) {
    (void)surface_point;
    latitude = longitude = 0;
    return false;
}
quatd surface_heading_frame(double latitude, double longitude, double azimuth) {
    (void)latitude;
    (void)longitude;
    (void)azimuth;
    return quatd{};
}
