// Markers and labels of the surface locations, and the landing point's cross and texts.
#include <GL/gl.h>

#include <cmath>

#include "core/configuration.h"
#include "core/view_aids.h"
#include "foundation/gl_texture.h"
#include "foundation/markup_layout.h"
#include "foundation/markup_text.h"
#include "foundation/outline_font.h"
#include "solar_system/surface_locations.h"
#include "solar_system/topography.h"

namespace {

constexpr float degrees_to_radians = 3.14159265358979323846f / 180.0f;

vec3f scaled(const vec3f& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}

void read_modelview(double m[16]) {
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
}

// Multiplies a point by the column-ordered matrix. The fourth coordinate is left out, which is
// right for a model-view of turns, shifts and scalings.
vec3d eye_point(const double m[16], const vec3f& p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Draws a line from the ground point b outwards to t, half a percent farther from the centre, with
// a lit sphere at its tip.
void draw_pin(float a, const surface_location& s, const topography_map& map) {
    const vec3f b = surface_point(map, s.longitude, s.latitude);
    const vec3f t = scaled(b, 1.005f);
    glLineWidth(2);
    glColor4f(0.5f, 0, 0, a);
    glBegin(GL_LINES);
    glVertex3f(b.x, b.y, b.z);
    glVertex3f(t.x, t.y, t.z);
    glEnd();
    // The sphere is scaled by 0.15 of the pin's length: for a ground point at distance 1 the pin
    // is 0.005 long and the factor is 0.00075.
    const float r = 0.15f * 0.005f * std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    // Material and light settings belong to the lighting group, so the pop keeps the red glow and
    // the changed specular light from reaching later drawing. The line width set above is not in
    // these groups; draw_surface_locations restores it.
    glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT);
    const GLfloat diffuse[4] = {0.5f, 0, 0, a}, ambient[4] = {0, 0, 0, a},
                  specular[4] = {1, 1, 1, 1}, emission[4] = {0.5f, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 100);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    glTranslatef(t.x, t.y, t.z);
    glScalef(r, r, r);
    draw_sphere_mesh(30, false, false);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glPopAttrib();
}

void draw_location_marker(float a, const surface_location& s, const topography_map& map,
                          const vec3f& p) {
    // A pin works out its own ground point and does not use p, which is already lifted off the
    // surface.
    if (s.type == 2) {
        draw_pin(a, s, map);
        return;
    }
    if (s.type == 0) {
        glPointSize(5);
        glColor4f(1, 0, 0, a);
    } else {
        glPointSize(4);
        glColor4f(0.2f, 0.5f, 1, a);
    }
    glBegin(GL_POINTS);
    glVertex3f(p.x, p.y, p.z);
    glEnd();
    glPointSize(1);
}

void draw_aligned(text_object& text, char align) {
    // Text to the left must end at the marker, so its width is measured first and the origin moved
    // back by it. A width of 6 with 'l' shifts by (-6, -1), one unit being one line.
    if (align == 'L' || align == 'l') {
        const layout_extent e = measure_markup(text, text_font);
        glPushMatrix();
        glTranslatef(-e.width, align == 'l' ? -1.0f : 0.0f, 0);
        draw_markup_right(text, e.width, text_font);
        glPopMatrix();
        return;
    }
    glPushMatrix();
    // A small gap keeps the text off the marker. 'R' and any letter not tested for come here with
    // no drop.
    glTranslatef(0.2f, align == 'D' ? -1.0f : 0.0f, 0);
    draw_markup(text, text_font);
    glPopMatrix();
}

void draw_left_text(const std::string& s) {
    text_object text = make_text_object(s);
    draw_markup(text, text_font);
}

// The cross and texts at the current model-view origin.
void draw_cross_and_texts(float opacity, float text_size, double lon, double lat,
                          const topography_map* map) {
    // Keeps the terrain from hiding the cross. The callers save the enable group and so bring the
    // depth test back.
    glDisable(GL_DEPTH_TEST);
    const float scale = 4 * text_size / 1.2f;
    // Everything after this is in label units: the arms of the cross reach 0.3 each way and the
    // texts start 1 unit to the right.
    place_marker_label({0, 0, 0}, 0, config.screen_w, scale, config.screen_z, false, false);
    glLineWidth(2);
    glColor4f(0, 1, 0, opacity);
    glBegin(GL_LINES);
    glVertex3f(-0.3f, 0, 0);
    glVertex3f(0.3f, 0, 0);
    glVertex3f(0, -0.3f, 0);
    glVertex3f(0, 0.3f, 0);
    glEnd();
    glPushMatrix();
    glTranslatef(1, 0, 0);
    draw_left_text(landing_coordinates_text(lon, lat));
    glPopMatrix();
    // Without a map there is no height to look up, so the coordinates stand alone.
    if (map != nullptr) {
        glPushMatrix();
        glTranslatef(1, -1, 0);
        draw_left_text(landing_height_text(topography_height(*map, lon, lat)));
        glPopMatrix();
    }
    glLineWidth(1);
}

// Takes the sphere's size and place from the current matrix: the first column is its radius in eye
// units, the last its centre. It must therefore run while the body's own matrix is in force,
// before any move to the landing point.
float landing_opacity_here() {
    double m[16];
    read_modelview(m);
    const double r2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    const double d2 = m[12] * m[12] + m[13] * m[13] + m[14] * m[14];
    return landing_info_opacity(r2, d2);
}

// The unit vector for degrees of longitude and latitude: (0, 0) gives (1, 0, 0), longitude 90
// gives (0, 1, 0) and latitude 90 gives (0, 0, 1).
vec3f plain_point(double lon, double lat) {
    const float a = static_cast<float>(lon) * degrees_to_radians;
    const float b = static_cast<float>(lat) * degrees_to_radians;
    return {std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)};
}

// Moves the current matrix and does not restore it, so both callers wrap it in a push and pop. The
// factor 1.004 lifts the point just clear of the sphere.
void draw_relief_free(float opacity, double lon, double lat, float text_size) {
    const vec3f p = scaled(plain_point(lon, lat), 1.004f);
    glTranslatef(p.x, p.y, p.z);
    draw_cross_and_texts(opacity, text_size, lon, lat, nullptr);
}

}  // namespace

void draw_surface_locations(int body, bool english, float text_size) {
    std::vector<surface_location>& list = locations_of(body);
    // Bodies without places leave here, before their topography is asked for.
    if (list.empty()) return;
    const topography_map& map = topography_of(body);
    // The markers change width, point size and colour freely; this one save undoes it all at the
    // end.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    double m[16];
    // Read once for all places. Each pass restores the matrix it moves, so the copy stays valid
    // through the loop.
    read_modelview(m);
    const double r2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    for (surface_location& s : list) {
        // Lifted by 0.2 percent so that the marker does not sink into the ground it stands on.
        const vec3f p = scaled(surface_point(map, s.longitude, s.latitude), 1.002f);
        const vec3d e = eye_point(m, p);
        const float a = location_opacity(s.size, r2, e.x * e.x + e.y * e.y + e.z * e.z);
        // Tested before the marker and the text layout, so hidden places cost little.
        if (a <= 0) continue;
        draw_location_marker(a * s.marker_opacity, s, map, p);
        if (!s.label_shown) continue;
        glPushMatrix();
        // The label sits slightly farther out than its marker.
        const vec3f q = scaled(p, 1.0005f);
        glTranslatef(q.x, q.y, q.z);
        // Sites have a fixed pale blue at 80 percent of the opacity; the other types use the
        // configured colour.
        if (s.type == 1) {
            glColor4f(0.7f, 0.8f, 0.9f, 0.8f * a * s.label_opacity);
        } else {
            const rgb_color& c = config.colors[color_location_name];
            glColor4f(c.red, c.green, c.blue, a * s.label_opacity);
        }
        // The text size is relative to 1.2: at that value the label has label_size times the
        // configured size.
        place_marker_label({0, 0, 0}, 0, config.screen_w,
                           s.label_size * config.location_name_size * text_size / 1.2f,
                           config.screen_z, false, false);
        text_object text = make_text_object(english ? s.english : s.japanese);
        draw_aligned(text, s.align);
        glPopMatrix();
    }
    glPopAttrib();
}

void draw_landing_point_info(int body, double lon, double lat, float text_size) {
    const float opacity = landing_opacity_here();
    if (opacity <= 0) return;
    const topography_map& map = topography_of(body);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glPushMatrix();
    // With no relief tiles the plain sphere point is used, after half a turn about the polar axis,
    // so longitude 0 comes to lie on the negative x side. With tiles, surface_point gives the
    // place directly and no turn is made.
    if (map.tiles.empty()) {
        glRotatef(180, 0, 0, 1);
        draw_relief_free(opacity, lon, lat, text_size);
    } else {
        const vec3f p = surface_point(map, lon, lat);
        glTranslatef(p.x, p.y, p.z);
        draw_cross_and_texts(opacity, text_size, lon, lat, &map);
    }
    glPopMatrix();
    glPopAttrib();
}

// The body number is ignored, since the point lies on a plain unit sphere and no height is shown.
// Unlike the branch without tiles above, this adds no half turn and takes the caller's axes as
// they are.
void draw_landing_point_relief_free(int, double lon, double lat, float text_size) {
    const float opacity = landing_opacity_here();
    if (opacity <= 0) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glPushMatrix();
    draw_relief_free(opacity, lon, lat, text_size);
    glPopMatrix();
    glPopAttrib();
}
