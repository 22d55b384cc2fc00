// Drawing 3DS models with GL immediate mode. The map files are listed but not loaded, so every
// face draws untextured.
#include <GL/gl.h>

#include <algorithm>

#include "foundation/model_3ds.h"

namespace {

// An index of -1, as a corner without a smooth normal has, is out of range like one past the end.
bool valid_index(int i, std::size_t size) {
    return i >= 0 && static_cast<std::size_t>(i) < size;
}

void apply_material(const material_3ds& m) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m.ambient.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m.diffuse.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.specular.data());
    // GL takes shininess in 0..128 only.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.shininess, 0.0f, 128.0f));
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, m.emission.data());
}

void normal(const vec3f& n) {
    glNormal3f(n.x, n.y, n.z);
}

}  // namespace

// Draws a half-open range: with 10 faces, first 12 and last 4 are swapped to 4 and 12, then cut to
// faces 4 to 9. A range wholly outside the list returns before glBegin.
void draw_faces_3ds(int first, const object_3ds& object, bool textured, bool smooth, int last) {
    if (first > last) std::swap(first, last);
    const int count = static_cast<int>(object.faces.size());
    if (first >= count || last < 0) return;
    first = std::max(first, 0);
    last = std::min(last, count);
    const bool normals = (object.flags & object_keeps_normals) != 0;
    const bool texcoords = textured && (object.flags & object_keeps_texcoords) != 0;
    glBegin(GL_TRIANGLES);
    for (int i = first; i < last; ++i) {
        const face_3ds& f = object.faces[static_cast<std::size_t>(i)];
        const std::size_t n = object.vertices.size();
        // All three corners are checked before the first glVertex3f. GL_TRIANGLES groups vertices
        // by threes, so a face that sent only one or two would shift the later triangles of the
        // batch.
        if (!valid_index(f.vertex[0], n) || !valid_index(f.vertex[1], n) ||
            !valid_index(f.vertex[2], n))
            continue;
        // GL attaches the current normal and texture coordinate to a vertex when glVertex3f is
        // called, so both are set first.
        for (int c = 0; c < 3; ++c) {
            if (normals) {
                const int k = f.normal[c];
                // A corner without a usable smooth normal falls back to the face normal; a stored
                // x below -1.01, which no unit vector has, counts as unusable.
                if (smooth && valid_index(k, object.normals.size()) &&
                    !(object.normals[static_cast<std::size_t>(k)].x < -1.01f))
                    normal(object.normals[static_cast<std::size_t>(k)]);
                else
                    normal(f.face_normal);
            }
            if (texcoords && valid_index(f.texcoord[c], object.texcoords.size())) {
                const texcoord_3ds& t = object.texcoords[static_cast<std::size_t>(f.texcoord[c])];
                glTexCoord2f(t.u, t.v);
            }
            const vec3f& v = object.vertices[static_cast<std::size_t>(f.vertex[c])];
            glVertex3f(v.x, v.y, v.z);
        }
    }
    glEnd();
}

void draw_object_3ds(const object_3ds& object, bool smooth) {
    draw_faces_3ds(0, object, false, smooth, static_cast<int>(object.faces.size()));
}

// Puts the polygon mode back to filled at the end, but leaves material, culling and texturing as
// the last group set them.
void draw_part_3ds(int index, const model_3ds& model) {
    if (!valid_index(index, model.objects.size())) return;
    const object_3ds& object = model.objects[static_cast<std::size_t>(index)];
    if (!object.visible) return;
    glPolygonMode(GL_FRONT_AND_BACK, (model.draw_flags & model_draw_lines) ? GL_LINE : GL_FILL);
    if (model.materials.empty() || object.material_groups.empty()) {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        apply_material(default_material_3ds());
        draw_object_3ds(object, !(model.draw_flags & model_draw_flat));
    } else {
        // Only faces listed in a group are drawn in this branch. Each group sets culling afresh
        // because the one before may have changed it.
        for (const material_group_3ds& group : object.material_groups) {
            const material_3ds& m = valid_index(group.material, model.materials.size())
                                        ? model.materials[static_cast<std::size_t>(group.material)]
                                        : default_material_3ds();
            apply_material(m);
            const bool flat = m.flat || (model.draw_flags & model_draw_flat);
            if ((model.draw_flags & model_draw_no_culling) || m.two_sided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            glDisable(GL_TEXTURE_2D);
            // The end of the range is computed as int, so face 65535 gives 65536 instead of
            // wrapping to 0.
            for (const std::uint16_t face : group.faces)
                draw_faces_3ds(face, object, false, !flat, face + 1);
        }
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// The model's offset and scale are not applied here, so the caller's modelview must hold them.
void draw_model_3ds(const model_3ds& model) {
    for (std::size_t i = 0; i < model.objects.size(); ++i) {
        glPushMatrix();
        draw_part_3ds(static_cast<int>(i), model);
        glPopMatrix();
    }
}
