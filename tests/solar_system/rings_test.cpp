// Ring meshes and their shading by the angle between the viewer and the sunlight.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solar_system/planet_rings.h"

namespace {

constexpr double pi = 3.141592653589793;

}  // namespace

TEST(rings, meshes_span_their_radii_and_close_the_circle) {
    struct row {
        const char* name;
        const ring_mesh* mesh;
        float inner, outer;
    };
    const row rows[] = {
        {"Saturn", ring_mesh_of(5), 1.236f, 2.329f},
        {"Uranus", ring_mesh_of(6), 1.487f, 2.001f},
    };
    for (const row& r : rows) {
        ASSERT_NE(r.mesh, nullptr) << r.name;
        const ring_mesh& m = *r.mesh;
        ASSERT_EQ(m.vertices.size(), std::size_t(ring_radius_count * ring_angle_count)) << r.name;
        for (int k = 0; k < ring_radius_count; ++k) {
            const float expected = r.inner + static_cast<float>(k) * (r.outer - r.inner) / 29;
            for (int j : {0, 45, 90, 137}) {
                const vec3f& v = m.vertex(k, j);
                EXPECT_NEAR(std::hypot(v.x, v.y), expected, 1e-5) << r.name << " k " << k;
                EXPECT_EQ(v.z, 0.0f);
            }
            // The last angle lands on the first: no seam.
            EXPECT_NEAR(m.vertex(k, 180).x, m.vertex(k, 0).x, 1e-5) << r.name;
            EXPECT_NEAR(m.vertex(k, 180).y, m.vertex(k, 0).y, 1e-5) << r.name;
            EXPECT_FLOAT_EQ(m.radial_texture[static_cast<std::size_t>(k)], k / 29.0f);
        }
        EXPECT_FLOAT_EQ(m.vertex(0, 0).x, r.inner) << r.name;
        EXPECT_NEAR(m.vertex(29, 0).x, r.outer, 1e-6) << r.name;
        // Two degrees a step, counter-clockwise.
        EXPECT_NEAR(std::atan2(m.vertex(10, 45).y, m.vertex(10, 45).x), pi / 2, 1e-6) << r.name;
    }
    EXPECT_EQ(ring_mesh_of(4), nullptr);
}

TEST(rings, brightness_by_the_angle_between_viewer_and_sun) {
    struct row {
        const char* name;
        vec3d to_eye, to_sun;
        float expected;
    };
    const row rows[] = {
        {"seen from the Sun's side", {0, 0, 3}, {0, 0, 1}, 1.0f},
        {"against the Sun", {0, 0, -2}, {0, 0, 1}, 0.0f},
        {"edge-on, light across", {1, 0, 0}, {0, 0, 1}, 0.5f},
        {"45 degrees off", {1, 0, 1}, {0, 0, 1}, 0.75f},
        {"no light direction", {0, 0, 1}, {0, 0, 0}, 0.5f},
    };
    for (const row& r : rows)
        EXPECT_NEAR(ring_brightness(r.to_eye, r.to_sun), r.expected, 1e-6) << r.name;
}

// The table sees each vertex from the eye through the model-view, not the ring as one plane:
// at the outer edge the line of sight leans away from the ring's axis.
TEST(rings, brightness_table_follows_each_vertex_through_the_modelview) {
    ring_mesh mesh;
    build_ring_mesh(mesh, 1, 2);
    // The ring 10 units in front of the eye, face-on, lit from behind the eye.
    const double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
    std::vector<float> b;
    ring_brightness_table(mesh, modelview, {0, 0, 1}, b);
    ASSERT_EQ(b.size(), mesh.vertices.size());
    const double lean_inner = std::atan(1.0 / 10), lean_outer = std::atan(2.0 / 10);
    EXPECT_NEAR(b[0], 1 - lean_inner / pi, 1e-5);
    EXPECT_NEAR(b[29 * ring_angle_count + 77], 1 - lean_outer / pi, 1e-5);
    // Lit from beyond the ring: the near side is dark.
    ring_brightness_table(mesh, modelview, {0, 0, -1}, b);
    EXPECT_NEAR(b[0], lean_inner / pi, 1e-5);
}
