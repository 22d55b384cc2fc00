#pragma once
// Satellites, the Moon and body orientations. Start-up calls these now; their bodies come with that
// work.
#include "foundation/math_types.h"

bool planet_latitude_longitude(const vec3d& surface_point, double& latitude, double& longitude);
quatd surface_heading_frame(double latitude, double longitude, double azimuth);
