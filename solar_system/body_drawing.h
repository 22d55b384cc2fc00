#pragma once
// Drawing the Sun, planets and satellites. Start-up calls these now; their bodies come with that
// work.

void create_sun_label();
void create_planet_labels();
void create_satellite_labels();
void load_planet_textures();
double current_planet_radius_scene();
