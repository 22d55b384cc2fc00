// 3DS models: the chunk reader on small hand-made files (damaged ones among them), the
// smoothing-group normals and the fitting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "foundation/model_3ds.h"
#include "foundation/record_bytes.h"

namespace {

// A chunk is a 16-bit id, a 32-bit length and the payload. The length counts its own 6-byte
// header, so a 2-byte payload is stored with length 8.
std::string chunk(std::uint16_t id, const std::string& payload) {
    std::string out;
    append_le_u16(out, id);
    append_le_u32(out, static_cast<std::uint32_t>(payload.size() + 6));
    return out + payload;
}

std::string u16(std::uint16_t v) {
    std::string s;
    append_le_u16(s, v);
    return s;
}

std::string f32s(std::initializer_list<float> values) {
    std::string s;
    for (const float v : values) append_le_f32(s, v);
    return s;
}

// The 16-bit count comes first, then three floats for each vertex in the file's own axes.
std::string vertices(const std::vector<vec3f>& file_xyz) {
    std::string s = u16(static_cast<std::uint16_t>(file_xyz.size()));
    for (const vec3f& v : file_xyz) s += f32s({v.x, v.y, v.z});
    return chunk(0x4110, s);
}

// Each face takes four 16-bit words: three vertex numbers and one further word, set here to 7.
// Child chunks follow the list inside the same chunk, so their start depends on the face count.
std::string faces(const std::vector<std::array<std::uint16_t, 3>>& list,
                  const std::string& children) {
    std::string s = u16(static_cast<std::uint16_t>(list.size()));
    for (const auto& f : list) s += u16(f[0]) + u16(f[1]) + u16(f[2]) + u16(7);
    return chunk(0x4120, s + children);
}

// The name ends with a NUL, and the face numbers refer to positions in the file's face list,
// including faces the reader later drops.
std::string group(const std::string& material, const std::vector<std::uint16_t>& numbers) {
    std::string s = material + '\0' + u16(static_cast<std::uint16_t>(numbers.size()));
    for (const std::uint16_t n : numbers) s += u16(n);
    return chunk(0x4130, s);
}

// The mesh chunk follows directly after the NUL of the object's name, so without that NUL the
// reader cannot tell where the children begin.
std::string object(const std::string& name, const std::string& mesh) {
    return chunk(0x4000, name + '\0' + chunk(0x4100, mesh));
}

std::string file(const std::string& editor) {
    return chunk(0x4D4D, chunk(0x3D3D, editor));
}

// A unit square in the file's x-y plane as two faces, and a lone point.
const std::vector<vec3f> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

bool read(model_3ds& m, const std::string& bytes) {
    return read_3ds_model_bytes(m, reinterpret_cast<const unsigned char*>(bytes.data()),
                                bytes.size());
}

// Everything a drawer indexes lies inside its list.
void expect_consistent(const model_3ds& m) {
    for (const object_3ds& o : m.objects) {
        for (const face_3ds& f : o.faces)
            for (int c = 0; c < 3; ++c) {
                EXPECT_GE(f.vertex[c], 0);
                EXPECT_LT(f.vertex[c], static_cast<int>(o.vertices.size()));
                // No lower bound is checked here, because a corner without a smoothed normal holds
                // -1.
                EXPECT_LT(f.normal[c], static_cast<int>(o.normals.size()));
                // Adding the components checks all three at once, since a NaN or an infinity in
                // one of them makes the sum non-finite.
                EXPECT_TRUE(std::isfinite(f.face_normal.x + f.face_normal.y + f.face_normal.z));
            }
        for (const vec3f& n : o.normals) EXPECT_TRUE(std::isfinite(n.x + n.y + n.z));
        for (const material_group_3ds& g : o.material_groups) {
            // An index equal to the list size is allowed and means the default material.
            EXPECT_LE(g.material, static_cast<int>(m.materials.size()));
            for (const std::uint16_t f : g.faces) EXPECT_LT(f, o.faces.size());
        }
    }
}

std::string material(const std::string& name, const std::string& extra) {
    return chunk(0xAFFF, chunk(0xA000, name + '\0') + extra);
}

// The value sits in a chunk of its own inside the property chunk, not directly in the payload.
std::string percent(std::uint16_t id, std::uint16_t value) {
    return chunk(id, chunk(0x0030, u16(value)));
}

}  // namespace

TEST(model_3ds_reader, reads_objects_materials_and_groups_into_program_axes) {
    // The length 12 is given because the text contains NUL bytes, at the first of which a plain C
    // string would end. It holds three little-endian masks, one for each face in the file, the
    // dropped one included.
    const std::string smooth = chunk(0x4150, std::string("\x01\0\0\0\x01\0\0\0\x01\0\0\0", 12));
    const std::string bytes = file(
        material("Gold", chunk(0xA020, chunk(0x0011, std::string("\xff\x80\x00", 3))) +
                             chunk(0xA030, chunk(0x0010, f32s({1, 0.5f, 0}))) +
                             percent(0xA040, 50) + percent(0xA041, 100) + chunk(0xA081, "") +
                             chunk(0xA200, chunk(0xA300, std::string("maps\\foil.jpg") + '\0') +
                                               chunk(0xA351, u16(1)))) +
        object("panel", vertices(square) + faces({{0, 1, 2}, {3, 3, 1}, {0, 2, 3}},
                                                 group("GOLD", {0, 1, 2}) + smooth)) +
        object("empty", vertices(square)));
    model_3ds m;
    ASSERT_TRUE(read(m, bytes));
    ASSERT_EQ(m.objects.size(), 1u) << "an object without faces is not added";
    const object_3ds& o = m.objects[0];
    EXPECT_EQ(o.name, "panel");
    // File (x, y, z) is the program's (x, z, -y).
    EXPECT_FLOAT_EQ(o.vertices[2].x, 1);
    EXPECT_FLOAT_EQ(o.vertices[2].y, 0);
    EXPECT_FLOAT_EQ(o.vertices[2].z, -1);
    ASSERT_EQ(o.faces.size(), 2u) << "face (3, 3, 1) is dropped";
    // The square winds counter-clockwise in the file's x-y plane, so its normal is the file's +z,
    // which becomes +y in the program's axes.
    EXPECT_NEAR(o.faces[0].face_normal.y, 1, 1e-6);
    ASSERT_EQ(o.material_groups.size(), 1u);
    EXPECT_EQ(o.material_groups[0].material, 0) << "names match without regard to case";
    // The file lists faces 0, 1 and 2. Face 1 is dropped, so file face 2 becomes face 1 and the
    // group has to be renumbered to match.
    EXPECT_EQ(o.material_groups[0].faces, (std::vector<std::uint16_t>{0, 1}));
    // Both faces in group 1 share vertices 0 and 2.
    EXPECT_EQ(o.normals.size(), 2u);
    EXPECT_EQ(o.faces[0].normal[1], -1) << "vertex 1 belongs to one face of the group";
    ASSERT_EQ(m.materials.size(), 1u);
    const material_3ds& g = m.materials[0];
    EXPECT_FLOAT_EQ(g.diffuse[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(g.diffuse[3], 1);
    // 0.1 x 50 x (1, 0.5, 0, 1), each at most 1.
    EXPECT_EQ(g.specular, (rgba_3ds{1, 1, 0, 1}));
    EXPECT_FLOAT_EQ(g.shininess, 128);
    EXPECT_TRUE(g.two_sided);
    EXPECT_TRUE(g.has_map);
    EXPECT_TRUE(g.decal);
    ASSERT_EQ(m.textures.size(), 1u);
    // The directory part is cut off, and a backslash counts as a separator whatever the platform.
    EXPECT_EQ(m.textures[0].file_name, "foil.jpg");
    expect_consistent(m);
}

TEST(model_3ds_reader, defaults_and_refusals) {
    model_3ds m;
    // Set beforehand to show that a refused read leaves the caller's model as it was.
    m.name = "kept";
    EXPECT_FALSE(read(m, chunk(0x3D3D, ""))) << "the first chunk must be the main chunk";
    EXPECT_FALSE(read_3ds_model(m, "/nonexistent/Voyager.3ds"));
    EXPECT_EQ(m.name, "kept");
    // No shininess percentage: the specular colour is black with alpha 0.
    ASSERT_TRUE(
        read(m, file(material("plain", chunk(0xA030, chunk(0x0010, f32s({1, 1, 1})))) +
                     object("a", vertices(square) + faces({{0, 1, 2}}, group("nothing", {0}))))));
    ASSERT_EQ(m.objects.size(), 1u);
    ASSERT_EQ(m.materials.size(), 1u);
    EXPECT_EQ(m.materials[0].specular, (rgba_3ds{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(m.materials[0].shininess, 1);
    // An unknown material name takes the index past the list: the default material draws it.
    EXPECT_EQ(m.objects[0].material_groups[0].material, 1);
}

TEST(model_3ds_reader, a_model_is_named_by_its_file_name_alone) {
    const std::string path = ::testing::TempDir() + "Probe.3ds";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the model is read back from the same path.
    std::ofstream(path, std::ios::binary)
        << file(object("a", vertices(square) + faces({{0, 1, 2}}, "")));
    model_3ds m;
    ASSERT_TRUE(read_3ds_model(m, path));
    EXPECT_EQ(m.name, "Probe.3ds");
    std::remove(path.c_str());
}

// Each damage must end in a model whose indices all hold, without a hang or a read outside
// the bytes (the sanitizers watch the latter).
TEST(model_3ds_reader, damaged_chunks_are_bounded) {
    // Overwrites the 4-byte length that follows the 2-byte id and leaves the payload as it is, so
    // the stated and the real size disagree.
    auto with_length = [](std::string c, std::uint32_t length) {
        unsigned char b[4];
        put_le_u32(b, length);
        c.replace(2, 4, reinterpret_cast<const char*>(b), 4);
        return c;
    };
    const std::string good_mesh = vertices(square) + faces({{0, 1, 2}, {0, 2, 3}}, "");
    // The two numbers are the objects that must survive and the faces in the first of them. In the
    // case with vertex number 9, for example, only four vertices exist, so that face is dropped
    // and one of the two remains.
    struct damage {
        const char* what;
        std::string bytes;
        std::size_t objects;
        std::size_t faces;
    } cases[] = {
        {"a child of length 0 ends its level",
         file(object("a", good_mesh) + with_length(chunk(0x1234, ""), 0) + object("b", good_mesh)),
         1, 2},
        {"a child of length 5",
         file(object("a", with_length(vertices(square), 5) + faces({{0, 1, 2}}, ""))), 0, 0},
        {"a length past the parent is cut there",
         file(object("a", vertices(square) + with_length(faces({{0, 1, 2}}, ""), 0x7fffffff))), 1,
         1},
        {"a vertex count past the chunk",
         file(object("a", with_length(vertices(square), 6 + 2 + 12 * 2) + faces({{0, 1, 2}}, ""))),
         0, 0},
        {"vertex indices past the vertex list",
         file(object("a", vertices(square) + faces({{0, 1, 9}, {0, 1, 2}}, ""))), 1, 1},
        {"material-group face numbers past the face list",
         file(object("a", vertices(square) + faces({{0, 1, 2}}, group("x", {0, 5, 65535})))), 1, 1},
        {"smoothing masks shorter than the face list",
         file(object("a", vertices(square) + faces({{0, 1, 2}, {0, 2, 3}},
                                                   chunk(0x4150, std::string("\x01\0\0\0", 4))))),
         1, 2},
        {"a second vertex list drops the first faces and their face numbers",
         file(object("a", vertices(square) + faces({{0, 1, 2}, {0, 2, 3}}, group("x", {0, 1})) +
                              vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}) +
                              chunk(0x4150, std::string(8, '\x01')) + group("x", {0, 1}) +
                              faces({{0, 1, 2}}, ""))),
         1, 1},
        {"a name without its NUL", file(chunk(0x4000, "unterminated")), 0, 0},
        {"texture coordinates counted past the chunk",
         file(object("a", vertices(square) + faces({{0, 1, 2}}, "") +
                              chunk(0x4140, u16(60000) + f32s({0, 0})))),
         1, 1},
    };
    for (const damage& d : cases) {
        model_3ds m;
        // Damage inside the main chunk is not a refusal: the read succeeds and keeps what could be
        // used.
        ASSERT_TRUE(read(m, d.bytes)) << d.what;
        ASSERT_EQ(m.objects.size(), d.objects) << d.what;
        // Without an object there is no first element to look into.
        if (d.objects) {
            EXPECT_EQ(m.objects[0].faces.size(), d.faces) << d.what;
        }
        expect_consistent(m);
    }
    // Chunks nested without end (an editor chunk in an editor chunk, ...) do not exhaust the
    // stack.
    std::string nested = object("deep", good_mesh);
    // Each round wraps the previous bytes in one more header, so the object ends up 2000 levels
    // deep.
    for (int i = 0; i < 2000; ++i) nested = chunk(0x3D3D, nested);
    model_3ds m;
    EXPECT_TRUE(read(m, chunk(0x4D4D, nested)));
    // The object lies below the depth the reader will follow, so the read succeeds without finding
    // it.
    EXPECT_TRUE(m.objects.empty());
}

TEST(model_3ds_reader, every_truncation_keeps_what_was_read) {
    const std::string bytes =
        file(material("m", percent(0xA040, 20)) +
             object("a", vertices(square) +
                             faces({{0, 1, 2}, {0, 2, 3}},
                                   group("m", {0, 1}) + chunk(0x4150, std::string(8, '\x01')))) +
             object("b", vertices(square) + faces({{0, 1, 2}}, "")));
    // Remembers the count from the previous, shorter prefix, so the loop can check that more bytes
    // never lead to fewer objects.
    std::size_t last_objects = 0;
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        model_3ds m;
        const bool ok = read(m, bytes.substr(0, n));
        // The main chunk's 6-byte header is enough for acceptance, even when its length promises
        // more bytes than are there.
        EXPECT_EQ(ok, n >= 6) << n;
        expect_consistent(m);
        EXPECT_GE(m.objects.size(), last_objects) << "a longer prefix lost an object at " << n;
        last_objects = m.objects.size();
    }
    // Only the full text is certain to hold both objects, so this confirms that the loop really
    // reached them.
    EXPECT_EQ(last_objects, 2u);
}

namespace {

// Builds an object directly, without file bytes or a change of axes. All points are added before
// any face, because the face normal is computed from the vertex list.
object_3ds object_of(const std::vector<vec3f>& points,
                     const std::vector<std::array<int, 3>>& list) {
    object_3ds o = make_object_3ds("test");
    for (const vec3f& p : points) add_vertex_3ds(o, p);
    for (const auto& k : list) {
        face_3ds f;
        // The texture coordinate numbers simply repeat the vertex numbers, as these tests do not
        // examine them.
        for (int c = 0; c < 3; ++c) f.vertex[c] = f.texcoord[c] = k[static_cast<std::size_t>(c)];
        f.face_normal = face_normal(o.vertices, f);
        add_face_3ds(o, f);
    }
    return o;
}

}  // namespace

TEST(model_3ds_normals, shared_vertices_of_a_group_get_the_mean_normal) {
    // Two faces folded 90 degrees along the edge (0, 1).
    object_3ds o = object_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {1, 0, 3}});
    // The last list holds one mask for each face, and two faces smooth together where they share a
    // set bit.
    smooth_normals_3ds(o, {0, 1}, {1, 1});
    // Only vertices 0 and 1 belong to both faces, so two normals are made and the third corner of
    // each face keeps -1.
    ASSERT_EQ(o.normals.size(), 2u);
    EXPECT_EQ(o.faces[0].normal[2], -1);
    EXPECT_EQ(o.faces[1].normal[2], -1);
    // Face 0 points along +z and face 1 along +y. Their mean, brought to unit length, is (0,
    // 0.707, 0.707).
    const vec3f n = o.normals[static_cast<std::size_t>(o.faces[0].normal[0])];
    EXPECT_NEAR(n.y, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(n.z, std::sqrt(0.5), 1e-6);
    // In groups 1 and 2 (bit 0 and bit 1) the later group's normals stand.
    object_3ds twice =
        object_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {1, 0, 3}});
    // A mask of 3 sets both bits, so each group adds its own two normals. The first pair takes
    // indices 0 and 1, the second 2 and 3, and the corners end up pointing at the second pair.
    smooth_normals_3ds(twice, {0, 1}, {3, 3});
    EXPECT_EQ(twice.normals.size(), 4u);
    EXPECT_EQ(twice.faces[0].normal[0], 2);
}

TEST(model_3ds_normals, faces_without_area_take_no_part) {
    // Face 1 is a sliver with all three corners on one line: its normal is zero, and it
    // must not turn the shared vertices' normals into NaN or pull them aside.
    object_3ds o = object_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}}, {{0, 1, 2}, {0, 1, 3}});
    EXPECT_EQ(o.faces[1].face_normal.x, 0);
    EXPECT_EQ(o.faces[1].face_normal.z, 0);
    // With the sliver left out, vertices 0 and 1 belong to a single face that has an area. Nothing
    // is left to average, so no normal is added and every corner keeps -1.
    smooth_normals_3ds(o, {0, 1}, {1, 1});
    EXPECT_TRUE(o.normals.empty());
    for (const face_3ds& f : o.faces)
        for (const int k : f.normal) EXPECT_EQ(k, -1);
}

TEST(model_3ds_fit, centres_and_scales_to_the_largest_extent) {
    model_3ds m;
    m.objects.push_back(object_of({{-2, 0, 0}, {2, 1, 1}}, {}));
    // The x extent of 4 is the largest, so the scale is 1 / 4 = 0.25. The offset is the negated
    // centre of the box, for example -(0 + 1) / 2 = -0.5 in y.
    fit_model_3ds(m, 1.0f);
    EXPECT_FLOAT_EQ(m.offset.x, 0);
    EXPECT_FLOAT_EQ(m.offset.y, -0.5f);
    EXPECT_FLOAT_EQ(m.offset.z, -0.5f);
    EXPECT_FLOAT_EQ(m.scale, 0.25f);
    // One point has no extent: the scale stays finite.
    model_3ds point;
    point.objects.push_back(object_of({{3, 3, 3}}, {}));
    fit_model_3ds(point, 1.0f);
    // Dividing the target size by an extent of 0 would give infinity, so the scale falls back to 1
    // while the offset still centres the point.
    EXPECT_FLOAT_EQ(point.scale, 1);
    EXPECT_FLOAT_EQ(point.offset.x, -3);
    // Nothing to fit: offset and scale stay.
    model_3ds empty;
    // A value other than 1 is used, so that a reset to the fallback scale would be noticed.
    empty.scale = 2;
    fit_model_3ds(empty, 1.0f);
    EXPECT_FLOAT_EQ(empty.scale, 2);
    // Small requests are raised to 65536, while 40000 doubles to 80000, already above that floor.
    EXPECT_EQ(next_capacity_3ds(10), 65536u);
    EXPECT_EQ(next_capacity_3ds(40000), 80000u);
}
