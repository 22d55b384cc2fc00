#pragma once
// The Sun's reflection on the Earth's oceans. Empty until that work comes.
#include "foundation/math_types.h"

struct view_state;
// Linear RGB of the glint seen from eye, the Sun at sun, the Earth at earth (scene units).
vec3f fresnel_glint(const vec3d& earth, const vec3d& eye, const vec3d& sun, double ground_radius_m,
                    int heights, double scale_height_m, double density, double intensity);
// Draws the glint in the Earth's model-view with the ocean mask bound.
void draw_sun_glint(const view_state& state, float r, float g, float b);
