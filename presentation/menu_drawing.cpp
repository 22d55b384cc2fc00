/*
 * Draws the open in-scene menus with immediate-mode OpenGL. draw_menu_stack brings the marks up to
 * date, sets the view and walks the stack from the bottom up; for each level draw_menu computes
 * the layout, paints the panel and puts title, marks and texts on it. One unit is one text row,
 * and y runs from 0 at the panel's upper edge down to minus its height. Depth testing is off
 * meanwhile, so whatever is drawn later lies on top and the order of the calls matters.
 */
#include "presentation/menu_drawing.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <numbers>

#include "core/display_settings.h"
#include "foundation/outline_font.h"
#include "presentation/hud_modelview.h"
#include "presentation/menu_tree.h"

namespace {

// cos and sin of i x 10 degrees, i = 0..9: the quarter circles of the corners.
struct quarter_circle {
    std::array<float, 10> c{}, s{};
    quarter_circle() {
        for (int i = 0; i < 10; ++i) {
            const double a = i * 90.0 / 9.0 * std::numbers::pi / 180.0;
            c[static_cast<std::size_t>(i)] = static_cast<float>(std::cos(a));
            s[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(a));
        }
    }
};

const quarter_circle& arc() {
    // Computed on the first call and shared by the corners and the border from then on.
    static const quarter_circle table;
    return table;
}

void colour(const rgb_color& c, float alpha) {
    glColor4f(c.red, c.green, c.blue, alpha);
}

void scaled_colour(const rgb_color& c, float factor, float alpha) {
    glColor4f(c.red * factor, c.green * factor, c.blue * factor, alpha);
}

void measure(std::string_view text, float& width, float& height) {
    measure_text(text_font, text, width, height);
}

// One vertex in the panel gradient's colour of its height.
void gradient_vertex(float x, float y, float height, float alpha) {
    // The colour has to be set before glVertex2f, which takes the current one; OpenGL then blends
    // between the vertices.
    colour(panel_gradient_colour(config.menu, y, height), alpha);
    glVertex2f(x, y);
}

// A full-width quadrilateral of the panel between the heights top and bottom.
void gradient_band(float width, float top, float bottom, float height, float alpha) {
    glBegin(GL_QUADS);
    gradient_vertex(0, top, height, alpha);
    gradient_vertex(width, top, height, alpha);
    gradient_vertex(width, bottom, height, alpha);
    gradient_vertex(0, bottom, height, alpha);
    glEnd();
}

// A corner fan around (cx, cy); sx and sy say which way the quarter circle bulges.
void corner_fan(float cx, float cy, float r, float sx, float sy, float height, float alpha) {
    const quarter_circle& q = arc();
    glBegin(GL_TRIANGLE_FAN);
    gradient_vertex(cx, cy, height, alpha);
    // With sx -1 and sy +1 the points run from straight left of the centre to straight above it,
    // which rounds an upper-left corner.
    for (int i = 0; i < 10; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        gradient_vertex(cx + sx * r * q.c[k], cy + sy * r * q.s[k], height, alpha);
    }
    glEnd();
}

}  // namespace

void draw_check_glyph(float g) {
    // A diamond around (0.5, 0.5) in the current colour: a g of 0.6 reaches from 0.2 to 0.8 both
    // ways.
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(0.5f, 0.5f + g / 2);
    glVertex2f(0.5f - g / 2, 0.5f);
    glVertex2f(0.5f, 0.5f - g / 2);
    glVertex2f(0.5f + g / 2, 0.5f);
    glEnd();
}

void draw_arrow_glyph(float g) {
    // The fan starts at the inner corner of the arrow head, from which the whole bent shape can be
    // covered without filling the notch behind it. For g = 0.6 that corner is at x = 0.348, the
    // tip at 0.468, and the arms reach from y = 0.2 to 0.8.
    const float p = 0.78f * g, q = 0.1f * g, lo = 0.5f - g / 2, hi = 0.5f + g / 2;
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(p - 2 * q, 0.5f);
    glVertex2f(-q, lo + q);
    glVertex2f(0, lo);
    glVertex2f(p, 0.5f);
    glVertex2f(0, hi);
    glVertex2f(-q, hi - q);
    glEnd();
}

void draw_menu_panel(float a, float b, float panel_alpha, int cursor, float band_top) {
    const menu_style& style = config.menu;
    const float r = style.corner_r;
    // Each row is one unit lower: a band_top of -2 with the cursor on row 3 puts the band between
    // -5 and -6.
    const float band = band_top - static_cast<float>(cursor);
    // The top strip between the upper corners.
    glBegin(GL_QUADS);
    gradient_vertex(r, 0, b, panel_alpha);
    gradient_vertex(a - r, 0, b, panel_alpha);
    gradient_vertex(a - r, -r, b, panel_alpha);
    gradient_vertex(r, -r, b, panel_alpha);
    glEnd();
    // The gradient stops at the cursor band and goes on below it. Painted through, it would shine
    // through the band wherever the panel is translucent.
    gradient_band(a, -r, band, b, panel_alpha);
    // The cursor band.
    glBegin(GL_QUADS);
    // The first colour holds for the two upper vertices and the second for the lower two, so the
    // band shades from top to bottom.
    colour(style.hl_color1, panel_alpha);
    glVertex2f(0, band);
    glVertex2f(a, band);
    colour(style.hl_color2, panel_alpha);
    glVertex2f(a, band - 1);
    glVertex2f(0, band - 1);
    glEnd();
    gradient_band(a, band - 1, r - b, b, panel_alpha);
    // The bottom strip, all in the colour of its upper edge.
    const rgb_color low = panel_gradient_colour(style, r - b, b);
    glBegin(GL_QUADS);
    colour(low, panel_alpha);
    glVertex2f(r, r - b);
    glVertex2f(a - r, r - b);
    glVertex2f(a - r, -b);
    glVertex2f(r, -b);
    glEnd();
    corner_fan(r, -r, r, -1, +1, b, panel_alpha);
    corner_fan(r, r - b, r, -1, -1, b, panel_alpha);
    corner_fan(a - r, r - b, r, +1, -1, b, panel_alpha);
    corner_fan(a - r, -r, r, +1, +1, b, panel_alpha);

    // The border, once round from the top of the upper-left arc.
    const quarter_circle& q = arc();
    colour(style.bd_color, panel_alpha);
    glLineWidth(style.bd_width);
    glBegin(GL_LINE_STRIP);
    // Counting down here and up in the next loop keeps the outline running one way: this arc goes
    // from (r, 0) to (0, -r), the next from (0, r - b) to (r, -b), and the strip itself draws the
    // straight left edge between them.
    for (int i = 9; i >= 0; --i) {
        const std::size_t k = static_cast<std::size_t>(i);
        glVertex2f(r - r * q.c[k], -r + r * q.s[k]);
    }
    for (int i = 0; i < 10; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        glVertex2f(r - r * q.c[k], r - b - r * q.s[k]);
    }
    for (int i = 9; i >= 0; --i) {
        const std::size_t k = static_cast<std::size_t>(i);
        glVertex2f(a - r + r * q.c[k], r - b - r * q.s[k]);
    }
    for (int i = 0; i < 10; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        glVertex2f(a - r + r * q.c[k], -r + r * q.s[k]);
    }
    // A line strip does not close by itself; this point adds the top edge back to the start.
    glVertex2f(r, 0);
    glEnd();
}

void draw_menu(const menu& m, float x, float y, float z, float alpha, float panel_alpha) {
    const menu_style& style = config.menu;
    const int language = config.ui_language;
    // The moves in this function add up and are not undone at its end, so the caller must save and
    // restore the matrix. y is negated: a larger y puts the menu lower.
    glTranslatef(x, -y, z);
    const menu_panel_layout layout = layout_menu_panel(m, language, measure);
    draw_menu_panel(layout.width, layout.height, panel_alpha, m.cursor, layout.band_top);
    glLineWidth(1);

    glTranslatef(0.4f, -0.4f - layout.title_height, 0);
    colour(style.title_color, alpha);
    // Keeps the title's enlargement and the advance of its text away from the rows below.
    glPushMatrix();
    glScalef(1.1f, 1.1f, 1.1f);
    draw_text(text_font, menu_title_text(m, language), 0);
    glPopMatrix();
    // The first row's baseline.
    glTranslatef(0, -1.35f, 0);

    if (layout.check_column) {
        colour(style.select_color, alpha);
        for (int row = 0; row < m.size(); ++row) {
            const menu_item_check* c = m.check_item(row);
            if (!c || !c->checked) continue;
            glPushMatrix();
            glTranslatef(0, -static_cast<float>(row) + style.triangle_dy - 0.15f, 0);
            draw_check_glyph(0.6f);
            glPopMatrix();
        }
        // Moves every text right by the width of the mark column, checked or not, so the rows stay
        // aligned.
        glTranslatef(1, 0, 0);
    }

    for (int row = 0; row < m.size(); ++row) {
        const menu_item_base& item = *m.item(row);
        const bool under_cursor = row == m.cursor;
        const rgb_color& c = under_cursor ? style.select_color : style.text_color;
        glPushMatrix();
        glTranslatef(0, -static_cast<float>(row), under_cursor ? 0.1f : 0.0f);
        colour(c, alpha);
        draw_text(text_font, menu_item_text(item, language), 0);
        if (item.kind() == item_child) {
            // draw_text leaves the origin at the end of the text.
            glTranslatef(0.5f, style.triangle_dy - 0.15f, 0);
            scaled_colour(c, 0.7f, alpha);
            draw_arrow_glyph(0.6f);
        }
        // Also undoes the advance made by draw_text, so the next row starts at the same left edge.
        glPopMatrix();
    }
}

void draw_menu_stack(float x0, float y0, float z0) {
    sync_menu_states();
    const menu_style& style = config.menu;
    // The size of one row in scene units: a screen_w of 2 with a text_size of 1 gives 0.11.
    // Everything placed after the glScalef below, x0, y0 and z0 included, is measured in rows.
    const float s = config.screen_w * 0.055f * style.text_size;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    load_menu_modelview(style.pos_angle);
    glRotatef(style.rotate_angle, 0, 1, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glScalef(s, s, s);
    const int n = menu_stack_depth();
    // Read once, so all levels of this drawing fade by the same value.
    const float f = settings.menu_fade.load();
    for (int i = 0; i < n; ++i) {
        const menu* m = menu_at_level(i);
        if (!m) continue;
        const menu_level_look look =
            menu_level_look_at(i, n, f, style.behind_alpha, style.fading_rate);
        const float fi = static_cast<float>(i);
        glPushMatrix();
        // Each level is set off from the one below it: level 2 stands 1.6 rows further right and
        // 1.6 lower, and 1.0 higher in z before its depth shift. The panel's alpha is the level's
        // alpha times bg_alpha, so text and background fade together.
        draw_menu(*m, x0 + 0.8f * fi, y0 + 0.8f * fi, z0 + 0.5f * (fi + look.depth_shift),
                  look.alpha, look.alpha * style.bg_alpha);
        glPopMatrix();
    }
    // Only the depth test and the matrix are put back. Blending stays on and texturing off for
    // whatever is drawn next.
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}
