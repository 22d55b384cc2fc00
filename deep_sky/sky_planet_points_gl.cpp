// Drawing the planets' points with the stars' sprites.
#include <GL/gl.h>

#include "core/view_camera.h"
#include "deep_sky/sky_planet_points.h"
#include "deep_sky/star_sprites.h"
#include "solar_system/body_shapes.h"

// Takes the eye frame from the current modelview matrix, so the sky pass must have set it before
// the call.
void draw_planet_points_in_sky(const view_state& state) {
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    const star_eye_frame frame = modelview_eye_frame(m);
    const star_projection_params params = sphere_projection_params(state, frame);
    const magnification_values& row = magnification_row();
    // This factor scales the planet radii in the disc test: the larger it is, the sooner a planet
    // counts as a disc and loses its point.
    const double k = view_mode == surface_view ? row[3] : row[0];
    const std::vector<sky_planet_point> points =
        sky_planet_points(params, state.target, k, state.pixel_angle);
    if (points.empty()) return;
    const star_colour_table& table = star_colour_table_value();
    const double spread = star_sprite_spread();
    // The sprites are gathered first and drawn in one call.
    std::vector<star_sprite_vertex> quads;
    for (const sky_planet_point& p : points)
        append_star_sprite(quads, frame, p.projection.direction, p.projection.sprite_size,
                           star_colour_step(table, p.temperature), spread);
    draw_star_sprites(quads, state.pixel_angle);
}
