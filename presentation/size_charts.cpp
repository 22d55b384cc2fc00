/*
 * Draws one of three size charts into the screen-fixed matrix that draw_chart_mode loads.
 * Positions, sizes, names and star colours come from the layout functions; here they become nested
 * matrices, light and material settings and centred labels. Two charts share a lit set-up on
 * GL_LIGHT0, while the star chart uses GL_LIGHT2 and emission. Labels need lighting off and bodies
 * need it on, so each loop switches back and forth. The planet and trans-Neptunian charts scale
 * the current matrix without saving it, so the caller pushes it first.
 */
#include "presentation/size_charts.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_aids.h"
#include "foundation/colour.h"
#include "foundation/gl_texture.h"
#include "foundation/outline_font.h"
#include "presentation/hud_modelview.h"
#include "presentation/size_chart_layout.h"
#include "solar_system/body_drawing.h"
#include "solar_system/minor_planets.h"
#include "solar_system/orientations.h"
#include "solar_system/satellites.h"

namespace {

bool english() {
    return config.ui_language == 2;
}

const char* pick(const bilingual_name& n) {
    return english() ? n.english : n.japanese;
}

// Leaves the origin moved by half the text size, so callers wrap it in a push and pop or draw
// nothing after it.
void draw_centred(const std::string& text) {
    float width = 0, height = 0;
    measure_text(text_font, text, width, height);
    glTranslated(-width / 2.0, -height / 2.0, 0);
    draw_text_default(text);
}

void draw_title(const std::string& text) {
    center_text_origin(text);
    draw_text_default(text);
}

void set_material(GLenum which, float r, float g, float b) {
    const GLfloat v[4] = {r, g, b, 1};
    glMaterialfv(GL_FRONT_AND_BACK, which, v);
}

// White globes lit from the upper left front.
void begin_lit_chart() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(1, 1, 1);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    set_material(GL_DIFFUSE, 1, 1, 1);
    set_material(GL_AMBIENT, 0.5f, 0.5f, 0.5f);
}

void set_light0_direction() {
    // The zero w makes this a direction. GL turns it by the matrix current at the call, so it is
    // set before the bodies' own rotations and stays the same for the whole chart.
    const GLfloat light[4] = {-0.4f, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
}

void end_lit_chart() {
    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
}

void plain_text_state() {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
}

int shape_row_of_number(int number) {
    for (std::size_t k = 0; k < large_body_shapes.size(); ++k)
        if (large_body_shapes[k].number == number) return static_cast<int>(k);
    return -1;
}

}  // namespace

void draw_chart_mode() {
    glPushMatrix();
    load_hud_modelview(0);
    switch (settings.chart_index.load()) {
        case 0:
            draw_planet_chart();
            break;
        case 1:
            draw_tno_chart();
            break;
        case 2:
            draw_star_colour_chart();
            break;
        default:
            break;
    }
    glPopMatrix();
}

void draw_planet_chart() {
    begin_lit_chart();
    const double k = config.title_width_ratio * config.screen_w;
    glScaled(k, k, k);
    glTranslated(0, 0, -0.5);
    glScaled(0.1, 0.1, 0.1);
    set_light0_direction();
    plain_text_state();
    glColor3f(0.8f, 0.8f, 0.8f);
    glPushMatrix();
    glTranslated(0, 2.4, 0);
    draw_title(pick(chart_title(0)));
    glPopMatrix();
    const planet_chart_layout layout = make_planet_chart_layout();
    for (int i = 0; i < chart_planet_count; ++i) {
        const std::size_t n = static_cast<std::size_t>(i);
        // The outer matrix holds the planet's centre; the globe and the label each nest their own,
        // so the label is neither turned nor scaled with the globe.
        glPushMatrix();
        glTranslated(layout.centre[n], 0, 0);
        glPushMatrix();
        glRotated(-90, 1, 0, 0);
        apply_planet_orientation(i);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glColor3f(1, 1, 1);
        const double r = layout.radius[n];
        // Scaling also changes the normals: at r = 0.5 they come out twice as long and would
        // over-light the globe without GL_NORMALIZE.
        glScaled(r, r, r);
        glEnable(GL_NORMALIZE);  // the globe turns it off when done
        draw_planet_globe(i);
        glPopMatrix();
        glPushMatrix();
        glTranslated(0, -1.9, 0);
        glColor3f(0.8f, 0.8f, 0.8f);
        glScaled(0.4, 0.4, 0.4);
        plain_text_state();
        const body_name name = planet_name(i);
        draw_centred(english() ? name.english : name.japanese);
        glPopMatrix();
        glPopMatrix();
    }
    end_lit_chart();
}

void draw_tno_chart() {
    const double g = tno_chart_gap();
    begin_lit_chart();
    const double w = config.screen_w;
    glScaled(w, w, w);
    glTranslated(0, 0, -0.56);
    set_light0_direction();
    glScaled(0.2, 0.2, 0.2);
    plain_text_state();
    glColor3f(0.8f, 0.8f, 0.8f);
    glPushMatrix();
    glTranslated(0, 3.2, 0);
    // Fits the title to the language: 15 / 29 = 0.52 in English, 15 / 14 = 1.07 in Japanese. The
    // English title has 29 characters, so a longer title needs a new divisor.
    const double t = 15.0 / (english() ? 29 : 14);
    glScaled(t, t, t);
    draw_title(pick(chart_title(1)));
    glPopMatrix();
    for (int place = 0; place < tno_chart_places; ++place) {
        const tno_chart_entry& entry = tno_chart_entries[static_cast<std::size_t>(place)];
        const vec3d centre = tno_chart_place_centre(place, g);
        double a = 0, b = 0, c = 0;
        tno_chart_radii(place, a, b, c);
        glPushMatrix();
        glTranslated(centre.x, centre.y, 0);
        glPushMatrix();
        glRotated(-90, 1, 0, 0);
        glEnable(GL_LIGHTING);
        // Pluto gets a radius of 0.9; with centres 2 apart that leaves 0.2 between two bodies of
        // its size.
        const double s = 0.9 / tno_chart_reference_km;
        // A body without radii gets no globe, since a zero scale would flatten it to a point, but
        // its name and number are still drawn.
        if (a > 0) {
            glScaled(a * s, b * s, c * s);
            if (place == tno_chart_pluto_place) {
                set_material(GL_DIFFUSE, 1, 1, 1);
                set_material(GL_AMBIENT, 0.5f, 0.5f, 0.5f);
                glEnable(GL_TEXTURE_2D);
                glColor3f(1, 1, 1);
                apply_planet_orientation(8);
                glEnable(GL_NORMALIZE);
                draw_planet_globe(8);
            } else {
                glDisable(GL_TEXTURE_2D);
                const int row = find_minor_planet(entry.number);
                if (row >= 0 && minor_planet_table[static_cast<std::size_t>(row)].large_body >= 0)
                    draw_large_body_sphere(row);
                else
                    draw_large_body_shape_sphere(shape_row_of_number(entry.number));
                glDisable(GL_CULL_FACE);
            }
        }
        glPopMatrix();
        glPushMatrix();
        glTranslated(0, -1, 0);
        // Undoes the extra row gap. With g = 0.35 the centre is at y = -1.35 and the label at
        // -1.35 - 1 + 0.35 = -2, the same for another gap.
        if (place >= 4) glTranslated(0, g, 0);
        glColor3f(0.8f, 0.8f, 0.8f);
        glScaled(0.3, 0.3, 0.3);
        plain_text_state();
        glPushMatrix();
        draw_centred(pick(entry.name));
        glPopMatrix();
        glTranslated(0, -1, 0);
        glColor3f(0.5f, 0.7f, 0.8f);
        glScaled(0.7, 0.7, 0.7);
        draw_centred(std::to_string(entry.number));
        glPopMatrix();
        glPopMatrix();
    }
    end_lit_chart();
}

void draw_star_colour_chart() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glEnable(GL_LIGHT2);
    glDisable(GL_TEXTURE_2D);
    set_material(GL_AMBIENT, 0, 0, 0);
    glPushMatrix();
    const double k = config.title_width_ratio * config.screen_w;
    glScaled(k, k, k);
    glTranslated(0, 0, -0.5);
    const GLfloat light[4] = {0, 0, -1, 0};
    glLightfv(GL_LIGHT2, GL_POSITION, light);
    glScaled(0.1, 0.1, 0.1);
    glDisable(GL_LIGHTING);
    glColor3f(0.8f, 0.8f, 0.8f);
    glPushMatrix();
    glTranslated(0, 3.3, 0);
    draw_title(pick(chart_title(2)));
    glPopMatrix();
    // First of five centres 3 apart: -6.2, -3.2, -0.2, 2.8 and 5.8.
    glTranslated(-6.2, 0, 0);
    for (const star_chart_entry& star : star_chart_entries) {
        const vec3f c = star_chart_colour(star.temperature_k);
        // The factors apply to linear light and the result is encoded afterwards: a full channel
        // gives 0.8 and, on the sRGB curve, about 0.91. Scaling after encoding would give 0.8,
        // which is darker.
        set_material(GL_EMISSION, linear_to_srgb(0.8f * c.x), linear_to_srgb(0.8f * c.y),
                     linear_to_srgb(0.8f * c.z));
        set_material(GL_DIFFUSE, linear_to_srgb(0.4f * c.x), linear_to_srgb(0.4f * c.y),
                     linear_to_srgb(0.4f * c.z));
        glPushMatrix();
        // The light direction is taken through the turned matrix and kept by GL in eye space, so
        // the pop removes the turn but not its effect on the light. Each star sets it anew for its
        // own position.
        face_viewer();
        glLightfv(GL_LIGHT2, GL_POSITION, light);
        glPopMatrix();
        glEnable(GL_LIGHTING);
        draw_sphere(false);
        glDisable(GL_LIGHTING);
        glColor3f(0.8f, 0.8f, 0.8f);
        char text[64];
        std::snprintf(text, sizeof text, english() ? "%d K" : "%d{度|ど}", star.temperature_k);
        glPushMatrix();
        glTranslated(0, 1.5, 0);
        glScaled(0.5, 0.5, 0.5);
        draw_centred(text);
        glPopMatrix();
        glPushMatrix();
        glTranslated(0, -1.5, 0);
        glScaled(0.4, 0.4, 0.4);
        draw_centred(pick(star.name));
        glPopMatrix();
        glTranslated(3, 0, 0);
    }
    glPopMatrix();
    // Emission is a lasting material state; left set, it would make lit bodies drawn later glow in
    // the last star's colour.
    set_material(GL_EMISSION, 0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT2);
    glEnable(GL_LIGHT0);
    glDisable(GL_NORMALIZE);
}
