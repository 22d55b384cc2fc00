#pragma once
// How much dust of our galaxy lies between two points of the scene: the optical depth of the
// smooth dust layer (scale length 3800 pc, height 186 pc, 0.004 per parsec at the centre; no
// dust map), for dimming model stars and globular clusters behind the disc.
#include "foundation/math_types.h"

// Optical depth along the segment from `from` to `point` (scene frame, parsecs), marched with
// the configured GalaxyRayStepLength. The march stops once the sum passes limit and returns that
// sum. Segments outside the model's bounding sphere add nothing.
float dust_optical_depth(const vec3f& point, const vec3f& from, float limit);

// The same between two points of the model frame, with the step length given.
float march_dust_column(const vec3f& point, const vec3f& from, float limit, float step_length);
