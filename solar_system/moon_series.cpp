#include "solar_system/moon_series.h"

vec3d moon_position(double) { return {384400.0, 0.0, 0.0}; }
