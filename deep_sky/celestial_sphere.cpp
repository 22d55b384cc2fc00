#include "deep_sky/celestial_sphere.h"

#include <GL/gl.h>

#include <cmath>

#include "core/display_settings.h"
#include "core/frame_hook.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "deep_sky/celestial_grids.h"
#include "deep_sky/constellations.h"
#include "deep_sky/ngc_catalogue.h"
#include "deep_sky/sky_planet_points.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_sprites.h"
#include "deep_sky/surface_sky.h"
#include "foundation/math3d.h"
#include "solar_system/body_drawing.h"

namespace {

// Lets a test trace or stand in for a drawer, as the frame's own drawers do.
template <class F>
void draw(const char* name, const view_state& state, F&& drawer) {
    if (frame_hook && frame_hook(name, &state)) return;
    drawer();
}

void load_projection(const view_frustum& f) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(f.left, f.right, f.bottom, f.top, f.near, f.far);
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void draw_celestial_sphere(view_state v) {
    set_far_frustum(v);
    load_projection(v.frustum);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const float offset = sky_eye_offset();
    const float radius = celestial_sphere_radius();
    const vec3d& forward = v.current_camera.forward;
    glTranslated(-offset * forward.x, -offset * forward.y, -offset * forward.z);
    glScaled(radius, radius, radius);
    const sky_clip_plane clip = behind_viewer_clip(forward, radius, offset);
    if (clip.active) {
        glClipPlane(GL_CLIP_PLANE0, clip.plane);
        glEnable(GL_CLIP_PLANE0);
    }

    // Standing on a planet, the ground hides all below the horizon. Its bowl alone cannot at
    // wide fields: the eye then stands behind and below the sphere's centre and sees past the
    // bowl's rim, so everything is cut at the horizon plane as well.
    const bool ground = v.target.target_kind == target_planet;
    if (ground) {
        glPushMatrix();
        apply_horizon_frame(v);
        const double horizon[4] = {0, 0, 1, 0};
        glClipPlane(GL_CLIP_PLANE1, horizon);
        glPopMatrix();
        glEnable(GL_CLIP_PLANE1);
    }

    const display_settings& f = settings;
    draw("project_stars_on_sphere", v, [&] { project_stars_on_sphere(v); });
    draw("draw_milky_way_background", v, [&] { draw_milky_way_background(v); });
    // A software rasteriser fills nothing until the drawing is flushed: handing over the
    // full-sky background here, and the lines and labels before the stars, lets its threads fill
    // them while this thread goes on submitting. The picture is the same.
    glFlush();
    const int c = f.constellation_display_bits.load();
    if (c & 0x08)
        draw("draw_constellation_boundaries", v, [&] { draw_constellation_boundaries(v); });
    if (c & 0x04) draw("draw_constellation_figures", v, [&] { draw_constellation_figures(v); });
    if (c & 0x02) draw("draw_constellation_lines", v, [&] { draw_constellation_lines(v); });
    if (f.equatorial_grid_shown.load())
        draw("draw_equatorial_grid", v, [&] { draw_equatorial_grid(v); });
    if (f.ecliptic_shown.load()) draw("draw_ecliptic_plane", v, [&] { draw_ecliptic_plane(v); });
    if (f.galactic_grid_shown.load()) draw("draw_galactic_grid", v, [&] { draw_galactic_grid(v); });
    if (f.horizontal_grid_shown.load())
        draw("draw_horizontal_grid", v, [&] { draw_horizontal_grid(v); });
    const bool planets = body_display_flag_set(0, body_flag_display);
    if (planets) draw("draw_sun", v, [&] { draw_sun(vec3d{}, v, 1.0); });
    // The solar system's bodies and the near deep sky belong to a sky seen from near the Sun.
    if (length_vec3d(v.view_anchor) < 0.1) {
        if (planets) {
            draw("draw_planets_in_sky", v, [&] { draw_planets_in_sky(v); });
            draw("draw_planet_points_in_sky", v, [&] { draw_planet_points_in_sky(v); });
        }
        if (body_display_flag_set(1, body_flag_display))
            draw("draw_moon", v, [&] { draw_moon(v); });
        if (f.ngc_shown.load()) draw("draw_ngc_labels", v, [&] { draw_ngc_labels(v); });
        if (c & 0x01) draw("draw_constellation_names", v, [&] { draw_constellation_names(v); });
    }
    draw("draw_star_labels_on_sphere", v, [&] { draw_star_labels_on_sphere(v); });
    glFlush();
    if (f.star_display_bits.load() & 0x01)
        draw("draw_stars_on_sphere", v, [&] { draw_stars_on_sphere(v); });
    if (ground) glDisable(GL_CLIP_PLANE1);
    draw("draw_surface_sky", v, [&] { draw_surface_sky(v); });

    if (clip.active) glDisable(GL_CLIP_PLANE0);
    glPopMatrix();
}
