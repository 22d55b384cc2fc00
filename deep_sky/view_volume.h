#pragma once
// The planes of a GL view volume in an object's own coordinates, to leave out before any GL
// work what cannot reach a pixel.
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "foundation/math_types.h"

// Each plane (a, b, c, d): a point is in the volume only where a x + b y + c z + d >= 0 for all
// six (w +- x, w +- y, w +- z of clip = P * MV).
struct view_planes {
    double n[6][4];
    double normal_length[6];  // |(a, b, c)|: how far a unit radius reaches across the plane
    double size[6];           // |a| + |b| + |c| + |d|: the scale of its rounding
};
// From the column-major GL matrices, object to eye and eye to clip.
view_planes view_planes_of(const double* modelview, const double* projection);

// True only when the ball lies wholly outside one of the planes (with a margin for rounding;
// broken numbers never count as outside).
bool ball_outside(const view_planes& planes, const vec3d& centre, double radius);

struct view_ball {
    vec3d centre;
    double radius = 0;
};
// The ball round the given vertices of a packed x, y, z array: their mean, out to the farthest
// of them and a hair more (a flat polygon lies in the hull of its corners).
view_ball ball_around(const std::vector<float>& xyz, std::initializer_list<std::size_t> vertices);
