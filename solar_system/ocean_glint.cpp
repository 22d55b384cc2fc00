#include "solar_system/ocean_glint.h"

// Not built yet: no glint.
vec3f fresnel_glint(const vec3d&, const vec3d&, const vec3d&, double, int, double, double, double) {
    return {};
}
void draw_sun_glint(const view_state&, float, float, float) {}
