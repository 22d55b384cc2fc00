#pragma once
// A small 3DS writer and the shapes the spacecraft models are made of. Parts are built in the
// program's axes (y up); the writer turns them into the file's Z-up axes, so that the reader
// gives back what was built.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/math_types.h"

struct material_spec_3ds {
    std::string name;
    std::array<float, 3> ambient{0.2f, 0.2f, 0.2f};
    std::array<float, 3> diffuse{0.8f, 0.8f, 0.8f};
    std::array<float, 3> specular{1, 1, 1};
    int shininess_percent = 20;  // the specular colour's weight
    int strength_percent = 30;   // the highlight's sharpness
    bool two_sided = false;
};

struct triangle_spec_3ds {
    std::uint16_t a = 0, b = 0, c = 0;
    std::uint32_t smoothing = 0;
    int material = 0;
};

struct mesh_part_3ds {
    std::string name;
    std::vector<vec3f> vertices;  // program axes
    std::vector<triangle_spec_3ds> faces;
};

struct model_spec_3ds {
    std::vector<material_spec_3ds> materials;
    std::vector<mesh_part_3ds> parts;
};

// The file's bytes: main chunk, version, editor chunk with the materials, then one named
// object per part with its vertices, faces, material groups and smoothing groups.
std::string encode_3ds(const model_spec_3ds& model);
bool write_3ds_file(const std::string& path, const model_spec_3ds& model);

// Shapes, appended to a part with their faces wound outward (counter-clockwise seen from
// outside). axis gives a shape's direction; it need not be unit length.
// A closed n-sided prism (a cylinder when smooth: its sides share smoothing group 1).
void add_prism(mesh_part_3ds& part, int material, const vec3d& base, const vec3d& axis,
               double radius, double length, int sides, bool smooth);
// A box with the half sizes along x, y and z.
void add_box(mesh_part_3ds& part, int material, const vec3d& centre, const vec3d& half);
// A paraboloid dish of the given rim radius and depth; it opens toward axis (its inner
// surface faces that way) and its vertex sits at base.
void add_dish(mesh_part_3ds& part, int material, const vec3d& base, const vec3d& axis,
              double radius, double depth, int rings, int segments);
// A cone (or frustum when top_radius > 0) from base along axis, closed at both ends.
void add_cone(mesh_part_3ds& part, int material, const vec3d& base, const vec3d& axis,
              double base_radius, double top_radius, double length, int segments);
// A thin rod from a to b (a square prism).
void add_rod(mesh_part_3ds& part, int material, const vec3d& a, const vec3d& b, double radius);

// The project's own simple models of the craft: "Pioneer.3ds" (Pioneer 10 and 11),
// "Voyager.3ds" (Voyager 1 and 2) and "Cassini.3ds" (with its Huygens probe). Sizes in
// metres; the high-gain dish faces -z, toward the Earth as the program turns them.
model_spec_3ds pioneer_model();
model_spec_3ds voyager_model();
model_spec_3ds cassini_model();
