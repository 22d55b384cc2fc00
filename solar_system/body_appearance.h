#pragma once
// The arithmetic behind drawing the Sun, planets and satellites, apart from OpenGL: light
// directions, when a body becomes a point, the Sun's glow, the Earth's night lights, sizes in
// the sky seen from a surface and the relief scale. Distances are parsecs unless named.
#include "core/view_targets.h"
#include "foundation/math_types.h"
#include "solar_system/body_shapes.h"

// Direction of the sunlight's source seen from a body at p (the Sun at the origin): -p / |p|;
// the zero vector for a body at the origin.
vec3d sun_light_direction(const vec3d& p);

// The Sun of drawn radius R at distance D is a point while R / D < 0.002.
bool sun_drawn_as_point(double R, double D);
// Point size (pixels) of the Sun drawn as a point: 5 / (pixel angle / 0.001).
float sun_point_size(double pixel_angle);

struct sun_glow_shape {
    bool drawn = false;
    float alpha = 0;
    double radius = 0;
};
// The glow around the Sun of radius R seen from D: drawn while 400 / D > 0.02, its alpha
// min(400 / D, 1), its radius glare_size x R but never under 0.01 D.
sun_glow_shape sun_glow(double R, double D, double glare_size);

// Planet i is not drawn once the view distance passes 500 times its orbit's semi-major axis.
bool planet_beyond_view(int i, double view_distance);

// The planet the viewer stands on is left out of its own sky: only a planet target names one
// (a satellite target keeps its parent's index in the same field).
bool planet_skipped_in_sky(const target_record& target, int planet);
// The Moon is left out of the sky while it is the target stood on.
bool moon_skipped_in_sky(const target_record& target);

// Brightness of the Earth's night lights; 0 (not drawn) when nothing shows.
// With the city-lights switch: the cosine between the way from the Sun to the Earth and the
// way from the Earth to the camera (lights show only from the night side). Without it: a glow
// within 2.7 radii of the centre, 0.3 x (1 - (D - R) / 1.7 R), at most 1.
float night_lights_brightness(bool city_lights, const vec3d& earth, const vec3d& camera,
                              double camera_distance_m, double earth_radius_m);

// Seen from a surface (the sky pass, at unit distance).
// The Sun's drawn radius on the sky sphere: 696000 km / |camera| x column 4.
double sky_sun_radius(double camera_distance, const magnification_values& row);
// The Moon's: 1738.092 km / distance x column 4 x column 2.
double sky_moon_radius(double moon_distance, const magnification_values& row);

// Vertical exaggeration of the relief for the setting 0..4: 1, 2, 5, 10, 20 (1 out of range).
float relief_exaggeration_for_index(int index);
// The setting in force, and its setter, which also gives both relief maps the new scale.
int relief_scale_index();
void set_relief_scale_index(int index);
float relief_exaggeration();

// The glint's linear colour times the specular factor, as display values: a colour whose
// largest component exceeds 1 is scaled down to 1 for the sRGB curve and back up after it.
vec3f glint_display_colour(const vec3f& linear, float specular);

// Longitude and latitude (degrees) of planet i under the camera at camera.
void camera_lon_lat_over_planet(int planet, const vec3d& camera, double& longitude,
                                double& latitude);
