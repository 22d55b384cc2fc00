// Draws the sky seen from the landing place with fixed-function GL. The surface path works out the
// Sun's direction, enters the horizon frame, then draws the dome and, on a smaller shell, the
// ground with its compass; the grid with its labels is a separate entry that enters the same frame
// itself. The dome and the ground read the current modelview matrix back from GL, so they depend
// on the caller having set the frame and scale first. The landing longitude and latitude in config
// are shared by the Sun's direction, the frame and the terrain height.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/frame_hook.h"
#include "core/gl_lists.h"
#include "core/view_camera.h"
#include "deep_sky/ground_bowl.h"
#include "deep_sky/surface_sky.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "solar_system/atmosphere.h"
#include "solar_system/body_shapes.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"
#include "solar_system/topography.h"

namespace {

// Lets a test trace or stand in for a piece, as the frame's drawers do.
template <class F>
void draw_piece(const char* name, const view_state& state, F&& drawer) {
    // A hook that returns true replaces the piece; with no hook, or one returning false, the
    // drawer runs.
    if (frame_hook && frame_hook(name, &state)) return;
    drawer();
}

// A zero vector, or one whose length is not a number, fails the test and gives zero instead of a
// division by zero.
vec3d unit_or_zero(const vec3d& v) {
    const double n = length_vec3d(v);
    return n > 0 ? scale_vec3d(v, 1.0 / n) : vec3d{};
}

constexpr double to_radians = 3.14159265358979323846 / 180.0;

vec3f to_vec3f(const vec3d& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

}  // namespace

void apply_horizon_frame(const view_state& state) {
    // GL applies the last rotation issued to a vertex first: the tilt, then the longitude, then
    // the planet's orientation. At latitude 35 the tilt is 55 degrees and takes the zenith (0, 0,
    // 1) to (0.819, 0, 0.574), whose elevation above the equator is again 35. Swapping the two
    // rotations would put the zenith elsewhere.
    apply_planet_orientation(horizon_frame_planet(state.target));
    glRotated(config.landing_longitude, 0, 0, 1);
    glRotated(90.0 - config.landing_latitude, 0, 1, 0);
}

void draw_horizon_grid_labels(float radius, float scale) {
    const int language = config.ui_language;
    for (int i = 0; i < 8; ++i) {
        double a = 45.0 * i;
        // Text runs towards smaller azimuths, so a larger start angle shifts a label back over its
        // direction. Index 4 starts at 181.5 degrees instead of 180, off the altitude column,
        // which starts at 179.7.
        if (i == 4) a += 1.5;
        if (i % 2 == 1) a += 1.5;
        glPushMatrix();
        // The label is moved out along +y, which is azimuth 90, hence the 90 taken off: for a = 0
        // the turn is -90 and +y lands on +x, the south.
        glRotated(a - 90.0, 0, 0, 1);
        // Lifts the baseline 0.3 degrees above the horizon line.
        glRotated(0.3, 1, 0, 0);
        glTranslated(0, radius, 0);
        // Stands the text's plane upright with its face towards the centre, where the viewer reads
        // it.
        glRotated(90, 1, 0, 0);
        glScaled(scale, scale, scale);
        draw_text(text_font, compass_text(i, language), 0);
        glPopMatrix();
    }
    // Thirteen altitude labels from the nadir to the zenith, in one column beside the meridian at
    // azimuth 180.
    for (int a = -90; a <= 90; a += 15) {
        char text[16];
        std::snprintf(text, sizeof text, "%d\u00b0", a);
        glPushMatrix();
        glRotated(89.7, 0, 0, 1);
        glRotated(a + 0.3, 1, 0, 0);
        glTranslated(0, radius, 0);
        glRotated(90, 1, 0, 0);
        glScaled(scale, scale, scale);
        draw_text(text_font, text, 0);
        glPopMatrix();
    }
}

void draw_horizontal_grid(const view_state& state) {
    // The target's planet index means nothing for other kinds.
    if (!horizontal_grid_target(state.target)) return;
    // The width is an angle of 0.001 turned into pixels, so lines keep their apparent size under
    // zoom: a pixel angle of 0.0005 gives 2 pixels. The test avoids dividing by zero and passing
    // GL a width it rejects.
    glLineWidth(state.pixel_angle > 0 ? 0.001f / state.pixel_angle : 1.0f);
    glColor4f(0.0f, 0.7f, 0.9f, 0.8f);
    glPushMatrix();
    apply_horizon_frame(state);
    // The labels come before the scaling and get the radius as an argument, so they and the grid
    // lie on the same shell just outside the unit sphere.
    draw_horizon_grid_labels(1.00001f, 0.025f);
    glScaled(1.00001, 1.00001, 1.00001);
    if (grid_sphere_list != 0) glCallList(grid_sphere_list);
    glPopMatrix();
}

void draw_sky_dome(const view_state& state, const vec3d& sun, bool air_colour) {
    const double m = magnification_row()[3];
    // The observer stands on the relief at the landing place when the Earth has one.
    const bool earth = state.target.target_kind == target_planet && state.target.b == planet_earth;
    // For any other target the height is 0 and the observer stands exactly at the ground radius.
    const double terrain =
        earth ? topography_height(planet_earth, config.landing_longitude, config.landing_latitude)
              : 0.0;
    const sky_air air =
        earth_sky_air(body_radius(2, true), m, config.atmosphere_intensity_planetarium, terrain);
    // Leaves before any GL state is touched or any vertex is coloured.
    if (sky_is_night(sun, air)) return;

    double mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    dome_view view;
    // In a column-major matrix elements 0, 4 and 8 form a row, here the eye's x axis written in
    // the horizon frame. The caller's 0.95 scaling is still in these rows, so they must be brought
    // to unit length.
    view.axis_x = unit_or_zero({mv[0], mv[4], mv[8]});
    view.axis_y = unit_or_zero({mv[1], mv[5], mv[9]});
    view.axis_z = unit_or_zero({mv[2], mv[6], mv[10]});
    view.frustum = state.frustum;
    view.field_of_view = surface_field_of_view;
    view.radius = celestial_sphere_radius();
    view.eye_offset = sky_eye_offset();
    const std::vector<vec3d> grid = sky_dome_directions(view);

    // The planet's centre is the origin and the observer stands on +z, so the grid's directions
    // and the Sun's serve unchanged.
    const vec3f origin{0, 0, static_cast<float>(air.observer_radius)};
    // The same point with the size factor m divided out.
    const vec3f origin_table{0, 0, static_cast<float>(air.observer_radius / m)};
    const vec3f light = to_vec3f(sun);
    // Inner rows belong to two strips. Colouring the 961 vertices beforehand runs the scattering
    // once for each, where the strips emit 1860.
    std::vector<dome_colour> colours(grid.size());
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const vec3f d = to_vec3f(grid[k]);
        vec3f c = sky_scattering_colour(
            origin, d, static_cast<float>(air.ground_radius), static_cast<float>(air.top_radius),
            static_cast<float>(air.density), static_cast<float>(air.scale_height),
            static_cast<float>(air.intensity), light);
        if (air_colour) {
            const vec3f t = atmosphere_colour(origin_table, d, light);
            const float i = static_cast<float>(air.intensity);
            // The sum is made while both colours are linear; dome_vertex_colour converts to sRGB
            // only afterwards.
            c = {c.x + i * t.x, c.y + i * t.y, c.z + i * t.z};
        }
        colours[k] = dome_vertex_colour(c);
    }

    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Dim air lets what is already drawn show through: a brightest channel of 0.05 gives alpha
    // 0.7, and from about 0.071 the dome is opaque.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    constexpr int n = dome_grid_size;
    // Thirty strips join neighbouring rows. On the hemisphere the last column, at 30 x 12 = 360
    // degrees, repeats the first and closes the seam.
    for (int row = 0; row + 1 < n; ++row) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int j = 0; j < n; ++j)
            for (int i : {row, row + 1}) {
                const std::size_t k = static_cast<std::size_t>(i * n + j);
                glColor4f(colours[k].r, colours[k].g, colours[k].b, colours[k].a);
                glVertex3d(grid[k].x, grid[k].y, grid[k].z);
            }
        glEnd();
    }
    glDisable(GL_BLEND);
}

void draw_ground_and_compass(const view_state& state) {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(0, 0, 0);
    // Looking up into the sky most or all of the bowl lies outside the view: its triangles
    // would only be clipped away.
    double modelview[16], projection[16];
    // Read after the caller's scaling, so the tests below take the bowl's and the labels' own
    // coordinates.
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const vertex_runs runs = ground_quads_in_view(modelview, projection);
    if (!runs.first.empty()) {
        // Saves the vertex-array pointer and enable flag, so other array users find their state
        // unchanged.
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        // GL keeps only the address until the draw call, so the quads must stay in place until
        // then. With a buffer bound to GL_ARRAY_BUFFER the address would be taken as an offset.
        glVertexPointer(3, GL_FLOAT, 0, ground_bowl_quads().data());
        glMultiDrawArrays(GL_QUADS, runs.first.data(), runs.count.data(),
                          static_cast<GLsizei>(runs.first.size()));
        glPopClientAttrib();
    }

    glColor3f(0.6f, 0.6f, 0.5f);
    for (int i = 0; i < 8; ++i) {
        const std::string_view text = compass_text(i, state.language);
        float width = 0, height = 0;
        measure_text(text_font, text, width, height);
        // The text box's centre stands 3 degrees under the horizon at its azimuth. The ball is
        // twice the box's half-diagonal, room for any glyph reaching past the measured box.
        const double a = (45.0 * i - 90.0) * to_radians, down = 3 * to_radians;
        // Repeats by hand where the matrix calls below put the box's centre, so the two must
        // change together. For i = 0 it is (0.9886, 0, -0.0518).
        const vec3d centre = scale_vec3d(
            {-std::sin(a) * std::cos(down), std::cos(a) * std::cos(down), -std::sin(down)}, 0.99);
        const double reach = 0.04 * (std::fabs(width) + std::fabs(height));
        if (!ball_in_view(modelview, projection, centre, reach)) continue;
        glPushMatrix();
        glScaled(0.99, 0.99, 0.99);
        glRotated(45.0 * i - 90.0, 0, 0, 1);
        glRotated(-3, 1, 0, 0);
        glTranslated(0, 1, 0);
        glRotated(90, 1, 0, 0);
        glScaled(0.04, 0.04, 0.04);
        // Acts first on the glyphs, in unscaled text units, and centres the box on its azimuth.
        glTranslated(-width / 2, -height / 2, 0);
        draw_text(text_font, text, 0);
        glPopMatrix();
    }
}

void draw_surface_sky(const view_state& state) {
    // Only a planet has a ground, an air and a compass here.
    if (state.target.target_kind != target_planet) return;
    // A planet index out of range becomes the Earth here, and the dome test below uses this
    // result, not the raw index.
    const int planet = horizon_frame_planet(state.target);
    const vec3d sun = sun_direction_in_horizon(planet_position(planet), planet_body_frame(planet),
                                               config.landing_longitude, config.landing_latitude);
    glPushMatrix();
    apply_horizon_frame(state);
    glScaled(0.95, 0.95, 0.95);
    // Read once, so a change from another thread cannot alter the choice halfway. Mode 0 draws no
    // dome and mode 2 adds the table's air colour.
    const int mode = settings.atmosphere_mode.load();
    if (planet == 2 && mode != 0)
        draw_piece("draw_sky_dome", state, [&] { draw_sky_dome(state, sun, mode == 2); });
    // The scales multiply: the dome lies at 0.95, the ground at 0.9025 and the compass at 0.99 of
    // that, about 0.893.
    glScaled(0.95, 0.95, 0.95);
    draw_piece("draw_ground_and_compass", state, [&] { draw_ground_and_compass(state); });
    glPopMatrix();
}
