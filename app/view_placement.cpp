/*
 * Positions the camera for a frame and derives from it what drawing needs. place_camera updates
 * the shared current_camera according to view_mode, scale first because later steps use it, then
 * passes it to build_view_state. That function leaves its camera argument alone and works on
 * copies in the view_state: one with the near-planet pitch, and one turned further by this
 * machine's screen orientation.
 */
#include "app/view_placement.h"

#include "core/configuration.h"
#include "core/screen_geometry.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/orientations.h"
#include "solar_system/target_position.h"
#include "solar_system/time_hub.h"

namespace {

vec3d minus(const vec3d& a, const vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
vec3d scaled(const vec3d& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}
mat3d scaled(const mat3d& m, double s) {
    mat3d r = m;
    for (auto& row : r.m)
        for (double& e : row) e *= s;
    return r;
}

}  // namespace

void build_view_state(double julian_date, const camera_record& camera, view_state& out, int width,
                      int height) {
    out.julian_date = julian_date;
    out.current_camera = camera;
    out.target = current_target_record();
    out.view_anchor = view_anchor_position();
    out.width = width;
    out.height = height;
    out.camera_scale = camera.scale;
    // Undoes place_camera's scale = f / distance: with f = 2 and distance 4 the scale is 0.5, and
    // 2 / 0.5 gives 4 again.
    out.view_distance = field_of_view_factor() / camera.scale;
    out.sky_sphere_scale = celestial_sphere_radius();
    out.surface_field_of_view = surface_field_of_view;
    out.frustum = near_frustum(width, height);
    out.near_layer = true;
    out.language = config.ui_language;
    out.pixel_angle = pixel_angle(width, height);
    out.text_size = 1.2f * config.text_size;

    // Near a planet in Horizontal landing mode the view turns toward the horizon. Only this
    // frame's copy turns: the controls' camera stays, or the pitch would add up every frame.
    if (view_mode == space_view && out.target.target_kind == target_planet && landing_mode() == 0) {
        const vec3d to_target = minus(target_position(), camera.position);
        const double angle = near_planet_pitch(length_vec3d(to_target), target_radius());
        if (angle != 0) {
            const quatd r = quatd_from_axis_angle(angle, camera.right);
            set_camera_orientation(quatd_mul(r, camera.orientation), out.current_camera);
        }
    }

    out.effective_camera = out.current_camera;
    set_camera_orientation(quatd_mul(out.current_camera.orientation, screen_orientation()),
                           out.effective_camera);

    // World to eye: M_s (M_b (s M_c (x - P)) - T), all from the pitched camera.
    const double s = out.camera_scale;
    const mat3d mc = scaled(quatd_to_mat3d(quatd_inverse(out.current_camera.orientation)), s);
    const mat3d mb = quatd_to_mat3d(quatd_inverse(base_orientation()));
    const mat3d ms = quatd_to_mat3d(quatd_inverse(screen_orientation()));
    // The scale is folded into mc, so this matrix is not a pure rotation: its transpose is not its
    // inverse unless s is 1.
    out.rotation = mat3d_mul(ms, mat3d_mul(mb, mc));
    // Multiplied out, the constant part is M_s (-(M_b s M_c P) - T); T is not scaled. Without
    // rotations, s = 2, P = 3 and T = 1 along one axis give -7, so x = 5 lands at 10 - 7 = 3, the
    // same as 2 (5 - 3) - 1.
    const vec3d moved = mat3d_mul_vec3d(mc, out.effective_camera.position);
    const vec3d in_base = mat3d_mul_vec3d(mb, scaled(moved, -1));
    out.translation = mat3d_mul_vec3d(ms, minus(in_base, screen_translation()));
}

void place_camera(view_state& out, int width, int height) {
    const double f = field_of_view_factor();
    const vec3d anchor = view_anchor_position();
    if (view_mode == space_view) {
        current_camera.scale = f / view_distance();
        // obj_z is a length after scaling; divided by the scale it is in world units, so 10 at
        // scale 0.5 becomes 20.
        set_camera_back_from(current_camera, anchor, config.obj_z / current_camera.scale);
    } else {
        current_camera.scale = f / parsecs_per_km;  // the surface scene is drawn in kilometres
        current_camera.position = anchor;
        set_camera_orientation(surface_view_frame(config.landing_latitude, config.landing_longitude,
                                                  current_target_planet(), surface_azimuth,
                                                  surface_altitude));
    }
    build_view_state(current_julian_date(), current_camera, out, width, height);
}

