/*
 * Turns mouse events into camera changes. A press saves the starting camera values, each drag move
 * recomputes the view from them and the total pointer travel, and the release hands the last
 * velocity on as inertia. The on-screen buttons are tested first, and a press on one starts no
 * drag. Camera changes run under scene_lock, which the event handlers take and the helpers below
 * expect to be held.
 */
#include "app/mouse_input.h"

#include <cmath>

#include "core/configuration.h"
#include "app/control_tick.h"
#include "app/frame_rate.h"
#include "app/main_window.h"
#include "app/mouse_math.h"
#include "app/replicated_settings.h"
#include "app/screen_buttons.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "presentation/media_playback.h"
#include "presentation/window_menus.h"
#include "solar_system/body_drawing.h"
#include "solar_system/orientations.h"
#include "solar_system/target_position.h"

namespace {

// The drag state the handlers share with the tick (single values written whole).
struct drag_state {
    // Also true while a screen button is held, which is why the move handler tests the pair flags
    // too.
    bool left_down = false;
    bool time_pair_pressed = false;
    bool zoom_pair_pressed = false;
    int start_x = 0, start_y = 0;
    // Time of the last press or drag move, shared by both mouse buttons; a release compares it
    // with the clock.
    double last_event_ms = 0;
    quatd start_orientation;
    // The turn since the press as applied to the camera, kept so that the next move can derive its
    // velocity.
    quatf rotation;
    vec3f angular_velocity;
    bool surface_drag = false;
    float start_azimuth = 0, start_altitude = 0;
    float last_offset_x = 0, last_offset_y = 0;
    float velocity_azimuth = 0, velocity_altitude = 0;
    bool right_down = false;
    int zoom_start_x = 0, zoom_start_y = 0;
    float zoom_start_fov = 45;
    double zoom_start_distance = 0;
    // Signed zoom amount at the previous move, after any reversal.
    double last_drag = 0;
    float zoom_velocity = 0;
};

drag_state drag;

// The order of the factors matters: a drag's turn goes on the left of the starting orientation.
quatd multiply(const quatd& a, const quatd& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// True selects azimuth and altitude dragging and field-of-view zoom; otherwise the trackball turns
// the camera and the zoom drag changes the distance.
bool surface_drag_model() {
    return view_mode == surface_view && current_target_is_planet();
}

// Shared end of both drag moves. Call it with scene_lock held and after the new angles or distance
// are stored, so that the new view is the one sent and redrawn.
void after_camera_change() {
    camera_moved = true;
    camera_changed();
    send_surface_view_angles_now();
    invalidate_main_window();
}

void left_move(int x, int y) {
    const double now = frame_clock_ms();
    const float dt = drag_interval_seconds(drag.last_event_ms, now);
    if (!drag.surface_drag) {
        const quatf raw = trackball_drag_rotation(x, y);
        const quatf rotation =
            shape_drag_rotation(raw, view_mode == space_view, navigation_speed_factor());
        // drag.rotation still holds the previous move's turn here, so the velocity has to be
        // computed before the next line overwrites it.
        drag.angular_velocity = drag_angular_velocity(drag.rotation, rotation, dt);
        drag.rotation = rotation;
        const quatd turn{rotation.w, rotation.x, rotation.y, rotation.z};
        // The turn is applied to the orientation saved at the press, not to the current one, so
        // rounding does not build up during a long drag.
        set_camera_orientation(multiply(turn, drag.start_orientation));
    } else {
        const surface_drag_result r =
            surface_drag(drag.start_azimuth, drag.start_altitude, surface_field_of_view,
                         viewport.viewport_width, viewport.viewport_height, x - drag.start_x,
                         y - drag.start_y, drag.last_offset_x, drag.last_offset_y, dt);
        surface_azimuth = r.azimuth;
        surface_altitude = r.altitude;
        // Saved only after the call above has read the old ones: the velocity is the difference
        // between two successive offsets.
        drag.last_offset_x = r.offset_x;
        drag.last_offset_y = r.offset_y;
        drag.velocity_azimuth = r.velocity_azimuth;
        drag.velocity_altitude = r.velocity_altitude;
    }
    drag.last_event_ms = now;
    after_camera_change();
}

void right_move(int, int y) {
    const double now = frame_clock_ms();
    const float dt = drag_interval_seconds(drag.last_event_ms, now);
    // Moving 100 pixels down gives d = 0.1, which takes a 45 degree field of view to 45 / 1.1,
    // about 40.9.
    double d = (y - drag.zoom_start_y) * 0.001;
    if (config.zoom_reverse) d = -d;
    drag_zoom(d);
    // Zoom amount per second: 10 pixels in 20 ms give 0.01 / 0.02 = 0.5. The interval is at least
    // 0.001 s, so the division is always defined.
    drag.zoom_velocity = static_cast<float>((d - drag.last_drag) / dt);
    drag.last_drag = d;
    drag.last_event_ms = now;
    after_camera_change();
}

}  // namespace

void on_left_button(bool down, int x, int y) {
    std::lock_guard<std::mutex> hold(scene_lock);
    if (down) {
        drag.time_pair_pressed =
            press_screen_button_pair(x, y, time_minus_button, time_plus_button);
        drag.zoom_pair_pressed =
            !drag.time_pair_pressed &&
            press_screen_button_pair(x, y, zoom_minus_button, zoom_plus_button);
        if (!drag.time_pair_pressed && !drag.zoom_pair_pressed) {
            // The drag model is fixed at the press, so later moves and the release keep using the
            // values saved below even if the view mode changes meanwhile.
            drag.surface_drag = surface_drag_model();
            drag.start_x = x;
            drag.start_y = y;
            if (!drag.surface_drag) {
                drag.start_orientation = current_camera.orientation;
                trackball_begin(x, y);
                drag.angular_velocity = {};
            } else {
                drag.start_azimuth = surface_azimuth;
                drag.start_altitude = surface_altitude;
                drag.last_offset_x = drag.last_offset_y = 0;
                drag.velocity_azimuth = drag.velocity_altitude = 0;
            }
        }
        // Identity, because the turn is measured from the press: the first move's velocity is
        // taken against no turn at all.
        drag.rotation = quatf{};
        drag.last_event_ms = frame_clock_ms();
        drag.left_down = true;
        invalidate_main_window();
        return;
    }
    // A press on a button pair started no drag, so its release passes on no velocity.
    if (drag.time_pair_pressed || drag.zoom_pair_pressed) {
        if (drag.time_pair_pressed) release_screen_button_pair(time_minus_button, time_plus_button);
        if (drag.zoom_pair_pressed) release_screen_button_pair(zoom_minus_button, zoom_plus_button);
        drag.time_pair_pressed = drag.zoom_pair_pressed = false;
        invalidate_main_window();
    } else if (drag.left_down) {
        // A release well after the last move means the pointer had stopped: no inertia.
        if (frame_clock_ms() - drag.last_event_ms > 10) {
            drag.angular_velocity = {};
            drag.velocity_azimuth = drag.velocity_altitude = 0;
        }
        if (drag.surface_drag)
            set_surface_lever_velocities(drag.velocity_azimuth, drag.velocity_altitude);
        else
            set_trackball_velocity(drag.angular_velocity);
    }
    drag.left_down = false;
}

void on_right_button(bool down, int x, int y) {
    std::lock_guard<std::mutex> hold(scene_lock);
    if (down) {
        // Returning before right_down is set makes the matching release do nothing.
        if (time_minus_button.contains(x, y) || time_plus_button.contains(x, y)) {
            open_time_step_popup(x, y);
            return;
        }
        if (zoom_minus_button.contains(x, y) || zoom_plus_button.contains(x, y)) {
            open_scale_popup(x, y);
            return;
        }
        // Both starting values are saved because drag_zoom chooses between field of view and
        // distance anew on each call.
        drag.zoom_start_fov = surface_field_of_view;
        drag.zoom_start_distance = view_distance();
        drag.zoom_start_x = x;
        drag.zoom_start_y = y;
        drag.last_drag = 0;
        drag.zoom_velocity = 0;
        drag.last_event_ms = frame_clock_ms();
        drag.right_down = true;
        return;
    }
    if (!drag.right_down) return;
    drag.right_down = false;
    camera_changed();
    send_surface_view_angles_now();
    if (frame_clock_ms() - drag.last_event_ms > 10) drag.zoom_velocity = 0;
    set_zoom_lever_velocity(surface_drag_model(), drag.zoom_velocity);
    invalidate_main_window();
}

void on_mouse_move(int x, int y) {
    if (drag.left_down && !drag.time_pair_pressed && !drag.zoom_pair_pressed) {
        std::lock_guard<std::mutex> hold(scene_lock);
        left_move(x, y);
        return;
    }
    // While a screen button is held, the pointer neither drags the view nor changes the hover
    // state.
    if (drag.left_down) return;
    if (drag.right_down) {
        std::lock_guard<std::mutex> hold(scene_lock);
        right_move(x, y);
        return;
    }
    bool changed = false;
    // The |= does not short-circuit, so each button is updated even after an earlier one has
    // changed; the button being left and the one being entered are both handled in one pass.
    for (clv_screen_button* button : {static_cast<clv_screen_button*>(&time_minus_button),
                                      static_cast<clv_screen_button*>(&time_plus_button),
                                      static_cast<clv_screen_button*>(&zoom_minus_button),
                                      static_cast<clv_screen_button*>(&zoom_plus_button)})
        changed |= hover_screen_button(x, y, *button);
    if (changed) invalidate_main_window();
}

// x is the whole drag since the right button went down, not a step, because the result is computed
// from the values saved then. The caller holds scene_lock.
void drag_zoom(double x) {
    camera_moved = true;
    if (surface_drag_model()) {
        const double fov = zoom_drag_value(drag.zoom_start_fov, x);
        // A result out of range is dropped rather than clamped, and the last accepted field stays:
        // from 45 degrees, x = -3 gives 180 and is taken, x = -4 gives 225 and is ignored.
        if (fov >= 0.01 && fov <= 180) set_surface_field_of_view(static_cast<float>(fov));
        return;
    }
    // Read before the change, since the trigger check needs the distances on both sides of it.
    const double before = view_distance();
    const double distance = zoom_drag_value(drag.zoom_start_distance, x);
    change_view_distance(distance);
    fire_crossed_distance_trigger(before, distance);
}

// Sets the zoom lever's velocity instead of changing the distance or field here. At a speed
// setting of 1 it is 14 divided by the friction in the space view and 9.8 divided by it otherwise.
void wheel_zoom(int wheel_delta) {
    std::lock_guard<std::mutex> hold(scene_lock);
    const float a = wheel_zoom_speed(config.speed, wheel_delta);
    if (view_mode == space_view)
        set_zoom_lever_velocity(false, a / zoom_lever_friction(false));
    else
        set_zoom_lever_velocity(true, a * 0.7f / zoom_lever_friction(true));
    invalidate_main_window();
}

// Works relative to the camera's position, so the pick ray starts at the origin. A miss, or a
// radius or anchor distance that is not positive, returns false and leaves both outputs untouched.
// The caller holds scene_lock.
bool pick_surface_point(int x, int y, double& latitude, double& longitude) {
    const double r = current_planet_radius_scene();
    const camera_record& camera = current_camera;
    const vec3d view_anchor = view_anchor_position();
    const vec3d to_anchor{view_anchor.x - camera.position.x, view_anchor.y - camera.position.y,
                          view_anchor.z - camera.position.z};
    const double anchor_distance = std::sqrt(to_anchor.x * to_anchor.x + to_anchor.y * to_anchor.y +
                                             to_anchor.z * to_anchor.z);
    if (!(r > 0) || !(anchor_distance > 0)) return false;
    // The anchor lies on the planet's near surface; its centre is r further along the view.
    const double k = (anchor_distance + r) / anchor_distance;
    // With the anchor 3 away and r = 1, k is 4 / 3 and the centre lies 4 away.
    const vec3d centre{to_anchor.x * k, to_anchor.y * k, to_anchor.z * k};
    const vec3d direction =
        pick_ray_direction(x, y, viewport.viewport_width, viewport.viewport_height,
                           current_near_frustum(), camera.right, camera.up, camera.forward);
    vec3d hit;
    if (!ray_sphere_hit(direction, centre, r, hit)) return false;
    // The conversion takes the point relative to the planet's centre, and its outputs come
    // longitude first, the reverse of this function's own order.
    const vec3d on_surface{hit.x - centre.x, hit.y - centre.y, hit.z - centre.z};
    body_longitude_latitude(current_target_planet(), on_surface, longitude, latitude);
    return true;
}

// Turns the camera to the heading frame of the picked point. A click on a screen button, another
// view mode, a target that is no planet, a planet too small on the screen or a missed ray leaves
// the camera as it was.
void fly_to_picked_point(int x, int y) {
    for (const clv_screen_button* button :
         {static_cast<const clv_screen_button*>(&time_minus_button),
          static_cast<const clv_screen_button*>(&time_plus_button),
          static_cast<const clv_screen_button*>(&zoom_minus_button),
          static_cast<const clv_screen_button*>(&zoom_plus_button)})
        if (button->contains(x, y)) return;
    std::lock_guard<std::mutex> hold(scene_lock);
    if (view_mode != space_view || !current_target_is_planet()) return;
    const double r = current_planet_radius_scene();
    const vec3d view_anchor = view_anchor_position();
    const vec3d c{view_anchor.x - current_camera.position.x,
                  view_anchor.y - current_camera.position.y,
                  view_anchor.z - current_camera.position.z};
    // Distance to the planet's centre, one radius beyond the anchor. With r = 1 the test below
    // rejects the planet beyond about 28.6, where r / distance drops under tan 2 degrees.
    const double distance = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) + r;
    // Too small on the screen (under 4 degrees across) to aim at.
    if (!(distance > 0) || r / distance < std::tan(2.0 * 3.14159265358979323846 / 180.0)) return;
    double latitude = 0, longitude = 0;
    if (!pick_surface_point(x, y, latitude, longitude)) return;
    set_camera_orientation(surface_heading_frame(latitude, longitude, current_target_planet(), 180.0));
    update_view_anchor();
    invalidate_main_window();
}
