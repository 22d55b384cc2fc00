/*
 * Builds and prepares triangle meshes held in plain vectors. A reader clears an object, adds
 * vertices, then faces whose normals come from face_normal, and may then average those by
 * smoothing group into the normal list that the face corners index. Once objects and materials are
 * in place, the bounding boxes give the offset and scale of the fit, and the material maps are
 * gathered into a texture table. Corners refer to vertices and normals by position, so the lists
 * only grow until they are cleared as a whole.
 */
#include "foundation/model_3ds.h"

#include <algorithm>
#include <cmath>

#include "foundation/math3d.h"
#include "platform/ini_file.h"

namespace {

template <typename T>
void grow_for_one(std::vector<T>& list) {
    if (list.size() == list.capacity()) list.reserve(next_capacity_3ds(list.size()));
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool zero_vector(const vec3f& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

}  // namespace

const material_3ds& default_material_3ds() {
    static const material_3ds m = [] {
        material_3ds d;
        d.ambient = {0.3f, 0.3f, 0.3f, 1};
        d.diffuse = {1, 1, 1, 1};
        d.specular = {0, 0, 0, 1};
        d.shininess = 5;
        d.emission = {0, 0, 0, 1};
        return d;
    }();
    return m;
}

void init_model_3ds(model_3ds& model) {
    model = model_3ds{};
}

// The name, largest_extent and draw_flags stay as they are; init_model_3ds resets those too.
void clear_model_3ds(model_3ds& model) {
    model.objects.clear();
    model.materials.clear();
    model.textures.clear();
    model.texture_ids.clear();
    model.offset = {};
    model.scale = 1;
}

object_3ds make_object_3ds(const std::string& name) {
    object_3ds o;
    o.name = name.substr(0, 254);
    return o;
}

// Flags, name, visibility and material groups stay, so a caller that drops the faces must also
// clear the groups that refer to them.
void clear_object_3ds(object_3ds& object) {
    object.vertices.clear();
    object.normals.clear();
    object.texcoords.clear();
    object.faces.clear();
    object.vertex_faces.clear();
}

// An empty list goes to 65536 entries at once, and a full one of 65536 to 131072.
std::size_t next_capacity_3ds(std::size_t size) {
    return size < 32768 ? 65536 : 2 * size;
}

int add_vertex_3ds(object_3ds& object, const vec3f& vertex) {
    grow_for_one(object.vertices);
    // vertex_faces must stay as long as vertices, so a new vertex brings its own empty list.
    grow_for_one(object.vertex_faces);
    object.vertices.push_back(vertex);
    object.vertex_faces.emplace_back();
    object.changed = false;
    return static_cast<int>(object.vertices.size()) - 1;
}

void add_face_3ds(object_3ds& object, const face_3ds& face) {
    grow_for_one(object.faces);
    object.faces.push_back(face);
    object.changed = false;
}

int add_normal_3ds(object_3ds& object, const vec3f& normal) {
    if (!(object.flags & object_keeps_normals)) return -1;
    grow_for_one(object.normals);
    object.normals.push_back(normal);
    return static_cast<int>(object.normals.size()) - 1;
}

void add_texcoord_3ds(object_3ds& object, const texcoord_3ds& uv) {
    if (!(object.flags & object_keeps_texcoords)) return;
    grow_for_one(object.texcoords);
    object.texcoords.push_back(uv);
}

// Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1): the normal points to the side from which they
// run counter-clockwise.
vec3f face_normal(const std::vector<vec3f>& vertices, const face_3ds& face) {
    for (int c = 0; c < 3; ++c)
        if (face.vertex[c] < 0 || static_cast<std::size_t>(face.vertex[c]) >= vertices.size())
            return {};
    const vec3f& a = vertices[static_cast<std::size_t>(face.vertex[0])];
    const vec3f& b = vertices[static_cast<std::size_t>(face.vertex[1])];
    const vec3f& c = vertices[static_cast<std::size_t>(face.vertex[2])];
    const vec3f u{b.x - a.x, b.y - a.y, b.z - a.z};
    const vec3f v{c.x - a.x, c.y - a.y, c.z - a.z};
    const vec3f n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    // Catches corners that are not finite and also finite ones so far apart that the products
    // overflow.
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) return {};
    return normalize_vec3f(n);
}

// Works through one smoothing group at a time, averaging the face normals that meet at a vertex. A
// corner whose face is in several groups ends with the mean of the highest bit that gives one
// there, because later groups overwrite its index.
void smooth_normals_3ds(object_3ds& object, const std::vector<int>& face_of_number,
                        const std::vector<std::uint32_t>& masks) {
    std::array<std::vector<int>, 32> groups;
    const std::size_t n = std::min(face_of_number.size(), masks.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int f = face_of_number[i];
        if (f < 0 || static_cast<std::size_t>(f) >= object.faces.size()) continue;
        if (zero_vector(object.faces[static_cast<std::size_t>(f)].face_normal)) continue;
        // A mask of 5 puts the face in groups 0 and 2; a mask of 0 puts it in none, and its
        // corners keep the face normal.
        for (int bit = 0; bit < 32; ++bit)
            if (masks[i] & (1u << bit)) groups[static_cast<std::size_t>(bit)].push_back(f);
    }
    struct corner {
        int face, index;
    };
    const std::size_t vertex_count = object.vertices.size();
    std::vector<std::vector<corner>> by_vertex(vertex_count);
    for (const std::vector<int>& group : groups) {
        if (group.empty()) continue;
        for (auto& list : by_vertex) list.clear();
        for (const int f : group)
            for (int c = 0; c < 3; ++c) {
                const int v = object.faces[static_cast<std::size_t>(f)].vertex[c];
                if (v >= 0 && static_cast<std::size_t>(v) < vertex_count)
                    by_vertex[static_cast<std::size_t>(v)].push_back({f, c});
            }
        for (const auto& list : by_vertex) {
            if (list.size() < 2) continue;
            // Faces count equally whatever their area: normals (1,0,0) and (0,1,0) give about
            // (0.71,0.71,0).
            vec3f sum;
            for (const corner& k : list) {
                const vec3f& fn = object.faces[static_cast<std::size_t>(k.face)].face_normal;
                sum = {sum.x + fn.x, sum.y + fn.y, sum.z + fn.z};
            }
            const vec3f mean = normalize_vec3f(sum);
            // Opposite faces cancel: their corners keep the face normals.
            if (zero_vector(mean)) continue;
            const int index = static_cast<int>(object.normals.size());
            for (const corner& k : list)
                object.faces[static_cast<std::size_t>(k.face)].normal[k.index] = index;
            add_normal_3ds(object, mean);
        }
    }
}

bounding_box object_bounding_box_3ds(const object_3ds& object) {
    bounding_box box;
    for (const vec3f& v : object.vertices) bbox_include_point(box, v);
    return box;
}

// Uses the vertices as stored, without the objects' rotation or translation.
bounding_box model_bounding_box_3ds(const model_3ds& model) {
    bounding_box box;
    for (const object_3ds& o : model.objects)
        if (o.visible) bbox_merge(object_bounding_box_3ds(o), box);
    return box;
}

// A box from 2 to 6 in x gives the offset -4 there, and if 4 is the largest extent, a size of 10
// gives the scale 2.5. The offset is in unscaled model units, so it has to be applied before the
// scale.
void fit_model_3ds(model_3ds& model, float size) {
    const bounding_box box = model_bounding_box_3ds(model);
    if (box.empty) return;
    model.offset = {-(box.min_x + box.max_x) / 2, -(box.min_y + box.max_y) / 2,
                    -(box.min_z + box.max_z) / 2};
    model.largest_extent =
        std::max({box.max_x - box.min_x, box.max_y - box.min_y, box.max_z - box.min_z});
    if (model.largest_extent > 0 && std::isfinite(model.largest_extent))
        model.scale = size / model.largest_extent;
}

// The first spelling of a path stays in the table, and later materials that match it share its
// index.
void collect_textures_3ds(model_3ds& model) {
    model.textures.clear();
    for (material_3ds& m : model.materials) {
        if (!m.has_map) continue;
        m.texture_index = -1;
        for (std::size_t i = 0; i < model.textures.size(); ++i)
            if (equals_ignoring_case(model.textures[i].map_path, m.map_file)) {
                m.texture_index = static_cast<int>(i);
                break;
            }
        if (m.texture_index >= 0) continue;
        model.textures.push_back({m.map_file, base_name(m.map_file), false});
        m.texture_index = static_cast<int>(model.textures.size()) - 1;
    }
    model.texture_ids.assign(model.textures.size(), 0);
}
