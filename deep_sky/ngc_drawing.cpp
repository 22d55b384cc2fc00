#include "deep_sky/ngc_view.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/configuration.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "foundation/text_batch.h"

namespace {

// What a label needs that stays the same from frame to frame: its place on the sphere, its
// text and its width, made again when the text or the font changes.
struct label_entry {
    const ngc_object* object = nullptr;
    std::string text;
    float ra = 0, dec = 0;
    vec3d direction;
    float width = 0;
    text_batch laid_out;  // the text in em units, placed anew each frame
    std::uint32_t atlas_generation = 0;
};

constexpr text_colour colour{0.2f, 0.9f, 0.5f, 0.8f};
std::vector<label_entry> entries;
std::string entries_faces;

// Forgets every entry when the font's faces changed since the last frame.
void check_faces() {
    const std::string& a = text_font.single_byte.face_name;
    const std::string& b = text_font.double_byte.face_name;
    if (entries_faces.size() == a.size() + 1 + b.size() && entries_faces.starts_with(a) &&
        entries_faces.ends_with(b) && entries_faces[a.size()] == '\n')
        return;
    entries.clear();
    entries_faces = a + '\n' + b;
}

const label_entry& entry_for(std::size_t i, const ngc_object* object) {
    if (entries.size() <= i) entries.resize(i + 1);
    label_entry& e = entries[i];
    // The label is made with the name; a name set by hand without one still reads right.
    const bool same_text = object->label.empty()
                               ? e.text == ngc_label_text(object->number, object->name)
                               : e.text == object->label;
    if (e.object != object || !same_text || e.ra != object->ra || e.dec != object->dec ||
        e.atlas_generation != label_atlas().generation) {
        e.object = object;
        e.ra = object->ra;
        e.dec = object->dec;
        e.atlas_generation = label_atlas().generation;
        e.text = object->label.empty() ? ngc_label_text(object->number, object->name)
                                       : object->label;
        e.direction = ngc_sky_direction(object->ra, object->dec);
        float height = 0;
        measure_text(text_font, e.text, e.width, height);
        clear_text_batch(e.laid_out);
        e.laid_out.colour = colour;
        const batched_text into(e.laid_out);
        draw_text_default(e.text);
    }
    return e;
}

}  // namespace

void draw_ngc_labels(const view_state& v) {
    const std::vector<const ngc_object*>& named = named_ngc_objects();
    if (named.empty()) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
    glPointSize(3.5f);
    mat4d modelview;
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.m);
    const vec3d t{modelview.m[12], modelview.m[13], modelview.m[14]};
    const double size = v.text_size * 3.0 * config.screen_w / 180.0;
    const label_view view = read_label_view();
    // Every label of the layer goes into one batch: the points and the text share one colour,
    // so drawing all points before all text blends to the same picture.
    static text_batch batch;
    static std::vector<float> points;
    clear_text_batch(batch);
    points.clear();
    check_faces();
    for (std::size_t i = 0; i < named.size(); ++i) {
        const label_entry& e = entry_for(i, named[i]);
        const vec3d& d = e.direction;
        if (!label_may_show(view, d, size * (e.width + 2))) continue;
        points.insert(points.end(), {static_cast<float>(d.x), static_cast<float>(d.y),
                                     static_cast<float>(d.z)});
        float distance = 0;
        text_frame frame = facing_text_frame(modelview, d, t, distance);
        scale_text_frame(frame, distance / config.screen_z * size);
        append_text_batch(batch, e.laid_out, frame);
    }
    if (!points.empty()) {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, points.data());
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.size() / 3));
        glPopClientAttrib();
    }
    glPushMatrix();
    glLoadIdentity();
    draw_text_batch(batch);
    glPopMatrix();
    glPopAttrib();
}
