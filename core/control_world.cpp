/*
 * Connects the input tick to the program's own state. A control_world filled with small callables
 * lets the tick code read and change the camera, clock and settings, while the single control
 * object holds the levers, trackball velocity and configured constants. The first control_tick
 * fills both, and each tick then runs process_input_tick on that object. The velocity setters
 * write into the same object, so their values are there for the next tick. zoom_step and
 * navigation_speed_factor may be called before any tick, so they install the world themselves when
 * it is empty.
 */
#include <algorithm>
#include <chrono>

#include "core/configuration.h"
#include "core/control_commands.h"
#include "core/control_tick.h"
#include "core/frame_composition.h"
#include "core/key_commands.h"
#include "core/replicated_settings.h"
#include "core/screen_buttons.h"
#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "platform/periodic_timer.h"
#include "solar_system/planets.h"
#include "solar_system/time_hub.h"

// The program's side of the tick: its world is the camera, the clock and the settings.

control_state control;

namespace {

// Plus is tested first, so with both buttons pressed the result is 1, not 0.
int button_direction(const clv_screen_button& minus, const clv_screen_button& plus) {
    if (plus.state == button_pressed) return 1;
    if (minus.state == button_pressed) return -1;
    return 0;
}

// Julian date of the system clock: Unix time / 86400 + 2440587.5 (the Unix epoch as a JD).
double julian_date_now() {
    // The division is done in double, so the fraction of the day survives: 43200 s after the epoch
    // gives 0.5 + 2440587.5 = 2440588.0, a whole number because Julian days begin at noon.
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since_epoch).count() / 86400.0 + 2440587.5;
}

// Settings whose replicating setters come later.
void set_eye_separation_setting(float value) {
    (void)value;
}
// Writes the same atomic that the world's magnification_index reads, so a step from the current
// index sees the last one set.
void set_magnification_setting(int index) {
    current_magnification_row.store(index);
}

}  // namespace

// The lambdas capture nothing; they look up the globals at each call. A world built once therefore
// keeps following later changes to the settings and the camera, and building it again loses
// nothing.
control_world default_control_world() {
    control_world w;
    w.view_mode = [] { return view_mode; };
    w.interaction_mode = [] { return settings.interaction_mode.load(); };
    w.set_interaction_mode = [](int m) { settings.interaction_mode.store(m); };
    w.camera_orientation = [] { return camera_orientation(current_camera); };
    // camera_changed comes second, so that it runs with the new orientation already in place.
    w.set_camera_orientation = [](const quatd& q) {
        set_camera_orientation(q);
        camera_changed();
    };
    // The factor is relative: at distance 8, f = 0.5 asks for 4. The distance is read again after
    // the set, so change_view_distance gets the value in force and not the raw product, and it is
    // skipped when set_view_distance returns false.
    w.scale_view_distance = [](double f) {
        if (set_view_distance(view_distance() * f)) change_view_distance(view_distance());
    };
    w.view_distance = [] { return view_distance(); };
    w.target_radius = [] { return target_radius(); };
    w.field_of_view_factor = [] { return field_of_view_factor(); };
    w.surface_field_of_view = [] { return surface_field_of_view; };
    w.set_surface_field_of_view = [](float fov) {
        set_field_of_view(fov);
        set_surface_field_of_view(fov);
    };
    w.surface_azimuth = [] { return surface_azimuth; };
    w.surface_altitude = [] { return surface_altitude; };
    // Both angles are stored before the send, which takes no arguments; sending between the two
    // stores would pair a new azimuth with an old altitude.
    w.set_surface_angles = [](float az, float alt) {
        surface_azimuth = az;
        surface_altitude = alt;
        send_surface_view_angles_now();
    };
    w.julian_date = [] { return current_julian_date(); };
    w.step_time = step_julian_date;
    w.set_time = [](double jd) { set_pending_time(jd); };
    w.realtime_mode = [] { return simulation_time.real_time_mode.load(); };
    w.set_realtime_mode = [](bool on) { simulation_time.real_time_mode.store(on); };
    // Takes the same pending-time route as set_time, with the system clock's date as the value.
    w.set_time_to_now = [] { set_pending_time(julian_date_now()); };
    w.now_ms = [] { return monotonic_now_ns() / 1000000; };
    w.time_step = [] { return simulation_time.time_step.load(); };
    w.set_time_step = [](int i) { simulation_time.time_step.store(i); };
    w.eye_separation = [] { return eye_separation(); };
    w.set_eye_separation = set_eye_separation_setting;
    // The exclusive-or flips this one flag and keeps the other display flags of body 0.
    w.toggle_city_lights = [] {
        set_body_display_flags_value(0, body_display_flags_value(0) ^ body_flag_city_lights);
    };
    w.magnification_index = [] { return current_magnification_row.load(); };
    w.set_magnification = set_magnification_setting;
    w.toggle_labels = [] { toggle_labels(); };
    w.take_off = take_off;
    w.land = land;
    w.open_main_menu = [] {};
    w.close_image = [] {};
    w.close_chart = [] {};
    w.menu_ring_angle = [] { return 0.0f; };
    w.set_menu_ring_angle = [](float) {};
    w.full_screen_image = [] { return false; };
    w.screen_time_button = [] { return button_direction(time_minus_button, time_plus_button); };
    w.screen_zoom_button = [] { return button_direction(zoom_minus_button, zoom_plus_button); };
    // The flag passed by the tick is ignored; request_redraw chooses the action from the machine's
    // role.
    w.request_redraw = [](bool) { request_redraw(); };
    w.set_global_fade = [](float f) { settings.global_fade.store(f); };
    w.send = [](const char*, double) {};
    return w;
}

// Copies constants only and leaves the levers' velocities alone. The space and surface zoom levers
// get the same mass and friction, as do the azimuth and altitude levers.
void apply_control_configuration(control_state& s) {
    s.space_zoom.mass = s.surface_zoom.mass = config.zoom_lever_mass;
    s.space_zoom.friction = s.surface_zoom.friction = config.zoom_lever_friction;
    s.surface_azimuth.mass = s.surface_altitude.mass = config.plnt_trackball_mass;
    s.surface_azimuth.friction = s.surface_altitude.friction = config.plnt_trackball_friction;
    s.trackball_mass = config.trackball_mass;
    s.trackball_friction = config.trackball_friction;
    // A configured duration of 0 or less becomes 0.0001, which keeps it above zero; the movie
    // duration below is taken as it stands.
    s.menu_fading_duration = std::max(config.menu.fading_duration, 0.0001f);
    s.movie_fading_duration = config.movie_fading_duration;
    s.speed = config.speed;
    s.far_z = config.far_z;
    s.near_z = config.near_z;
    s.obj_screen_z = config.obj_z;
}

// Set-up waits for the first tick instead of static initialisation, so it sees config as it stands
// then. It happens once here: a later change to config is not copied by this function, and a world
// installed earlier is replaced.
void control_tick() {
    static bool configured = false;
    if (!configured) {
        control.world = default_control_world();
        apply_control_configuration(control);
        configured = true;
    }
    // Refreshed at every tick, before the input is processed, so that the step works with the
    // current radius.
    control.sky_radius = static_cast<float>(sky_sphere_radius());
    process_input_tick(control);
}

// The test asks whether the callable is set, not what the view mode is. Only the world is
// installed here; lever masses and frictions still wait for the first tick. The call with control
// picks the two-argument overload, so this does not recurse.
void zoom_step(float step) {
    if (!control.world.view_mode) control.world = default_control_world();
    zoom_step(control, step);
}

// Same guard as zoom_step, but it looks at the view_distance callable. A world that already has
// one is kept.
float navigation_speed_factor() {
    if (!control.world.view_distance) control.world = default_control_world();
    return navigation_speed_factor(control);
}

// Replaces the previous velocity and does not add to it; x, y and z go to elements 0, 1 and 2.
void set_trackball_velocity(const vec3f& velocity) {
    control.trackball_velocity[0] = velocity.x;
    control.trackball_velocity[1] = velocity.y;
    control.trackball_velocity[2] = velocity.z;
}

// Only the velocities change; mass and friction stay as configured.
void set_surface_lever_velocities(float azimuth, float altitude) {
    control.surface_azimuth.velocity = azimuth;
    control.surface_altitude.velocity = altitude;
}

void set_zoom_lever_velocity(bool surface, float velocity) {
    (surface ? control.surface_zoom : control.space_zoom).velocity = velocity;
}

// Before the first tick has copied the configuration a lever may have no positive friction; the
// configured value is returned then, so a caller gets the same figure before and after set-up.
float zoom_lever_friction(bool surface) {
    const inertial_lever& lever = surface ? control.surface_zoom : control.space_zoom;
    return lever.friction > 0 ? lever.friction : config.zoom_lever_friction;
}
