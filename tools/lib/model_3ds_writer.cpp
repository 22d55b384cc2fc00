/*
 * Builds triangle meshes from simple solids and serialises them as 3DS bytes. The shape functions
 * append to a mesh part, so several shapes can share one; they take a frame along the axis, add
 * vertices, then add triangles whose winding is corrected against a reference direction.
 * encode_3ds then nests length-prefixed chunks from the inside out, since a chunk's length is
 * known only once its payload is finished. Vertex indices and counts are 16 bits wide, so a part
 * must stay within 65535 vertices and 65535 faces.
 */
#include "tools/lib/model_3ds_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "foundation/math3d.h"
#include "foundation/record_bytes.h"

namespace {

// A chunk: id, then the length counting its own 6 header bytes.
std::string chunk(std::uint16_t id, const std::string& payload) {
    std::string out;
    append_le_u16(out, id);
    // The length covers nested chunks too, because they are already part of the payload: the
    // 4-byte version payload gives a length of 10.
    append_le_u32(out, static_cast<std::uint32_t>(payload.size() + 6));
    return out + payload;
}

// The terminating zero is part of the stored name, so it counts in the enclosing chunk's length.
std::string c_string(const std::string& text) {
    return text + '\0';
}

// Clamps before scaling so that a component outside 0..1 cannot wrap in its byte; 0.2 becomes 51
// and 0.8 becomes 204. The three bytes sit in an inner chunk of their own, inside the one that
// says which colour it is.
std::string colour_chunk(std::uint16_t id, const std::array<float, 3>& c) {
    std::string bytes;
    for (const float v : c)
        bytes += static_cast<char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    return chunk(id, chunk(0x0011, bytes));
}

// Nested like a colour: the outer id names the property, the inner chunk holds the 16-bit value.
// The percentage is written as given, without a range check.
std::string percent_chunk(std::uint16_t id, int percent) {
    std::string value;
    append_le_u16(value, static_cast<std::uint16_t>(percent));
    return chunk(id, chunk(0x0030, value));
}

std::string material_chunk(const material_spec_3ds& m) {
    std::string body = chunk(0xA000, c_string(m.name));
    body += colour_chunk(0xA010, m.ambient);
    body += colour_chunk(0xA020, m.diffuse);
    body += colour_chunk(0xA030, m.specular);
    body += percent_chunk(0xA040, m.shininess_percent);
    body += percent_chunk(0xA041, m.strength_percent);
    // An empty chunk acts as a flag: its presence alone marks the material two-sided, so it must
    // be left out otherwise.
    if (m.two_sided) body += chunk(0xA081, "");
    std::string shading;
    append_le_u16(shading, 3);  // Phong
    body += chunk(0xA100, shading);
    return chunk(0xAFFF, body);
}

// Nests one part as object, mesh, then vertex and face lists. The material groups and smoothing
// values belong inside the face chunk, after the face array, and refer to faces by their position
// in that array, so the face order must be the same in all three.
std::string object_chunk(const mesh_part_3ds& part,
                         const std::vector<material_spec_3ds>& materials) {
    std::string vertices;
    append_le_u16(vertices, static_cast<std::uint16_t>(part.vertices.size()));
    for (const vec3f& v : part.vertices) {
        // Program (x, y, z) is the file's (x, -z, y).
        append_le_f32(vertices, v.x);
        // This is a quarter turn about x, not a mirroring, so the winding chosen by the shape
        // functions stays valid; (1, 2, 3) is written as (1, -3, 2).
        append_le_f32(vertices, -v.z);
        append_le_f32(vertices, v.y);
    }
    std::string faces;
    append_le_u16(faces, static_cast<std::uint16_t>(part.faces.size()));
    for (const triangle_spec_3ds& f : part.faces) {
        append_le_u16(faces, f.a);
        append_le_u16(faces, f.b);
        append_le_u16(faces, f.c);
        append_le_u16(faces, 7);  // edge visibility flags, unused by the reader
    }
    // Faces are grouped by material, and a group refers to its material by name, so names should
    // be unique within a model. A face whose material index lies outside the list ends up in no
    // group.
    for (std::size_t m = 0; m < materials.size(); ++m) {
        std::string numbers;
        std::uint16_t count = 0;
        for (std::size_t i = 0; i < part.faces.size(); ++i)
            if (part.faces[i].material == static_cast<int>(m)) {
                append_le_u16(numbers, static_cast<std::uint16_t>(i));
                ++count;
            }
        // A material this part does not use gets no group here, though it is still defined in the
        // editor chunk.
        if (count == 0) continue;
        std::string group = c_string(materials[m].name);
        append_le_u16(group, count);
        faces += chunk(0x4130, group + numbers);
    }
    // One 32-bit mask per face, in face order, including the zero masks of flat faces; skipping a
    // zero would shift the masks after it.
    std::string smoothing;
    for (const triangle_spec_3ds& f : part.faces) append_le_u32(smoothing, f.smoothing);
    faces += chunk(0x4150, smoothing);
    const std::string mesh = chunk(0x4110, vertices) + chunk(0x4120, faces);
    return chunk(0x4000, c_string(part.name) + chunk(0x4100, mesh));
}

struct frame {
    vec3d axis, u, v;  // unit: the shape's direction and two perpendiculars
};

// Gives u, v and axis mutually perpendicular directions of unit length, so that callers may pass
// an axis of any nonzero length and give the real length separately.
frame frame_of(const vec3d& axis) {
    frame f;
    f.axis = normalize_vec3d(axis);
    f.u = perpendicular_vec3d(f.axis);
    f.v = cross_vec3d(f.axis, f.u);
    return f;
}

// Cylindrical coordinates in the frame: angle 0 lies along u and a quarter turn along v, both at
// distance radius from the axis.
vec3d at(const vec3d& base, const frame& f, double along, double radius, double angle) {
    return add_vec3d(base, add_vec3d(scale_vec3d(f.axis, along),
                                     add_vec3d(scale_vec3d(f.u, radius * std::cos(angle)),
                                               scale_vec3d(f.v, radius * std::sin(angle)))));
}

// Returns the new vertex's index for use in faces. Points are computed in double and narrowed to
// float only here.
std::uint16_t add_point(mesh_part_3ds& part, const vec3d& p) {
    part.vertices.push_back(
        {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    return static_cast<std::uint16_t>(part.vertices.size() - 1);
}

vec3d point(const mesh_part_3ds& part, std::uint16_t i) {
    const vec3f& v = part.vertices[i];
    return {v.x, v.y, v.z};
}

// Adds the triangle wound so that its normal points along outward.
void add_triangle(mesh_part_3ds& part, int material, std::uint16_t a, std::uint16_t b,
                  std::uint16_t c, const vec3d& outward, std::uint32_t smoothing) {
    const vec3d n = cross_vec3d(subtract_vec3d(point(part, b), point(part, a)),
                                subtract_vec3d(point(part, c), point(part, a)));
    // Callers need not care about vertex order: a triangle facing the wrong way is turned round by
    // swapping two corners. A zero-area triangle gives a zero dot product and keeps its order.
    if (dot_vec3d(n, outward) < 0) std::swap(b, c);
    part.faces.push_back({a, b, c, smoothing, material});
}

vec3d centroid(const mesh_part_3ds& part, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    return scale_vec3d(add_vec3d(add_vec3d(point(part, a), point(part, b)), point(part, c)),
                       1.0 / 3);
}

// Faces of a closed convex solid, wound away from its centre.
void add_convex_triangle(mesh_part_3ds& part, int material, std::uint16_t a, std::uint16_t b,
                         std::uint16_t c, const vec3d& centre, std::uint32_t smoothing) {
    // The line from the centre to the triangle's centroid serves as the outward direction. That
    // holds only when centre lies inside a convex solid.
    add_triangle(part, material, a, b, c, subtract_vec3d(centroid(part, a, b, c), centre),
                 smoothing);
}

constexpr double two_pi = 2 * std::numbers::pi;

}  // namespace

std::string encode_3ds(const model_spec_3ds& model) {
    std::string version;
    append_le_u32(version, 3);
    std::string editor;
    for (const material_spec_3ds& m : model.materials) editor += material_chunk(m);
    for (const mesh_part_3ds& p : model.parts) editor += object_chunk(p, model.materials);
    return chunk(0x4D4D, chunk(0x0002, version) + chunk(0x3D3D, editor));
}

// Returns true only when all the bytes were written and the close succeeded. After a failure an
// incomplete file may remain at path.
bool write_3ds_file(const std::string& path, const model_spec_3ds& model) {
    const std::string bytes = encode_3ds(model);
    file_ptr f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
    // Buffered data may reach the disk only on closing, so that result counts too. release gives
    // up ownership first, which keeps file_ptr from closing the file a second time.
    return std::fclose(f.release()) == 0;
}

void add_cone(mesh_part_3ds& part, int material, const vec3d& base, const vec3d& axis,
              double base_radius, double top_radius, double length, int segments) {
    const frame f = frame_of(axis);
    const vec3d centre = add_vec3d(base, scale_vec3d(f.axis, length / 2));
    const std::uint16_t bottom_centre = add_point(part, base);
    const std::uint16_t top_centre = add_point(part, add_vec3d(base, scale_vec3d(f.axis, length)));
    // Rim points follow in pairs, bottom at even and top at odd offsets from here. Starting from
    // the current size keeps the indices right when the part already holds other shapes.
    const std::uint16_t first = static_cast<std::uint16_t>(part.vertices.size());
    for (int i = 0; i < segments; ++i) {
        const double angle = two_pi * i / segments;
        add_point(part, at(base, f, 0, base_radius, angle));
        add_point(part, at(base, f, length, top_radius, angle));
    }
    for (int i = 0; i < segments; ++i) {
        const auto b0 = static_cast<std::uint16_t>(first + 2 * i);
        const auto t0 = static_cast<std::uint16_t>(b0 + 1);
        // The modulo closes the ring: with 8 segments, segment 7 starts at offset 14 and ends at
        // offset 0.
        const auto b1 = static_cast<std::uint16_t>(first + 2 * ((i + 1) % segments));
        const auto t1 = static_cast<std::uint16_t>(b1 + 1);
        add_convex_triangle(part, material, b0, b1, t1, centre, 1);
        // With a zero top radius the top points coincide at the tip, so this triangle and the top
        // cap would have no area and are left out.
        if (top_radius > 0) add_convex_triangle(part, material, b0, t1, t0, centre, 1);
        add_convex_triangle(part, material, bottom_centre, b1, b0, centre, 0);
        if (top_radius > 0) add_convex_triangle(part, material, top_centre, t0, t1, centre, 0);
    }
}

void add_prism(mesh_part_3ds& part, int material, const vec3d& base, const vec3d& axis,
               double radius, double length, int sides, bool smooth) {
    const frame f = frame_of(axis);
    const vec3d centre = add_vec3d(base, scale_vec3d(f.axis, length / 2));
    const std::uint16_t bottom_centre = add_point(part, base);
    const std::uint16_t top_centre = add_point(part, add_vec3d(base, scale_vec3d(f.axis, length)));
    // Flat sides need corners of their own per side, or the sides would share normals.
    for (int i = 0; i < sides; ++i) {
        const double a0 = two_pi * i / sides, a1 = two_pi * (i + 1) / sides;
        const std::uint16_t b0 = add_point(part, at(base, f, 0, radius, a0));
        const std::uint16_t b1 = add_point(part, at(base, f, 0, radius, a1));
        const std::uint16_t t0 = add_point(part, at(base, f, length, radius, a0));
        const std::uint16_t t1 = add_point(part, at(base, f, length, radius, a1));
        // Only the side faces join the smoothing group; the caps stay at 0, which keeps the rims
        // sharp.
        const std::uint32_t group = smooth ? 1 : 0;
        add_convex_triangle(part, material, b0, b1, t1, centre, group);
        add_convex_triangle(part, material, b0, t1, t0, centre, group);
        add_convex_triangle(part, material, bottom_centre, b1, b0, centre, 0);
        add_convex_triangle(part, material, top_centre, t0, t1, centre, 0);
    }
    // At this point the last 4 * sides vertices and the last 4 * sides faces are those of this
    // prism, so both ranges can be counted back from the end.
    if (smooth) {
        // Smoothing works by shared vertices: weld the side corners that coincide.
        const std::size_t begin = part.vertices.size() - 4 * static_cast<std::size_t>(sides);
        const std::size_t face_begin = part.faces.size() - 4 * static_cast<std::size_t>(sides);
        for (std::size_t fi = face_begin; fi < part.faces.size(); ++fi) {
            triangle_spec_3ds& t = part.faces[fi];
            for (std::uint16_t* k : {&t.a, &t.b, &t.c}) {
                // The two cap centres come before the side corners and keep their indices.
                if (*k < begin) continue;
                const std::size_t local = *k - begin;
                // With 8 sides, local index 31 is side 7, corner 3, and becomes side 0, corner 2,
                // which is local index 2. The replaced vertices stay in the list unreferenced, so
                // no other index moves.
                const std::size_t side = local / 4, corner = local % 4;
                // Corner 1 (b1) and 3 (t1) of side i are corners 0 and 2 of side i + 1.
                if (corner == 1 || corner == 3)
                    *k = static_cast<std::uint16_t>(begin + 4 * ((side + 1) % sides) + corner - 1);
            }
        }
    }
}

void add_box(mesh_part_3ds& part, int material, const vec3d& centre, const vec3d& half) {
    for (int axis = 0; axis < 3; ++axis)
        for (const double sign : {-1.0, 1.0}) {
            // n is the face normal, and s and t are the next two axes in cyclic order, which span
            // the face. For the y faces s is z and t is x.
            vec3d n{}, s{}, t{};
            (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
            (axis == 0 ? s.y : axis == 1 ? s.z : s.x) = 1;
            (axis == 0 ? t.z : axis == 1 ? t.x : t.y) = 1;
            const double hn = axis == 0 ? half.x : axis == 1 ? half.y : half.z;
            const double hs = axis == 0 ? half.y : axis == 1 ? half.z : half.x;
            const double ht = axis == 0 ? half.z : axis == 1 ? half.x : half.y;
            const vec3d c = add_vec3d(centre, scale_vec3d(n, hn));
            // Four new corners per face, 24 in all, so that neighbouring faces share no vertices.
            // They run round the rectangle, which lets the diagonal from k[0] to k[2] split it
            // into two triangles.
            std::uint16_t k[4];
            for (int i = 0; i < 4; ++i) {
                const double ss = (i == 1 || i == 2) ? hs : -hs;
                const double tt = (i >= 2) ? ht : -ht;
                k[i] = add_point(part,
                                 add_vec3d(c, add_vec3d(scale_vec3d(s, ss), scale_vec3d(t, tt))));
            }
            add_triangle(part, material, k[0], k[1], k[2], n, 0);
            add_triangle(part, material, k[0], k[2], k[3], n, 0);
        }
}

void add_dish(mesh_part_3ds& part, int material, const vec3d& base, const vec3d& axis,
              double radius, double depth, int rings, int segments) {
    const frame f = frame_of(axis);
    const std::uint16_t apex = add_point(part, base);
    const std::uint16_t first = static_cast<std::uint16_t>(part.vertices.size());
    for (int r = 1; r <= rings; ++r) {
        const double rho = radius * r / rings;
        // Height grows with the square of the distance from the axis: halfway out, the surface has
        // risen a quarter of the depth, and the last ring lies exactly at radius and depth.
        const double along = depth * (rho / radius) * (rho / radius);
        for (int i = 0; i < segments; ++i)
            add_point(part, at(base, f, along, rho, two_pi * i / segments));
    }
    // The inner surface faces the opening: toward the focus, which lies on the axis.
    const vec3d focus = add_vec3d(base, scale_vec3d(f.axis, radius * radius / (4 * depth)));
    auto ring = [&](int r, int i) {
        return static_cast<std::uint16_t>(first + (r - 1) * segments + (i % segments));
    };
    // Each segment is one triangle at the apex followed by two per gap between rings. This is a
    // single sheet, so whether its back shows depends on the material being two-sided.
    for (int i = 0; i < segments; ++i) {
        const std::uint16_t a = ring(1, i), b = ring(1, i + 1);
        add_triangle(part, material, apex, a, b, subtract_vec3d(focus, centroid(part, apex, a, b)),
                     1);
        for (int r = 1; r < rings; ++r) {
            const std::uint16_t p = ring(r, i), q = ring(r, i + 1), s = ring(r + 1, i),
                                t = ring(r + 1, i + 1);
            add_triangle(part, material, p, s, t, subtract_vec3d(focus, centroid(part, p, s, t)),
                         1);
            add_triangle(part, material, p, t, q, subtract_vec3d(focus, centroid(part, p, t, q)),
                         1);
        }
    }
}

void add_rod(mesh_part_3ds& part, int material, const vec3d& a, const vec3d& b, double radius) {
    const vec3d d = subtract_vec3d(b, a);
    // The radius runs from the centre line to a corner, so the square's side is about 1.41 times
    // the radius.
    add_prism(part, material, a, d, radius, length_vec3d(d), 4, false);
}
