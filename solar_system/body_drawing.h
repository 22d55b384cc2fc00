#pragma once
// Drawing the Sun, planets and satellites: as scene objects of the space view, as bodies of the
// sky seen from a surface, and as globes of the size charts. Every drawer runs inside the frame,
// which holds scene_lock, so the positions and frames it reads are one consistent snapshot.
#include <array>

#include "solar_system/planets.h"

struct view_state;
struct vec3d;
struct mat3d;

// Texture ids of the bodies (0: not loaded, the body is drawn untextured).
struct body_texture_set {
    unsigned sun = 0;
    std::array<unsigned, planet_count> planets{};
    unsigned saturn_rings = 0, uranus_rings = 0;
    std::array<unsigned, 3> earth_details{};  // Japan, Hawaii, Chile
    unsigned earth_cloud = 0, earth_lights = 0, earth_specular = 0;
    std::array<unsigned, satellite_count> satellites{};
};
extern body_texture_set body_textures;

// Loads every body texture through the texture manager; called once the GL context exists.
// Starts decoding every file load_planet_textures reads on worker threads (the texture
// directory set first), so that start-up's other steps overlap it.
void prefetch_planet_textures();
void load_planet_textures();
// Gives the Earth's detail images to the relief tiles under them (only with the relief loaded).
void assign_earth_detail_textures();
// The current target planet's drawn radius in parsecs (for picking a point on it).
double current_planet_radius_scene();

// Space view: called by the object list with the position relative to the camera and the far
// layer's size factor f. In the surface view draw_sun draws the Sun of the sky pass.
void draw_sun(const vec3d& position, const view_state& state, double f);
void draw_planet_object(int planet, const view_state& state, const vec3d& position, double f);
void draw_satellite_object(const view_state& state, int satellite, const vec3d& position, double f);
// The sky pass, at unit distance.
void draw_planets_in_sky(const view_state& state);
void draw_moon(const view_state& state);
// Charts: a lit globe of unit equatorial radius.
void draw_planet_globe(int planet);

// Shared pieces.
// Planet i in its body frame as a unit sphere (its layers, relief and rings with it).
void draw_planet(const view_state& state, int planet, bool axis);
void draw_earth(const view_state& state, bool landing_info);
void draw_sun_disc(const float colour[3], double r);
void draw_sun_glow(double radius, float alpha);
void draw_moon_sphere(double r);
void draw_axis(double length);
void draw_lit_ellipsoid(double a, double b, double c);
// Light 0 as the sunlight on a body at p (the current model-view must be the scene's).
void light_from_sun(const vec3d& p);
void light_from_planet(int planet);
void gl_multiply_rotation(const mat3d& m);
// Texturing on when a texture is bound, off when the bound id is 0 (a texture that failed to
// load): GL would sample an unloaded texture as black, not leave the body untextured.
void enable_bound_texture();
// Material of lit bodies: diffuse 1, ambient [Lighting] Ambient.
void set_body_material();
// The rings of planet 5 or 6 in its scaled body frame (nothing for the others).
void draw_planet_rings(int planet, double polar_ratio);

// The Sun's colour: sRGB of a black body at 5289.855 K.
const float* sun_colour();
