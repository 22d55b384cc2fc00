#include "solar_system/body_drawing.h"

// Not built yet: each call does nothing.
void create_sun_label() {}
void create_planet_labels() {}
void create_satellite_labels() {}
void load_planet_textures() {}
double current_planet_radius_scene() {
    return 0;
}
