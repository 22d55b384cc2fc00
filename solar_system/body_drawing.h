#pragma once
// Drawing the Sun, planets and satellites. Start-up calls these now; their bodies come with that
// work.

void load_planet_textures();
double current_planet_radius_scene();

struct view_state;
struct vec3d;
// Space view: called by the object list with the position relative to the camera and the far
// layer's size factor f.
void draw_sun(const vec3d& position, const view_state& state, double f);
void draw_planet_object(int planet, const view_state& state, const vec3d& position, double f);
void draw_satellite_object(const view_state& state, int satellite, const vec3d& position, double f);
// The sky pass, at unit distance.
void draw_planets_in_sky(const view_state& state);
void draw_moon(const view_state& state);
// Charts: a lit globe of unit equatorial radius.
void draw_planet_globe(int planet);
