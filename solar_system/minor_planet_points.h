#pragma once
// The point cloud of every minor body in the near depth layer: which bodies show at this view
// distance, how bright (shaded by the phase angle), and one vertex array for the whole cloud.
#include <cstdint>
#include <vector>

#include "foundation/math_types.h"

struct minor_planet_orbit_arrays;

struct minor_point_vertex {
    float x, y, z;  // parsecs, relative to the camera
    std::uint8_t r, g, b, a;
};

// The cloud's overall alpha and point size for view distance L (parsecs) and the view's pixel
// angle; false when the cloud is not drawn at this distance (beyond 50000 AU or within 4 AU).
bool minor_point_cloud_style(double view_distance, double pixel_angle, float& alpha, float& size);

// 0.5 .. 1: full when the body shows the camera its lit side, half when it turns its dark side.
// p the body and camera positions relative to the Sun.
float phase_brightness(const vec3d& p, const vec3d& camera);

struct minor_point_pass {
    vec3d camera;              // parsecs
    double view_distance = 0;  // parsecs
    float alpha = 1;           // from minor_point_cloud_style
    bool asteroids = true;     // the groups' display switches
    bool trans_neptunian = true;
};

// Fills out (emptied first) with one vertex per body that shows; returns the count.
std::size_t build_minor_planet_points(const minor_planet_orbit_arrays& orbits,
                                      const minor_point_pass& pass,
                                      std::vector<minor_point_vertex>& out);
