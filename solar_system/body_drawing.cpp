#include "solar_system/body_drawing.h"

// Not built yet: each call does nothing.
void load_planet_textures() {}
double current_planet_radius_scene() {
    return 0;
}
void draw_sun(const vec3d&, const view_state&, double) {}
void draw_planet_object(int, const view_state&, const vec3d&, double) {}
void draw_satellite_object(const view_state&, int, const vec3d&, double) {}
void draw_planets_in_sky(const view_state&) {}
void draw_moon(const view_state&) {}
void draw_planet_globe(int) {}
