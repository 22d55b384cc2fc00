#pragma once
// Earth atmosphere. Start-up calls these now; their bodies come with that work.
#include "foundation/math_types.h"

bool read_atmosphere_table();
void free_atmosphere_table();

// The shell around the planet whose unit sphere the model-view maps, lit by light 0. Empty
// until the atmosphere comes.
void draw_atmosphere(bool multiple, double ground_radius_m, double scale_height_m, int heights,
                     float density, float intensity);
// Linear RGB of the singly scattered sunlight along the ray origin + t direction (metres), for
// the sky dome seen from the ground. Black until the scattering model is built.
vec3f sky_scattering_colour(const vec3f& origin, const vec3f& direction, float ground_radius,
                            float top_radius, float density, float scale_height, float intensity,
                            const vec3f& light);
// The multiple-scattering table's term for that ray; black while the table is not loaded.
vec3f atmosphere_colour(const vec3f& origin, const vec3f& direction, const vec3f& light);
