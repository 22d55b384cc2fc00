#pragma once
// The rings of Saturn and Uranus: a flat annulus per planet in its equatorial plane, shaded per
// vertex by the angle between the way to the viewer and the sunlight, so that a ring seen from
// the lit side is bright and one seen against the Sun dark.
#include <array>
#include <vector>

#include "foundation/math_types.h"

constexpr int ring_radius_count = 30;
constexpr int ring_angle_count = 181;  // the last angle closes the circle on the first

struct ring_mesh {
    float inner = 0, outer = 0;  // equatorial radii of the planet
    // ring_radius_count x ring_angle_count vertices (x, y, 0), radius by radius.
    std::vector<vec3f> vertices;
    std::array<float, ring_radius_count> radial_texture{};  // k / 29
    const vec3f& vertex(int k, int j) const {
        return vertices[static_cast<std::size_t>(k * ring_angle_count + j)];
    }
};

// Radius k is inner + k (outer - inner) / 29; angle j is j x 2 pi / 180 as a float.
void build_ring_mesh(ring_mesh& mesh, float inner, float outer);

// Built before start-up. The drawn radii are wider than the shape table's for Saturn.
extern const ring_mesh saturn_ring_mesh;
extern const ring_mesh uranus_ring_mesh;
// Saturn's (5) or Uranus's (6) mesh; null for a planet without rings.
const ring_mesh* ring_mesh_of(int planet);

// Grey level of a ring point: 1 - angle(to_eye, to_sun) / pi. Both need not be unit vectors;
// a zero vector gives 0.5 (no direction known).
float ring_brightness(const vec3d& to_eye, const vec3d& to_sun);

// The brightness of every vertex seen through a column-major model-view (eye at the origin)
// with the light direction given in eye coordinates; out is resized to the vertex count.
void ring_brightness_table(const ring_mesh& mesh, const double modelview[16],
                           const vec3d& light_eye, std::vector<float>& out);

// Draws the mesh in the current model-view (the planet's body frame scaled to its radius) with
// the ring texture the caller bound; light 0 gives the Sun's direction.
void draw_rings(const ring_mesh& mesh);
