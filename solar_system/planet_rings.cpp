/*
 * Builds the flat ring meshes and computes the grey level of their points. The two meshes are made
 * once during static initialisation and handed out by planet index. The brightness table walks a
 * mesh in stored order, so entry i belongs to vertex i, and asks ring_brightness for each value.
 */
#include "solar_system/planet_rings.h"

#include <algorithm>
#include <cmath>

#include "foundation/math3d.h"

namespace {

ring_mesh make_ring_mesh(float inner, float outer) {
    ring_mesh mesh;
    build_ring_mesh(mesh, inner, outer);
    return mesh;
}

}  // namespace

const ring_mesh saturn_ring_mesh = make_ring_mesh(1.236f, 2.329f);
const ring_mesh uranus_ring_mesh = make_ring_mesh(1.487f, 2.001f);

void build_ring_mesh(ring_mesh& mesh, float inner, float outer) {
    mesh.inner = inner;
    mesh.outer = outer;
    mesh.vertices.assign(static_cast<std::size_t>(ring_radius_count * ring_angle_count), {});
    const float step = (outer - inner) / static_cast<float>(ring_radius_count - 1);
    for (int k = 0; k < ring_radius_count; ++k) {
        const float r = inner + static_cast<float>(k) * step;
        mesh.radial_texture[static_cast<std::size_t>(k)] =
            static_cast<float>(k) / static_cast<float>(ring_radius_count - 1);
        for (int j = 0; j < ring_angle_count; ++j) {
            // 180 steps make the circle: j = 45 is a quarter turn, and j = 180 repeats j = 0 up to
            // float rounding.
            const float a = static_cast<float>(j) * 6.283185306f / 180.0f;
            mesh.vertices[static_cast<std::size_t>(k * ring_angle_count + j)] = {
                r * std::cos(a), r * std::sin(a), 0.0f};
        }
    }
}

const ring_mesh* ring_mesh_of(int planet) {
    switch (planet) {
        case 5:
            return &saturn_ring_mesh;
        case 6:
            return &uranus_ring_mesh;
        default:
            return nullptr;
    }
}

float ring_brightness(const vec3d& to_eye, const vec3d& to_sun) {
    const double a = length_vec3d(to_eye), b = length_vec3d(to_sun);
    if (!(a > 0) || !(b > 0)) return 0.5f;
    // The clamp keeps rounding from taking acos out of its domain. Equal directions then give 1, a
    // right angle 0.5 and opposite ones 0.
    const double c = std::clamp(dot_vec3d(to_eye, to_sun) / (a * b), -1.0, 1.0);
    return static_cast<float>(1 - std::acos(c) / 3.141592653);
}

void ring_brightness_table(const ring_mesh& mesh, const double m[16], const vec3d& light_eye,
                           std::vector<float>& out) {
    // Column m[8..10] is left out because z is 0, and the bottom row is ignored, so the matrix
    // must be affine.
    out.resize(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const vec3f& v = mesh.vertices[i];
        // Eye coordinates of (x, y, 0, 1); the vertex looks back at the eye along -P.
        const vec3d p{m[0] * v.x + m[4] * v.y + m[12], m[1] * v.x + m[5] * v.y + m[13],
                      m[2] * v.x + m[6] * v.y + m[14]};
        out[i] = ring_brightness({-p.x, -p.y, -p.z}, light_eye);
    }
}
