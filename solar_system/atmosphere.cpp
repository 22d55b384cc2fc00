#include "solar_system/atmosphere.h"

// Not built yet: each call does nothing.
bool read_atmosphere_table() {
    return false;
}
void free_atmosphere_table() {}
void draw_atmosphere(bool, double, double, int, float, float) {}

vec3f sky_scattering_colour(const vec3f&, const vec3f&, float, float, float, float, float,
                            const vec3f&) {
    return {};
}

vec3f atmosphere_colour(const vec3f&, const vec3f&, const vec3f&) {
    return {};
}
