// The OpenGL side of the outline font: display lists and the drawer the program uses.
#include "foundation/outline_font.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

// The outcome of the first call is kept in the glyph itself: a list name, or list_failed with the
// name left at 0. Later calls return from that record, so a glyph that failed is not built again.
// 0 tells the caller that there is nothing to call.
std::uint32_t glyph_display_list(glyph_cache& cache, char32_t code) {
    glyph* found = find_glyph(cache, code);
    if (!found) return 0;
    glyph& g = *found;
    if (g.display_list != 0 || g.list_failed) return g.display_list;
    if (!cache.source || !cache.source->build_list) {
        g.list_failed = true;
        return 0;
    }
    const GLuint list = glGenLists(1);
    if (list == 0) {
        g.list_failed = true;
        return 0;
    }
    if (!cache.source->build_list(cache, code, list)) {
        // The name is already reserved by glGenLists, so it is given back here; the glyph never
        // records it and nobody else could free it.
        glDeleteLists(list, 1);
        g.list_failed = true;
        return 0;
    }
    g.display_list = list;
    return list;
}

namespace {

void gl_translate(void*, float x, float y) {
    glTranslatef(x, y, 0.0f);
}
void gl_scale(void*, float sx, float sy) {
    glScalef(sx, sy, 1.0f);
}
void gl_push(void*) {
    glPushMatrix();
}
void gl_pop(void*) {
    glPopMatrix();
}

// A list recorded in g is called straight away; otherwise glyph_display_list builds one or returns
// 0.
void gl_draw_glyph(void*, glyph_cache& cache, char32_t code, const glyph& g) {
    if (g.display_list != 0)
        glCallList(g.display_list);
    else if (const std::uint32_t list = glyph_display_list(cache, code))
        glCallList(list);
    else
        glTranslatef(g.advance, 0.0f, 0.0f);  // left out, but the text keeps its place
}

void gl_set_colour(void*, const text_colour& c) {
    glColor4f(c[0], c[1], c[2], c[3]);
}

// White is what the caller gets if the query writes nothing.
text_colour gl_current_colour(void*) {
    text_colour c{1.0f, 1.0f, 1.0f, 1.0f};
    glGetFloatv(GL_CURRENT_COLOR, c.data());
    return c;
}

void gl_disc(void*, float cx, float cy, float radius, int steps) {
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(cx, cy);
    // The loop runs to steps inclusive to close the rim: with 4 steps the angles are 0, 90, 180,
    // 270 and 360 degrees, the last point lying on the first.
    for (int i = 0; i <= steps; ++i) {
        const double a = 2.0 * std::numbers::pi * i / steps;
        glVertex2f(cx + radius * static_cast<float>(std::cos(a)),
                   cy + radius * static_cast<float>(std::sin(a)));
    }
    glEnd();
}

void gl_ring(void*, float cx, float cy, float inner, float outer, int steps) {
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i <= steps; ++i) {
        const double a = 2.0 * std::numbers::pi * i / steps;
        const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        // Outer before inner at each angle: the strip joins them into two triangles per step.
        glVertex2f(cx + outer * c, cy + outer * s);
        glVertex2f(cx + inner * c, cy + inner * s);
    }
    glEnd();
}

}  // namespace

text_drawer gl_text_drawer() {
    text_drawer d;
    d.translate = gl_translate;
    d.scale = gl_scale;
    d.push = gl_push;
    d.pop = gl_pop;
    d.draw_glyph = gl_draw_glyph;
    d.set_colour = gl_set_colour;
    d.current_colour = gl_current_colour;
    d.draw_disc = gl_disc;
    d.draw_ring = gl_ring;
    return d;
}
