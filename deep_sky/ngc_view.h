#pragma once
// Where the NGC layer puts an object on the sky sphere, and which objects it draws.
#include <vector>

#include "deep_sky/ngc_catalogue.h"
#include "foundation/math_types.h"

// Just inside the sphere, so that the points and labels lie in front of the lines on it.
inline constexpr double ngc_sphere = 0.9955;

// The scene-frame direction of J2000 equatorial degrees, of length ngc_sphere.
vec3d ngc_sky_direction(float ra_deg, float dec_deg);

// The objects of the map that have a name, in increasing number; made again only when the
// catalogue changed (ngc_catalogue_changed).
const std::vector<const ngc_object*>& named_ngc_objects();
