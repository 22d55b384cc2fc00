// The 3DS chunk reader. The whole file is read into memory and every chunk is bounded by its
// parent: a length below the 6 header bytes ends its level (it cannot be stepped over), a
// length past the parent is cut at the parent's end, and every count and index read from the
// file is checked against what the chunk and the object really hold.
#include <algorithm>
#include <cmath>

#include "foundation/model_3ds.h"
#include "foundation/record_bytes.h"
#include "foundation/text_encoding.h"
#include "platform/ini_file.h"

namespace {

constexpr std::uint16_t chunk_main = 0x4D4D;
constexpr std::uint16_t chunk_version = 0x0002;
constexpr std::uint16_t chunk_editor = 0x3D3D;
constexpr std::uint16_t chunk_object = 0x4000;
constexpr std::uint16_t chunk_hidden = 0x4010;
constexpr std::uint16_t chunk_mesh = 0x4100;
constexpr std::uint16_t chunk_vertices = 0x4110;
constexpr std::uint16_t chunk_faces = 0x4120;
constexpr std::uint16_t chunk_material_group = 0x4130;
constexpr std::uint16_t chunk_texcoords = 0x4140;
constexpr std::uint16_t chunk_smoothing = 0x4150;
constexpr std::uint16_t chunk_material = 0xAFFF;
constexpr std::uint16_t chunk_material_name = 0xA000;
constexpr std::uint16_t chunk_ambient = 0xA010;
constexpr std::uint16_t chunk_diffuse = 0xA020;
constexpr std::uint16_t chunk_specular = 0xA030;
constexpr std::uint16_t chunk_shininess = 0xA040;
constexpr std::uint16_t chunk_shininess_strength = 0xA041;
constexpr std::uint16_t chunk_two_sided = 0xA081;
constexpr std::uint16_t chunk_shading = 0xA100;
constexpr std::uint16_t chunk_texture_map = 0xA200;
constexpr std::uint16_t chunk_map_file = 0xA300;
constexpr std::uint16_t chunk_map_options = 0xA351;

// Chunks nest by their ids only (an editor chunk may hold an editor chunk): a bound on the
// depth keeps a crafted file from exhausting the stack.
constexpr int max_depth = 32;

// Limits in bytes on the text that is kept; longer text is still stepped over in full, so the data
// behind it is found.
constexpr std::size_t object_name_limit = 254;
constexpr std::size_t material_text_limit = 255;

// Offsets count from the start of the file data, not of the parent, and begin never exceeds end.
struct chunk {
    std::uint16_t id = 0;
    std::size_t begin = 0;  // first payload byte
    std::size_t end = 0;    // one past the last, within the parent
};

// Lives for one call of read_3ds_model_bytes and owns neither the bytes nor the model.
// face_of_number belongs to the latest face list, and the material groups and smoothing masks that
// follow are read through it.
struct reader {
    const unsigned char* data = nullptr;
    model_3ds& model;
    // Face number of the current face list -> face index in the object, -1 when dropped.
    std::vector<int> face_of_number;
};

// The chunk header at pos, when one fits before limit and its length is usable.
bool next_chunk(const reader& r, std::size_t pos, std::size_t limit, chunk& c) {
    if (pos >= limit || limit - pos < 6) return false;
    const std::uint32_t length = get_le_u32(r.data + pos + 2);
    if (length < 6) return false;
    c.id = get_le_u16(r.data + pos);
    c.begin = pos + 6;
    // The length counts its own 6 header bytes. At pos 100 with limit 130, a length of 50 gives
    // begin 106 and end 130. The end is at least pos + 6, so a loop that continues from it always
    // moves on.
    c.end = pos + std::min<std::size_t>(length, limit - pos);
    return true;
}

// Bytes up to a NUL or the chunk's end; keeps at most limit of them. Returns the bytes used,
// the NUL included when there is one.
std::size_t read_c_string_3ds(const reader& r, std::size_t pos, std::size_t end, std::size_t limit,
                              std::string& out) {
    // Two characters and a NUL use 3 bytes, and the same text ended by the chunk uses 2; the
    // position reached never passes end.
    std::size_t n = 0;
    while (pos + n < end && r.data[pos + n] != 0) ++n;
    out.assign(reinterpret_cast<const char*>(r.data + pos), std::min(n, limit));
    return pos + n < end ? n + 1 : n;
}

float finite_or_zero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// The first sub-chunk of a colour chunk; another kind leaves the colour as it was.
void read_colour_chunk(const reader& r, const chunk& parent, rgba_3ds& colour) {
    chunk c;
    if (!next_chunk(r, parent.begin, parent.end, c)) return;
    const std::size_t size = c.end - c.begin;
    const unsigned char* p = r.data + c.begin;
    if ((c.id == 0x0010 || c.id == 0x0013) && size >= 12) {
        colour = {get_le_f32(p), get_le_f32(p + 4), get_le_f32(p + 8), 1};
    } else if ((c.id == 0x0011 || c.id == 0x0012) && size >= 3) {
        colour = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
}

// Leaves percent untouched when the sub-chunk is absent, short or of another kind, so the caller's
// starting value acts as the default.
void read_percent_chunk(const reader& r, const chunk& parent, float& percent) {
    chunk c;
    if (!next_chunk(r, parent.begin, parent.end, c)) return;
    const std::size_t size = c.end - c.begin;
    if (c.id == 0x0030 && size >= 2) percent = get_le_u16(r.data + c.begin);
    if (c.id == 0x0031 && size >= 4) percent = finite_or_zero(get_le_f32(r.data + c.begin));
}

// Specular colour and percentage wait here until the whole material is read, since their product
// needs both and the chunks may come in either order.
struct material_reading {
    material_3ds material;
    rgba_3ds specular{0, 0, 0, 0};
    float percent = 0;
};

// Also called for the texture map chunk, whose children fill the same material, so a map file and
// its options are picked up at either level. When a chunk is repeated, the last readable one wins.
void read_material_chunks(const reader& r, std::size_t pos, std::size_t end, material_reading& m,
                          int depth) {
    if (depth > max_depth) return;
    chunk c;
    for (; next_chunk(r, pos, end, c); pos = c.end) {
        const std::size_t size = c.end - c.begin;
        switch (c.id) {
            case chunk_material_name:
                read_c_string_3ds(r, c.begin, c.end, material_text_limit, m.material.name);
                break;
            case chunk_ambient:
                read_colour_chunk(r, c, m.material.ambient);
                break;
            case chunk_diffuse:
                read_colour_chunk(r, c, m.material.diffuse);
                break;
            case chunk_specular:
                read_colour_chunk(r, c, m.specular);
                break;
            case chunk_shininess:
                read_percent_chunk(r, c, m.percent);
                break;
            case chunk_shininess_strength: {
                // Starts from the present shininess so that an unreadable percentage changes
                // nothing beyond rounding. 50 percent gives 64, and 100 percent gives 128, the
                // most GL accepts.
                float strength = m.material.shininess / 1.28f;
                read_percent_chunk(r, c, strength);
                m.material.shininess = strength * 1.28f;
                break;
            }
            case chunk_two_sided:
                m.material.two_sided = true;
                break;
            case chunk_shading:
                if (size >= 2) m.material.flat = get_le_u16(r.data + c.begin) == 1;
                break;
            case chunk_texture_map:
                read_material_chunks(r, c.begin, c.end, m, depth + 1);
                break;
            case chunk_map_file:
                read_c_string_3ds(r, c.begin, c.end, material_text_limit, m.material.map_file);
                m.material.has_map = true;
                break;
            case chunk_map_options:
                if (size >= 2) m.material.decal = (get_le_u16(r.data + c.begin) & 1) != 0;
                break;
            default:
                break;
        }
    }
}

void read_material_3ds(reader& r, const chunk& c) {
    material_reading m;
    read_material_chunks(r, c.begin, c.end, m, 0);
    // A specular component of 0.5 with 5 percent gives 0.25; with 50 percent the product 2.5 is
    // cut to 1. Without a specular colour or a percentage all four components are 0.
    for (std::size_t i = 0; i < 4; ++i)
        m.material.specular[i] = std::min(1.0f, finite_or_zero(0.1f * m.percent * m.specular[i]));
    r.model.materials.push_back(std::move(m.material));
}

// Starts the mesh afresh, even when the chunk is too short to hold a count. Faces, normals and
// texture coordinates read before it are lost, so the vertices have to come first.
void read_vertices_3ds(reader& r, const chunk& c, object_3ds& object) {
    clear_object_3ds(object);
    // The faces are gone, and with them what the face numbers and material groups named.
    r.face_of_number.clear();
    object.material_groups.clear();
    const std::size_t size = c.end - c.begin;
    if (size < 2) return;
    // The count is cut to the whole records present: a count of 100 in a payload of 50 bytes reads
    // (50 - 2) / 12 = 4 vertices.
    const std::size_t n = std::min<std::size_t>(get_le_u16(r.data + c.begin), (size - 2) / 12);
    const unsigned char* p = r.data + c.begin + 2;
    object.vertices.reserve(std::max(object.vertices.capacity(), n));
    for (std::size_t i = 0; i < n; ++i, p += 12) {
        // File coordinates (1, 2, 3) are stored as (1, 3, -2). This is a rotation, not a
        // mirroring, so faces keep their winding.
        const float x = get_le_f32(p), y = get_le_f32(p + 4), z = get_le_f32(p + 8);
        // The file's Z-up axes become the program's Y-up axes.
        add_vertex_3ds(object, {x, z, -y});
    }
}

// Returns where the face list's own data ends: its children follow.
std::size_t read_faces_3ds(reader& r, const chunk& c, object_3ds& object) {
    const std::size_t size = c.end - c.begin;
    r.face_of_number.clear();
    if (size < 2) return c.end;
    const std::size_t n = std::min<std::size_t>(get_le_u16(r.data + c.begin), (size - 2) / 8);
    // Every number starts as dropped and gets an index only when its face is added: if the second
    // of three faces is dropped, the map becomes 0, -1, 1.
    r.face_of_number.assign(n, -1);
    const unsigned char* p = r.data + c.begin + 2;
    const std::size_t vertex_count = object.vertices.size();
    for (std::size_t i = 0; i < n; ++i, p += 8) {
        const int a = get_le_u16(p), b = get_le_u16(p + 2), d = get_le_u16(p + 4);
        if (a == b || b == d || a == d) continue;
        if (static_cast<std::size_t>(std::max({a, b, d})) >= vertex_count) continue;
        face_3ds f;
        // Texture coordinates come one for each vertex, so a corner uses the same number for both.
        f.vertex[0] = f.texcoord[0] = a;
        f.vertex[1] = f.texcoord[1] = b;
        f.vertex[2] = f.texcoord[2] = d;
        f.face_normal = face_normal(object.vertices, f);
        // Taken before the add, when the size is the index the face will get. A second face list
        // goes on behind the faces of the first.
        r.face_of_number[i] = static_cast<int>(object.faces.size());
        add_face_3ds(object, f);
    }
    return c.begin + 2 + 8 * n;
}

// The first of several materials with the same name wins.
int find_material(const model_3ds& model, const std::string& name) {
    for (std::size_t i = 0; i < model.materials.size(); ++i)
        if (equals_ignoring_case(model.materials[i].name, name)) return static_cast<int>(i);
    return static_cast<int>(model.materials.size());
}

// The file's face numbers are turned into object indices: with the map 0, -1, 1, number 2 becomes
// face 1 and number 1 is left out.
void read_material_group_3ds(reader& r, const chunk& c, object_3ds& object) {
    std::string name;
    std::size_t pos = c.begin + read_c_string_3ds(r, c.begin, c.end, material_text_limit, name);
    material_group_3ds group;
    group.material = find_material(r.model, name);
    if (c.end - pos >= 2) {
        const std::size_t n =
            std::min<std::size_t>(get_le_u16(r.data + pos), (c.end - pos - 2) / 2);
        pos += 2;
        for (std::size_t i = 0; i < n; ++i, pos += 2) {
            const std::size_t number = get_le_u16(r.data + pos);
            if (number >= r.face_of_number.size()) continue;
            const int face = r.face_of_number[number];
            // Group entries are 16 bits wide, while several face lists can take an object's face
            // count beyond that.
            if (face < 0 || face > 0xFFFF) continue;
            group.faces.push_back(static_cast<std::uint16_t>(face));
        }
    }
    object.material_groups.push_back(std::move(group));
}

// The list is matched to vertices by position alone, and a vertex chunk that comes later empties
// it.
void read_texcoords_3ds(const reader& r, const chunk& c, object_3ds& object) {
    const std::size_t size = c.end - c.begin;
    if (size < 2) return;
    const std::size_t n = std::min<std::size_t>(get_le_u16(r.data + c.begin), (size - 2) / 8);
    const unsigned char* p = r.data + c.begin + 2;
    for (std::size_t i = 0; i < n; ++i, p += 8)
        add_texcoord_3ds(object, {get_le_f32(p), get_le_f32(p + 4)});
}

// The chunk has no count: it holds one 32-bit mask for each face number, dropped faces included.
// Faces beyond the end of a short chunk join no group.
void read_smoothing_groups_3ds(const reader& r, const chunk& c, object_3ds& object) {
    const std::size_t n = std::min(r.face_of_number.size(), (c.end - c.begin) / 4);
    std::vector<std::uint32_t> masks(n);
    for (std::size_t i = 0; i < n; ++i) masks[i] = get_le_u32(r.data + c.begin + 4 * i);
    smooth_normals_3ds(object, r.face_of_number, masks);
}

void read_mesh_chunks_3ds(reader& r, std::size_t pos, std::size_t end, object_3ds& object,
                          int depth) {
    if (depth > max_depth) return;
    chunk c;
    for (; next_chunk(r, pos, end, c); pos = c.end) {
        switch (c.id) {
            case chunk_hidden:
                object.visible = false;
                break;
            case chunk_mesh:
                read_mesh_chunks_3ds(r, c.begin, c.end, object, depth + 1);
                break;
            case chunk_vertices:
                read_vertices_3ds(r, c, object);
                break;
            case chunk_faces:
                // The children start behind the face records. read_faces_3ds runs first, as an
                // argument, so the map is ready when the groups and masks among them are read.
                read_mesh_chunks_3ds(r, read_faces_3ds(r, c, object), c.end, object, depth + 1);
                break;
            case chunk_material_group:
                read_material_group_3ds(r, c, object);
                break;
            case chunk_texcoords:
                read_texcoords_3ds(r, c, object);
                break;
            case chunk_smoothing:
                read_smoothing_groups_3ds(r, c, object);
                break;
            default:  // local axes (0x4160) and everything else
                break;
        }
    }
}

// Fills a local object that joins the model only if it ends up with faces, so lights and cameras,
// which have none, are dropped.
void read_object_3ds(reader& r, const chunk& c) {
    std::string name;
    const std::size_t used = read_c_string_3ds(r, c.begin, c.end, object_name_limit, name);
    object_3ds object = make_object_3ds(name);
    // Otherwise an object without a face list could resolve its groups through the previous
    // object's numbers.
    r.face_of_number.clear();
    read_mesh_chunks_3ds(r, c.begin + used, c.end, object, 0);
    if (!object.faces.empty()) r.model.objects.push_back(std::move(object));
}

// Serves the children of the main chunk and of nested editor chunks alike. Objects and materials
// join the model in file order.
void read_editor_chunks_3ds(reader& r, std::size_t pos, std::size_t end, int depth) {
    if (depth > max_depth) return;
    chunk c;
    for (; next_chunk(r, pos, end, c); pos = c.end) {
        switch (c.id) {
            case chunk_editor:
                read_editor_chunks_3ds(r, c.begin, c.end, depth + 1);
                break;
            case chunk_object:
                read_object_3ds(r, c);
                break;
            case chunk_material:
                read_material_3ds(r, c);
                break;
            default:  // the version chunk (0x0002) and everything else
                (void)chunk_version;
                break;
        }
    }
}

std::string base_name_and_extension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return (slash == std::string::npos ? path : path.substr(slash + 1)).substr(0, 254);
}

}  // namespace

bool read_3ds_model_bytes(model_3ds& model, const unsigned char* data, std::size_t size) {
    // These rejections come before the model is touched, which keeps it unchanged on failure.
    if (!data || size < 6 || get_le_u16(data) != chunk_main) return false;
    clear_model_3ds(model);
    model.name.clear();
    reader r{data, model, {}};
    chunk main;
    // When the main chunk's length is unusable the result is still true, with an empty model.
    if (next_chunk(r, 0, size, main)) read_editor_chunks_3ds(r, main.begin, main.end, 0);
    // Needs the complete material list, so it runs after the chunks are read.
    collect_textures_3ds(model);
    return true;
}

bool read_3ds_model(model_3ds& model, const std::string& path) {
    std::string bytes;
    if (!read_file_bytes(path, bytes)) return false;
    if (!read_3ds_model_bytes(model, reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size()))
        return false;
    // Set last because read_3ds_model_bytes empties the name.
    model.name = base_name_and_extension(path);
    return true;
}
