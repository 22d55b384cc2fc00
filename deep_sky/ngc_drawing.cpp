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

void draw_ngc_labels(const view_state& v) {
    const std::vector<const ngc_object*> named = named_ngc_objects();
    if (named.empty()) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    const text_colour colour{0.2f, 0.9f, 0.5f, 0.8f};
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
    batch.colour = colour;
    {
        const batched_text into(batch);
        for (const ngc_object* object : named) {
            const vec3d d = ngc_sky_direction(object->ra, object->dec);
            const std::string text = object->label.empty()
                                         ? ngc_label_text(object->number, object->name)
                                         : object->label;
            float width = 0, height = 0;
            measure_text(text_font, text, width, height);
            if (!label_may_show(view, d, size * (width + 2))) continue;
            points.insert(points.end(), {static_cast<float>(d.x), static_cast<float>(d.y),
                                         static_cast<float>(d.z)});
            float distance = 0;
            batch.frame = facing_text_frame(modelview, d, t, distance);
            scale_text_frame(batch.frame, distance / config.screen_z * size);
            batch.stack.clear();
            // The label is made with the name; a name set by hand without one still reads right.
            draw_text_default(text);
        }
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
