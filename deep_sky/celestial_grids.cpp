#include "deep_sky/celestial_grids.h"

#include <GL/gl.h>

#include <cmath>

#include "core/gl_lists.h"
#include "core/view_camera.h"
#include "foundation/celestial_frames.h"
#include "foundation/outline_font.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180.0;

// The meridians step 2 degrees in polar angle, the parallels 2 degrees in longitude.
constexpr int grid_step_deg = 2;

vec3f unit_point(int polar_deg, int longitude_deg) {
    const double t = polar_deg * degree, p = longitude_deg * degree;
    return {static_cast<float>(std::sin(t) * std::cos(p)),
            static_cast<float>(std::sin(t) * std::sin(p)), static_cast<float>(std::cos(t))};
}

void multiply_rotation(const mat3d& r) {
    GLdouble m[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) m[4 * column + row] = r.m[row][column];
    glMultMatrixd(m);
}

void emit_grid_lines() {
    glBegin(GL_LINES);
    for (const grid_segment& s : grid_sphere_segments()) {
        glVertex3f(s.from.x, s.from.y, s.from.z);
        glVertex3f(s.to.x, s.to.y, s.to.z);
    }
    glEnd();
}

// One text of the labels: turned to its place on the sphere of radius r, stood up on it and
// scaled to s.
void draw_label_at(double about_z_deg, double about_x_deg, float r, float s,
                   const std::string& text) {
    glPushMatrix();
    glRotated(about_z_deg, 0, 0, 1);
    glRotated(about_x_deg, 1, 0, 0);
    glTranslated(0, r, 0);
    glRotated(90, 1, 0, 0);
    glScaled(s, s, s);
    draw_text(text_font, text, 0.0f);
    glPopMatrix();
}

void draw_sky_grid(const view_state& v, sky_grid grid) {
    const double r = sky_grid_radius(view_mode == surface_view, sky_sphere_radius());
    const sky_grid_colour c = grid_colour(grid);
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    // Lines and label glyphs take the plain colour over the sky, whatever the drawer before
    // left on or off (the sky dome turns blending off).
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(sky_grid_line_width(v.pixel_angle));
    glColor4f(c.red, c.green, c.blue, c.alpha);
    glPushMatrix();
    apply_sky_grid_rotation(grid);
    draw_grid_labels(static_cast<float>(r), static_cast<float>(r / 40.0));
    glScaled(r, r, r);
    // Without the set-up's list (a context that never ran it) the lines are sent directly.
    if (grid_sphere_list != 0 && glIsList(grid_sphere_list))
        glCallList(grid_sphere_list);
    else
        emit_grid_lines();
    glPopMatrix();
    glPopAttrib();
}

}  // namespace

mat3d sky_grid_to_scene(sky_grid grid) {
    if (grid == sky_grid::galactic) return celestial_frames().gal_to_scene;
    // A rotation by minus the obliquity about x takes equatorial axes to ecliptic ones.
    const double e = equatorial_grid_obliquity_deg * degree;
    mat3d m;
    m.m[1][1] = std::cos(e);
    m.m[1][2] = std::sin(e);
    m.m[2][1] = -std::sin(e);
    m.m[2][2] = std::cos(e);
    return m;
}

sky_grid_colour grid_colour(sky_grid grid) {
    if (grid == sky_grid::galactic) return {0.0f, 0.7f, 0.6f, 0.9f};
    return {0.5f, 0.4f, 0.4f, 0.8f};
}

double sky_grid_radius(bool surface_view, double sky_radius_pc) {
    return surface_view ? 1.00005 : sky_radius_pc;
}

float sky_grid_line_width(float pixel_angle) {
    if (!(pixel_angle > 0) || !std::isfinite(pixel_angle)) return 1.0f;
    return 0.002f / pixel_angle;
}

std::vector<grid_segment> grid_sphere_segments() {
    std::vector<grid_segment> segments;
    segments.reserve(12 * 90 + 12 * 180);
    for (int longitude = 0; longitude < 360; longitude += 30)
        for (int polar = 0; polar < 180; polar += grid_step_deg)
            segments.push_back(
                {unit_point(polar, longitude), unit_point(polar + grid_step_deg, longitude)});
    for (int polar = 0; polar < 180; polar += 15)
        for (int longitude = 0; longitude < 360; longitude += grid_step_deg)
            segments.push_back(
                {unit_point(polar, longitude), unit_point(polar, longitude + grid_step_deg)});
    return segments;
}

std::string grid_hour_label(int hour) {
    return std::to_string(hour) + "^h";
}

std::string grid_declination_label(int degrees) {
    return std::to_string(degrees) + "°";
}

void build_grid_sphere_list() {
    emit_grid_lines();
}

void draw_grid_labels(float radius, float scale) {
    // The hour labels sit 0.3 degrees before their meridian and north of the equator.
    for (int hour = 0; hour < 24; hour += 2)
        draw_label_at(15.0 * hour - 0.3 - 90.0, 0.3, radius, scale, grid_hour_label(hour));
    // The declination labels run from pole to pole just before the meridian of 0h.
    for (int d = -90; d <= 90; d += 15)
        draw_label_at(-90.3, d + 0.3, radius, scale, grid_declination_label(d));
}

void draw_grid_labels(int radius, float scale) {
    draw_grid_labels(static_cast<float>(radius), scale);
}

void apply_sky_grid_rotation(sky_grid grid) {
    multiply_rotation(sky_grid_to_scene(grid));
}

void draw_equatorial_grid(const view_state& state) {
    draw_sky_grid(state, sky_grid::equatorial);
}

void draw_galactic_grid(const view_state& state) {
    draw_sky_grid(state, sky_grid::galactic);
}
