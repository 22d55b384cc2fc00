#pragma once
// The ground under the surface view: the lower half of the unit sphere in the horizon frame,
// made once as a vertex array, and the tests that leave it and its compass out when the view
// looks over them.

#include <cstdint>
#include <vector>

#include "foundation/math_types.h"

// Quads of 5 by 5 degrees (polar angle from the nadir 0..90, azimuth 0..360), four vertices each,
// x, y, z floats packed, in the order the ground has always been drawn in.
const std::vector<float>& ground_bowl_quads();

// The runs of consecutive quads of ground_bowl_quads() (first vertex and count of vertices)
// that may reach a pixel through the view volume of the column-major GL matrices (object to
// eye, eye to clip): a quad is left out only when its corners' ball lies wholly outside one of
// the volume's planes.
struct vertex_runs {
    std::vector<std::int32_t> first, count;
};
vertex_runs ground_quads_in_view(const double* modelview, const double* projection);

// Whether the ball of the given centre and radius may reach the view: false only when it lies
// wholly outside one of the planes.
bool ball_in_view(const double* modelview, const double* projection, const vec3d& centre,
                  double radius);
