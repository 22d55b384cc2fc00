#include "deep_sky/ngc_view.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "core/configuration.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"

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
    glColor4f(0.2f, 0.9f, 0.5f, 0.8f);
    glPointSize(3.5f);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    const vec3d t{m[12], m[13], m[14]};
    const double size = v.text_size * 3.0 * config.screen_w / 180.0;
    const label_view view = read_label_view();
    for (const ngc_object* object : named) {
        const vec3d d = ngc_sky_direction(object->ra, object->dec);
        const std::string text =
            object->label.empty() ? ngc_label_text(object->number, object->name) : object->label;
        // Most named objects are out of view, and every glyph is a GL call.
        float width = 0, height = 0;
        measure_text(text_font, text, width, height);
        if (!label_may_show(view, d, size * (width + 2))) continue;
        glBegin(GL_POINTS);
        glVertex3d(d.x, d.y, d.z);
        glEnd();
        glPushMatrix();
        glTranslated(d.x, d.y, d.z);
        const double k = face_viewer_at(t) / config.screen_z * size;
        glScaled(k, k, k);
        // The label is made with the name; a name set by hand without one still reads right.
        draw_text_default(text);
        glPopMatrix();
    }
    glPopAttrib();
}
