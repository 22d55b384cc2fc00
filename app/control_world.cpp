/*
 * Connects the control tick to the running program. It fills the table of functions through which
 * the tick reads and changes the camera, the clock and the settings, copies the configured masses,
 * frictions and distances into the shared control state, and runs the tick itself. The first tick
 * installs both the table and the configuration; the zoom and speed entry points install the table
 * themselves when they are called while it is still empty. The velocity setters write straight
 * into the same control state, where the tick's integration finds them.
 */
#include <algorithm>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "app/control_commands.h"
#include "app/control_tick.h"
#include "app/frame_composition.h"
#include "app/key_commands.h"
#include "app/replicated_settings.h"
#include "app/screen_buttons.h"
#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "presentation/media_playback.h"
#include "presentation/menu_navigation.h"
#include "presentation/menu_tree.h"
#include "presentation/sequence_timer.h"
#include "presentation/title_pages.h"
#include "platform/periodic_timer.h"
#include "solar_system/planets.h"
#include "solar_system/target_position.h"
#include "solar_system/time_hub.h"

// The program's side of the tick: its world is the camera, the clock and the settings.

namespace {

// Plus is tested first, so with both buttons held the result is 1 and minus has no effect.
int button_direction(const clv_screen_button& minus, const clv_screen_button& plus) {
    if (plus.state == button_pressed) return 1;
    if (minus.state == button_pressed) return -1;
    return 0;
}

}  // namespace

// The label switches of the SQR button, through the replicating setters.
label_switches default_label_switches() {
    // The readers are lambdas, so each toggle sees the settings of that moment. The writers are
    // the replicating setters, because a plain store into settings would change this machine
    // alone.
    label_switches s;
    s.view_mode = [] { return view_mode; };
    s.date_shown = [] { return settings.date_shown.load(); };
    s.set_date_display = set_date_display;
    s.set_ecliptic_display = set_ecliptic_display;
    s.star_bits = [] { return settings.star_display_bits.load(); };
    s.set_star_flags = set_star_flags;
    s.body_flags = body_display_flags_value;
    s.set_body_flags = set_body_display_flags;
    s.constellation_bits = [] { return settings.constellation_display_bits.load(); };
    s.set_constellation_flags = set_constellation_flags;
    s.scale_line_bits = [] { return settings.scale_line_bits.load(); };
    s.set_scale_line_bits = set_scale_lines;
    s.request_redraw = request_redraw;
    return s;
}

void toggle_labels() {
    toggle_labels(default_label_switches());
}

control_world default_control_world() {
    // Every function starts out empty, and calling an empty std::function throws, so a field added
    // to control_world needs its assignment here too.
    control_world w;
    // The lambda reads the variable at each call; storing its value here would freeze the mode at
    // the time the table was built.
    w.view_mode = [] { return view_mode; };
    w.interaction_mode = [] { return settings.interaction_mode.load(); };
    // START opens the title pages on their first page.
    w.set_title_mode = [](bool on) {
        if (on)
            enter_title_pages();
        else
            set_title_mode(false);
    };
    w.set_orbit_camera_mode = set_orbit_camera_mode;
    w.open_step_panel = open_step_panel;
    w.close_step_panel = close_step_panel;
    w.step_panel_kind = [] { return settings.step_panel_kind.load(); };
    w.set_step_panel_kind = set_step_panel_kind;
    w.camera_orientation = [] { return camera_orientation(current_camera); };
    w.set_camera_orientation = [](const quatd& q) {
        // The orientation is stored first, so that camera_changed runs with the new one already in
        // place.
        set_camera_orientation(q);
        camera_changed();
    };
    w.scale_view_distance = [](double f) {
        // The distance is taken on both sides of the scaling, since a trigger is crossed between
        // two distances and the factor alone doesn't tell where the move began.
        const double before = view_distance();
        scale_view_distance(f);
        fire_crossed_distance_trigger(before, view_distance());
    };
    w.view_distance = [] { return view_distance(); };
    w.target_radius = [] { return target_radius(); };
    w.field_of_view_factor = [] { return field_of_view_factor(); };
    w.surface_field_of_view = [] { return surface_field_of_view; };
    w.set_surface_field_of_view = set_surface_field_of_view;
    w.surface_azimuth = [] { return surface_azimuth; };
    w.surface_altitude = [] { return surface_altitude; };
    w.set_surface_angles = [](float az, float alt) {
        // Both angles are stored before the one send, so a pair from two different moments never
        // goes out from here.
        surface_azimuth = az;
        surface_altitude = alt;
        send_surface_view_angles_now();
    };
    w.julian_date = [] { return current_julian_date(); };
    w.step_time = step_julian_date;
    w.set_time = set_time;
    w.realtime_mode = [] { return settings.realtime_mode.load(); };
    w.set_realtime_mode = set_realtime_mode;
    w.set_time_to_now = set_time_to_now;
    // Nanoseconds become whole milliseconds by integer division, rounded down: 1999999 ns gives 1.
    w.now_ms = [] { return monotonic_now_ns() / 1000000; };
    w.time_step = [] { return settings.time_step.load(); };
    w.set_time_step = set_time_step;
    w.eye_separation = [] { return eye_separation(); };
    w.set_eye_separation = set_eye_separation;
    w.toggle_city_lights = [] { toggle_body_display_flag(0, body_flag_city_lights); };
    w.magnification_index = [] { return settings.magnification_index.load(); };
    w.set_magnification = set_magnification;
    // The lambda picks the overload without arguments; the bare name would be ambiguous, as
    // toggle_labels also has a version taking the switches.
    w.toggle_labels = [] { toggle_labels(); };
    w.take_off = take_off;
    w.land = land;
    w.open_main_menu = open_main_menu;
    w.menu_tick = menu_tick;
    w.title_pages_tick = title_pages_tick;
    w.close_image = close_image_display;
    w.close_chart = close_chart;
    w.menu_ring_angle = [] { return settings.menu_ring_angle.load(); };
    w.set_menu_ring_angle = set_menu_ring_angle;
    w.full_screen_image = image_display_full_screen;
    w.screen_time_button = [] { return button_direction(time_minus_button, time_plus_button); };
    w.screen_zoom_button = [] { return button_direction(zoom_minus_button, zoom_plus_button); };
    // The moving flag is dropped here: a redraw is requested the same way for a moving and a still
    // picture.
    w.request_redraw = [](bool) { request_redraw(); };
    w.menu_fade = [] { return settings.menu_fade.load(); };
    w.set_menu_fade = set_menu_fade;
    w.title_fade = [] { return settings.title_fade.load(); };
    w.set_title_fade = set_title_fade;
    w.global_fade = [] { return settings.global_fade.load(); };
    w.set_global_fade = set_global_fade;
    w.orbit_camera = [] {
        return orbit_camera_record{settings.orbit_camera_yaw.load(),
                                   settings.orbit_camera_pitch.load(),
                                   settings.orbit_camera_distance.load()};
    };
    w.set_orbit_camera = [](const orbit_camera_record& o) {
        set_orbit_camera(o.yaw, o.pitch, o.distance);
    };
    w.player_holds_media = player_holds_media;
    w.media_tick = handle_media_joystick;
    return w;
}

void apply_control_configuration(control_state& s) {
    // The two zoom levers share one mass and friction, and so do the two surface angles; only the
    // trackball has a set to itself.
    s.space_zoom.mass = s.surface_zoom.mass = config.zoom_lever_mass;
    s.space_zoom.friction = s.surface_zoom.friction = config.zoom_lever_friction;
    s.surface_azimuth.mass = s.surface_altitude.mass = config.plnt_trackball_mass;
    s.surface_azimuth.friction = s.surface_altitude.friction = config.plnt_trackball_friction;
    s.trackball_mass = config.trackball_mass;
    s.trackball_friction = config.trackball_friction;
    // The lower bound keeps the duration above zero, so that it can be used as a divisor; a
    // configured 0 becomes 0.0001.
    s.menu_fading_duration = std::max(config.menu.fading_duration, 0.0001f);
    s.movie_fading_duration = config.movie_fading_duration;
    s.speed = config.speed;
    s.far_z = config.far_z;
    s.near_z = config.near_z;
    s.obj_screen_z = config.obj_z;
}

void control_tick() {
    // Runs once, on the first tick. It replaces the whole world, including one that was put into
    // control earlier.
    static bool configured = false;
    if (!configured) {
        control.world = default_control_world();
        apply_control_configuration(control);
        configured = true;
    }
    // The surface view turns against the sky sphere's own radius (FarZ / 2 at 45 degrees).
    control.sky_radius = celestial_sphere_radius();
    // Comes after the sky radius is refreshed, so the tick works with this tick's value and not
    // the last one's.
    process_input_tick(control);
    // The timed sequence counts once a tick, while the window is inactive too.
    tick_sequence();
}

void zoom_step(float step) {
    // An empty view_mode stands for a table not yet filled. Only the world is installed here;
    // masses and frictions still wait for the first tick.
    if (!control.world.view_mode) control.world = default_control_world();
    zoom_step(control, step);
}

float navigation_speed_factor() {
    if (!control.world.view_distance) control.world = default_control_world();
    return navigation_speed_factor(control);
}

void set_trackball_velocity(const vec3f& velocity) {
    // Replaces the velocity instead of adding to it, so whatever spin was left from an earlier
    // drag is gone.
    control.trackball_velocity[0] = velocity.x;
    control.trackball_velocity[1] = velocity.y;
    control.trackball_velocity[2] = velocity.z;
}

void set_surface_lever_velocities(float azimuth, float altitude) {
    control.surface_azimuth.velocity = azimuth;
    control.surface_altitude.velocity = altitude;
}

void set_zoom_lever_velocity(bool surface, float velocity) {
    (surface ? control.surface_zoom : control.space_zoom).velocity = velocity;
}

float zoom_lever_friction(bool surface) {
    const inertial_lever& lever = surface ? control.surface_zoom : control.space_zoom;
    // A lever's friction is 0 until the first tick applies the configuration, so until then the
    // configured value is returned directly. A friction configured as 0 also comes back as 0.
    return lever.friction > 0 ? lever.friction : config.zoom_lever_friction;
}
