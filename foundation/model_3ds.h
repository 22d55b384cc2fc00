#pragma once
// Triangle-mesh models read from 3DS files: the records, mesh building (list growth, face
// normals, smoothing-group normals), fitting a model to a wanted size, and drawing with GL
// immediate mode. The file reader is read_3ds_model; the drawers need a current GL context.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/math_types.h"

using rgba_3ds = std::array<float, 4>;

struct face_3ds {
    std::int32_t vertex[3] = {0, 0, 0};
    std::int32_t normal[3] = {-1, -1, -1};  // -1: the face normal
    std::int32_t texcoord[3] = {0, 0, 0};
    vec3f face_normal;  // zero for a face without area
};

struct texcoord_3ds {
    float u = 0, v = 0;
};

struct material_group_3ds {
    int material = 0;  // may equal the material count: the default material draws it
    std::vector<std::uint16_t> faces;
};

enum object_flag_3ds : int {
    object_keeps_normals = 1,
    object_keeps_texcoords = 2,
};

struct object_3ds {
    int flags = object_keeps_normals | object_keeps_texcoords;
    std::vector<vec3f> vertices;
    std::vector<vec3f> normals;
    std::vector<texcoord_3ds> texcoords;
    std::vector<face_3ds> faces;
    std::vector<std::vector<int>> vertex_faces;  // one list per vertex
    bool changed = false;
    std::string name;  // at most 254 bytes
    std::vector<material_group_3ds> material_groups;
    bool visible = true;
    mat3f rotation;
    vec3f translation;
};

struct material_3ds {
    std::string name;      // at most 255 bytes
    std::string map_file;  // at most 255 bytes
    bool has_map = false;
    int texture_index = -1;
    bool two_sided = false;
    bool flat = false;
    bool decal = false;
    rgba_3ds ambient{0, 0, 0, 0};
    rgba_3ds diffuse{1, 1, 1, 1};
    rgba_3ds specular{0, 0, 0, 0};
    float shininess = 1;
    rgba_3ds emission{0, 0, 0, 0};
};

struct texture_entry_3ds {
    std::string map_path;   // as written in the file
    std::string file_name;  // its base name and extension
    bool loaded = false;
};

enum model_draw_flag_3ds : int {
    model_draw_lines = 1,
    model_draw_flat = 2,
    model_draw_no_culling = 4,
};

struct model_3ds {
    std::vector<object_3ds> objects;
    std::vector<material_3ds> materials;
    std::vector<texture_entry_3ds> textures;
    std::vector<unsigned> texture_ids;  // one per texture entry; 0 until loaded
    std::string name;                   // the file's base name and extension
    vec3f offset;                       // minus the centre of the model's box
    float scale = 1;                    // wanted size over the largest extent
    float largest_extent = 0;
    int draw_flags = 0;
};

// Used when an object has no material groups, the model no materials, or a group names a
// material that is not there.
const material_3ds& default_material_3ds();

void init_model_3ds(model_3ds& model);
void clear_model_3ds(model_3ds& model);
object_3ds make_object_3ds(const std::string& name);
void clear_object_3ds(object_3ds& object);

// Returns the new vertex's index.
int add_vertex_3ds(object_3ds& object, const vec3f& vertex);
void add_face_3ds(object_3ds& object, const face_3ds& face);
// Kept only when the object keeps normals (flag bit 0); returns the new index, or -1.
int add_normal_3ds(object_3ds& object, const vec3f& normal);
// Kept only when the object keeps texture coordinates (flag bit 1).
void add_texcoord_3ds(object_3ds& object, const texcoord_3ds& uv);

// The next capacity of a list holding size entries when it is full: 65536 below 32768, else
// twice the size; lists are grown in these steps while a file is read.
std::size_t next_capacity_3ds(std::size_t size);

// Unit (B - A) x (C - A) of the face's corners in order; the zero vector for a face without
// area or with a corner outside the vertex list or not finite.
vec3f face_normal(const std::vector<vec3f>& vertices, const face_3ds& face);

// Smoothing-group normals. face_of_number maps each face number of the file's face list to
// the face's index in the object, or -1 for a dropped face; masks holds one mask per face
// number (fewer when the file's chunk was short). Faces without area take no part, so they
// neither spoil the mean normals nor receive one.
void smooth_normals_3ds(object_3ds& object, const std::vector<int>& face_of_number,
                        const std::vector<std::uint32_t>& masks);

bounding_box object_bounding_box_3ds(const object_3ds& object);
// The merge of the visible objects' boxes.
bounding_box model_bounding_box_3ds(const model_3ds& model);
// Centres the model and scales it so that its largest extent is size. An empty model, and
// the scale of a model without extent (one point), stay as they are.
void fit_model_3ds(model_3ds& model, float size);
// One texture entry per distinct map path (without regard to case), in material order.
void collect_textures_3ds(model_3ds& model);

// Reads a 3DS file. False, with the model unchanged, when the file cannot be opened or does
// not start with the main chunk. A damaged file loads what its chunks hold up to the damage.
bool read_3ds_model(model_3ds& model, const std::string& path);
// The same from bytes in memory; the model's name is left empty.
bool read_3ds_model_bytes(model_3ds& model, const unsigned char* data, std::size_t size);

// GL immediate mode. The caller sets the modelview.
// Faces first .. last - 1 (swapped when first > last, clamped to the face list).
void draw_faces_3ds(int first, const object_3ds& object, bool textured, bool smooth, int last);
void draw_object_3ds(const object_3ds& object, bool smooth);
void draw_part_3ds(int index, const model_3ds& model);
void draw_model_3ds(const model_3ds& model);
