/*
 * Turns the polled controls into camera motion, time steps and mode changes, one tick at a time.
 * process_input_tick clears the inputs, polls, lets the handler of the current interaction mode
 * act or fill in new inputs, and then has animation_step turn those inputs into velocities and
 * apply them through s.world. The inputs last one tick while the velocities stay in control_state,
 * so a movement glides to rest after its control is let go. Mouse drags are separate and share
 * drag_ball: first the viewport, then trackball_begin, then trackball_drag_rotation for each new
 * pointer position.
 */
#include "app/control_tick.h"

#include <algorithm>
#include <cmath>

#include "core/view_camera.h"
#include "foundation/math3d.h"

// The command code uses this state too: request_redraw reads its moving flag, and opening a child
// menu sets its fade speed.
control_state control;

namespace {

// Speeds at or under this count as standing still. Friction alone only brings a velocity ever
// closer to zero, so without a limit the view would go on changing and asking for redraws.
constexpr float rest = 0.0001f;

// The virtual trackball of mouse drags.
struct mouse_trackball {
    int width = 1, height = 1, centre_x = 0, centre_y = 0;
    // The radius is measured in half windows, so 0.8 reaches four fifths of the way from the
    // centre to an edge. The gain multiplies the angle of a drag.
    float radius = 0.8f, gain = 1.0f;
    vec3f start;
} drag_ball;

vec3f project_on_trackball(int px, int py) {
    // At least 1, so that a window shrunk to nothing does not cause a division by zero.
    const float w = static_cast<float>(std::max(drag_ball.width, 1));
    const float h = static_cast<float>(std::max(drag_ball.height, 1));
    // Half the window becomes 1: with a width of 800 and the centre at 400, pixel 600 gives 0.5.
    // The vertical value is negated because pixel rows count downwards.
    const float x = (px - drag_ball.centre_x) / (w / 2);
    const float y = -(py - drag_ball.centre_y) / (h / 2);
    const float d = std::sqrt(x * x + y * y);
    const float r = drag_ball.radius;
    // The two surfaces meet at this distance: for a radius of 0.8, c is about 0.566 and both
    // formulas give z = 0.566 there. The centre, d = 0, falls to the sphere, so the sheet never
    // divides by zero.
    const float c = r / std::sqrt(2.0f);
    // A sphere near the centre, a hyperbolic sheet outside it.
    const float z = c > d ? std::sqrt(r * r - d * d) : c * c / d;
    return {x, y, z};
}

bool pressed(const control_state& s, int index) {
    return s.controls->buttons[index].pressed != 0;
}
// Needs a change as well as a press, so holding a button down acts once and not on every tick.
bool newly_pressed(const control_state& s, int index) {
    const input_button& b = s.controls->buttons[index];
    return b.pressed && b.changed;
}
// With a maximum of 127, a value of -128 gives -1 and 127 gives about 0.992. The added 1 also
// keeps a maximum of 0 from dividing by zero.
float axis_fraction(const control_state& s, int index) {
    const input_axis& a = s.controls->axes[index];
    return static_cast<float>(a.value) / static_cast<float>(a.maximum + 1);
}

}  // namespace

// The velocity settles where friction balances the input: an input of 10 with a friction of 2
// tends to 5, more slowly for a larger mass. The step uses the velocity just updated. The mass
// must not be zero.
void integrate_lever(inertial_lever& lever, float input) {
    lever.velocity += (input - lever.friction * lever.velocity) / lever.mass * control_dt;
    lever.step = lever.velocity * control_dt;
}

// A positive step goes closer. Equal steps in opposite directions cancel: 0.25 scales the view
// distance by 1 / 1.25 = 0.8 and -0.25 by 1.25. On a surface the field of view changes in the same
// way.
void zoom_step(control_state& s, float step) {
    s.moving = true;
    const float b = std::fabs(step) + 1;
    if (s.world.view_mode() == space_view) {
        s.world.scale_view_distance(step > 0 ? 1.0 / b : b);
        return;
    }
    const float fov = s.world.surface_field_of_view();
    const float next = step > 0 ? fov / b : fov * b;
    // A result out of range is dropped, not clamped: at 170 degrees a step of -0.1 would give 187,
    // so the field stays at 170.
    if (next >= 0.01f && next <= 180.0f) s.world.set_surface_field_of_view(next);
}

// Slows turning when the target looms large. Up to the limit the factor is 1; beyond it, it starts
// just under 0.3 and falls as the target grows: with a limit of 1, a = 2 gives 0.15. A distance or
// size that cannot be used gives 1.
float navigation_speed_factor(const control_state& s) {
    const double distance = s.world.view_distance();
    if (!(distance > 0) || !std::isfinite(distance)) return 1.0f;
    const double a = s.world.target_radius() * s.world.field_of_view_factor() / distance;
    const double limit = s.obj_screen_z;
    if (!std::isfinite(a) || a <= limit) return 1.0f;
    return static_cast<float>(limit * 0.3 / a);
}

bool animation_step(control_state& s) {
    bool changed = false;
    if (s.world.view_mode() == space_view) {
        const float inputs[3] = {-s.trackball_input[0], s.trackball_input[1], s.trackball_input[2]};
        // The same rule as integrate_lever, for three axes at once, with the acceleration five
        // times as strong.
        for (int i = 0; i < 3; ++i)
            s.trackball_velocity[i] +=
                (inputs[i] - s.trackball_friction * s.trackball_velocity[i]) *
                (5 / s.trackball_mass) * control_dt;
        const vec3f v{s.trackball_velocity[0], s.trackball_velocity[1], s.trackball_velocity[2]};
        const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        float angle = 0;
        // Reset on each tick, so that no earlier rotation is left over once the speed drops below
        // rest. The speed test also guards the division that makes the axis.
        s.trackball_step = quatf{};
        if (speed >= rest) {
            angle = speed * control_dt;
            s.trackball_step =
                quatf_from_axis_angle(angle, {v.x / speed, v.y / speed, v.z / speed});
        }
        // This tests the angle of one tick, not the speed: with a control_dt of 0.02, the speed
        // has to exceed 0.005 before the camera turns.
        if (angle > rest) {
            const quatd c = s.world.camera_orientation();
            const quatf& r = s.trackball_step;
            // Hamilton product camera x step, in doubles.
            quatd q{c.w * r.w - c.x * r.x - c.y * r.y - c.z * r.z,
                    c.w * r.x + c.x * r.w + c.y * r.z - c.z * r.y,
                    c.w * r.y - c.x * r.z + c.y * r.w + c.z * r.x,
                    c.w * r.z + c.x * r.y - c.y * r.x + c.z * r.w};
            // Scaling back to unit length on each step stops rounding errors from building up over
            // many ticks. A product that is zero or not finite is dropped and the camera keeps its
            // orientation.
            const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
            if (std::isfinite(n) && n > 0) {
                q = {q.w / n, q.x / n, q.y / n, q.z / n};
                s.world.set_camera_orientation(q);
                changed = true;
            }
        }
        integrate_lever(s.space_zoom, s.zoom_input);
        if (std::fabs(s.space_zoom.velocity) > rest) {
            zoom_step(s, s.space_zoom.step);
            changed = true;
        }
    } else {
        integrate_lever(s.surface_azimuth, s.azimuth_input);
        integrate_lever(s.surface_altitude, s.altitude_input);
        if (std::fabs(s.surface_azimuth.velocity) > rest ||
            std::fabs(s.surface_altitude.velocity) > rest) {
            // Wrapped whole, so that no step, however large, leaves 0..360.
            float az = std::fmod(s.world.surface_azimuth() + s.surface_azimuth.step, 360.0f);
            // fmod keeps the sign of its first argument: azimuth 2 with a step of -5 gives -3,
            // which becomes 357.
            if (az < 0) az += 360;
            // Altitude stops at 0 and 90 instead of wrapping, so the view cannot tip over the
            // zenith.
            const float alt =
                std::clamp(s.world.surface_altitude() + s.surface_altitude.step, 0.0f, 90.0f);
            s.world.set_surface_angles(az, alt);
            changed = true;
        }
        integrate_lever(s.surface_zoom, s.surface_zoom_input);
        if (std::fabs(s.surface_zoom.velocity) > rest) {
            zoom_step(s, s.surface_zoom.step);
            changed = true;
        }
    }
    // The sign of the speed gives the direction of the fade. From 0.95 a step of 0.1 gives 1.05,
    // which is clamped to 1, and the speed is zeroed so that the fade ends.
    if (std::fabs(s.menu_fade_speed) > rest) {
        float fade = s.world.menu_fade() + s.menu_fade_speed * control_dt;
        if (fade > 1 || fade < 0) {
            fade = std::clamp(fade, 0.0f, 1.0f);
            s.menu_fade_speed = 0;
        }
        s.world.set_menu_fade(fade);
        changed = true;
    }
    const float title_fade = s.world.title_fade();
    if (s.title_fade_in && title_fade < 1) {
        if (s.movie_fading_duration <= 0.001f)
            s.world.set_title_fade(1);
        else
            s.world.set_title_fade(
                std::min(1.0f, title_fade + control_dt / s.movie_fading_duration));
        changed = true;
    }
    const float global_fade = s.world.global_fade();
    // Needs no flag, unlike the title fade: whatever sets the global fade below 1 starts it, and
    // it climbs back to 1 by itself.
    if (global_fade < 1) {
        // The same guard as the title fade: no division by a zero duration.
        if (s.movie_fading_duration <= 0.001f)
            s.world.set_global_fade(1);
        else
            s.world.set_global_fade(
                std::min(1.0f, global_fade + control_dt / s.movie_fading_duration));
        changed = true;
    }
    if (s.world.realtime_mode()) {
        const std::int64_t now = s.world.now_ms();
        // In real-time mode the clock is followed at most about ten times a second; force_refresh
        // skips the wait once.
        if (s.force_refresh || now - s.last_refresh_ms > 100) {
            s.force_refresh = false;
            s.world.set_time_to_now();
            s.last_refresh_ms = now;
            changed = true;
        }
    }
    return changed;
}

// The buttons are tried in order and each returns at once, so one tick carries out one of these
// commands. The motion inputs then stay at the zeros process_input_tick gave them.
bool navigate_tick(control_state& s) {
    control_world& w = s.world;
    if (newly_pressed(s, button_start)) {
        w.set_title_mode(true);
        return true;
    }
    if (newly_pressed(s, button_select)) {
        w.set_orbit_camera_mode(true);
        return true;
    }
    if (newly_pressed(s, button_cir)) {
        w.open_main_menu();
        return true;
    }
    // Tests for held, not newly pressed, because the panel stays open only as long as the button
    // is down: step_panel_tick closes it on release.
    if (pressed(s, button_crs)) {
        w.open_step_panel();
        return true;
    }
    if (newly_pressed(s, button_tri)) {
        if (w.view_mode() == surface_view)
            w.take_off();
        else
            w.land();
        return true;
    }
    if (newly_pressed(s, button_sqr)) {
        w.toggle_labels();
        return true;
    }
    float a0 = axis_fraction(s, 0), a1 = axis_fraction(s, 1), r = 0, d = 0;
    const float speed = s.speed * 0.7f;
    // With L2 held, axis 0 rolls the view and the two turning inputs are zero. R2 switches off the
    // zoom of axis 2.
    if (pressed(s, button_l2)) {
        r = a0;
        a0 = a1 = 0;
    } else if (!pressed(s, button_r2)) {
        d = -axis_fraction(s, 2);
    }
    // The on-screen zoom buttons: minus brings the view closer.
    const int zoom_button = w.screen_zoom_button();
    if (zoom_button < 0)
        d = 1;
    else if (zoom_button > 0)
        d = -1;
    if (w.view_mode() == space_view) {
        // The factor slows the two turning inputs near a large target; roll and zoom keep their
        // full speed.
        const float f = navigation_speed_factor(s);
        s.trackball_input[0] = 2.5f * speed * f * a1;
        s.trackball_input[1] = -2.5f * speed * f * a0;
        s.trackball_input[2] = 2.5f * speed * r;
        s.zoom_input = 10 * speed * d;
    } else {
        // A sky radius of zero or less gives no surface motion at all, which also avoids the
        // division.
        const float g = s.sky_radius > 0 ? -(200 * speed * s.far_z / s.sky_radius) : 0.0f;
        s.azimuth_input = g * a0;
        s.altitude_input = g * a1;
        s.surface_zoom_input = 10 * g * d;
    }
    int step = 0;
    const int time_button = w.screen_time_button();
    // The second test wins, so pressing both directions together steps forwards.
    if (pressed(s, button_l1) || time_button < 0) step = -1;
    if (pressed(s, button_r1) || time_button > 0) step = 1;
    if (step == 0) return false;
    s.moving = true;
    const double jd = w.step_time(w.julian_date(), w.time_step(), step);
    // Real-time mode has to go off, or animation_step would set the time back to now and undo the
    // step.
    w.set_realtime_mode(false);
    w.set_time(jd);
    return true;
}

bool step_panel_tick(control_state& s) {
    control_world& w = s.world;
    if (!pressed(s, button_crs)) {
        w.close_step_panel();
        return true;
    }
    int step = 0;
    if (newly_pressed(s, button_l1)) step = -1;
    if (newly_pressed(s, button_r1)) step = 1;
    if (step != 0) {
        if (w.step_panel_kind() != 1) w.set_step_panel_kind(1);
        const int old_step = w.time_step();
        // The index stays within 0..9. Pressing R1 at 9 changes nothing, but the press still
        // counts as handled.
        const int next = std::clamp(old_step + step, 0, 9);
        if (next != old_step) w.set_time_step(next);
        return true;
    }
    const float e = w.eye_separation();
    float next = e;
    const bool down = newly_pressed(s, button_l2), up = newly_pressed(s, button_r2);
    if (down && up)
        next = 6.4f;  // both together reset the separation
    else if (down)
        next = e - 0.1f;
    else if (up)
        next = e + 0.1f;
    // Without a button next equals e, and a reset at 6.4 makes no difference either; both go on to
    // the checks below. The tolerance allows for rounding.
    if (std::fabs(next - e) > 0.00001f) {
        if (w.step_panel_kind() != 2) w.set_step_panel_kind(2);
        w.set_eye_separation(next);
        return true;
    }
    if (newly_pressed(s, button_sqr)) {
        w.toggle_city_lights();
        return true;
    }
    const input_axis& a0 = s.controls->axes[0];
    // The axis must have changed since the last poll, so a steadily held stick moves one place. A
    // positive push lowers the index, for example from 2 to 1, within 0..3.
    if (a0.changed && a0.value != 0) {
        const int m = w.magnification_index();
        w.set_magnification(a0.value > 0 ? std::max(m - 1, 0) : std::min(m + 1, 3));
        return true;
    }
    return false;
}

bool orbit_camera_tick(control_state& s) {
    if (newly_pressed(s, button_select) || newly_pressed(s, button_crs)) {
        s.world.set_orbit_camera_mode(false);
        return true;
    }
    const float a0 = axis_fraction(s, 0), a1 = axis_fraction(s, 1), a2 = axis_fraction(s, 2);
    // Changes are gathered in a copy and written back once, after all three axes have been read.
    orbit_camera_record orbit = s.world.orbit_camera();
    bool changed = false;
    if (a0 != 0) {
        orbit.yaw += 0.7f * a0;
        changed = true;
    }
    if (a1 != 0) {
        orbit.pitch -= 0.7f * a1;
        changed = true;
    }
    if (a2 != 0) {
        // The distance does not fall below 1.5 * near_z: a near_z of 2 stops it at 3, however hard
        // the axis is pushed.
        orbit.distance = std::max(orbit.distance - 10 * a2, 1.5f * s.near_z);
        changed = true;
    }
    if (changed) s.world.set_orbit_camera(orbit);
    return changed;
}

namespace {

bool turn_shown_picture(control_state& s, bool is_image) {
    if (newly_pressed(s, button_cir) || newly_pressed(s, button_crs)) {
        if (is_image)
            s.world.close_image();
        else
            s.world.close_chart();
        return true;
    }
    const float x = axis_fraction(s, 3);
    if (x == 0) return false;
    // A full-screen image has no ring to turn, so the axis is ignored; closing it with a button is
    // handled above.
    if (is_image && s.world.full_screen_image()) return false;
    s.world.set_menu_ring_angle(s.world.menu_ring_angle() + 2 * x);
    s.moving = true;
    return true;
}

}  // namespace

bool image_tick(control_state& s) {
    return turn_shown_picture(s, true);
}

bool chart_tick(control_state& s) {
    return turn_shown_picture(s, false);
}

void process_input_tick(control_state& s) {
    // The old flag is kept before it is cleared, because the comparison at the end of the tick
    // uses it to notice that motion has stopped.
    s.was_moving = s.moving;
    s.moving = false;
    // Cleared before any early return, so that a released control or a change of mode leaves no
    // push behind.
    s.trackball_input[0] = s.trackball_input[1] = s.trackball_input[2] = 0;
    s.zoom_input = s.azimuth_input = s.altitude_input = s.surface_zoom_input = 0;
    // An inactive window stops here, before the poll and the animation, so glides and fades wait
    // until it is active again.
    if (!s.window_active()) return;
    s.poll();
    // While the player holds the media its own tick takes the controls and the interaction mode is
    // not looked at, but animation_step still runs. These hooks may be empty, so each is tested
    // before it is called.
    if (s.world.player_holds_media && s.world.player_holds_media()) {
        if (s.world.media_tick) s.world.media_tick(*s.controls);
        if (animation_step(s)) s.world.request_redraw(s.moving);
        return;
    }
    bool handled = false;
    switch (s.world.interaction_mode()) {
        case mode_step_panel:
            handled = step_panel_tick(s);
            break;
        case mode_menu:
            if (s.world.menu_tick) handled = s.world.menu_tick(*s.controls, s.moving);
            break;
        case mode_title_pages:
            if (s.world.title_pages_tick) handled = s.world.title_pages_tick(*s.controls);
            break;
        case mode_orbit_camera:
            handled = orbit_camera_tick(s);
            break;
        case mode_image:
            handled = image_tick(s);
            break;
        case mode_chart:
            handled = chart_tick(s);
            break;
        default:
            handled = navigate_tick(s);
            break;
    }
    // Runs after the handler, so that inputs set in this tick already act in it.
    const bool moved = animation_step(s);
    // One more, still, frame once the motion has stopped.
    if (handled || moved || (s.was_moving && !s.moving)) s.world.request_redraw(s.moving);
}

// Has to be called before the first drag and after each change of window size; the starting values
// describe a window of one pixel.
void set_trackball_viewport(int width, int height) {
    drag_ball.width = width;
    drag_ball.height = height;
    drag_ball.centre_x = width / 2;
    drag_ball.centre_y = height / 2;
}

void trackball_begin(int x, int y) {
    // The start point stays fixed during the drag, so each later rotation is the whole turn since
    // the button went down, not the part since the last mouse move.
    drag_ball.start = project_on_trackball(x, y);
}

quatf trackball_drag_rotation(int x, int y) {
    const vec3f p = project_on_trackball(x, y);
    const vec3f& a = drag_ball.start;
    // The cross product of the two points gives an axis at right angles to both, so the ball turns
    // from the start point towards the present one.
    const vec3f axis{a.y * p.z - a.z * p.y, a.z * p.x - a.x * p.z, a.x * p.y - a.y * p.x};
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // The points coincide or lie on one line through the centre, so there is no axis and dividing
    // by the length would fail.
    if (length < 1e-10f) return quatf{};
    const float dx = p.x - a.x, dy = p.y - a.y, dz = p.z - a.z;
    // The straight distance between the points over the ball's diameter, times the gain: points
    // 0.8 apart on a radius of 0.8 give 0.5 with a gain of 1.
    const float angle =
        std::sqrt(dx * dx + dy * dy + dz * dz) / (2 * drag_ball.radius) * drag_ball.gain;
    return quatf_from_axis_angle(angle, {axis.x / length, axis.y / length, axis.z / length});
}
