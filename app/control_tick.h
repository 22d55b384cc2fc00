#pragma once
// The 15 ms control tick: it polls the controls, runs the handler of the interaction mode,
// integrates the damped motions of the camera, advances the fades and the real-time clock, and
// asks for a redraw when anything moved (and once more, still, when the motion stopped).
//
// The tick runs on the tick thread under scene_lock; everything it changes goes through the
// control_world below, which tests replace with a fake.
#include <cstdint>
#include <functional>

#include "app/input_bindings.h"
#include "foundation/math_types.h"

constexpr float control_dt = 0.015f;  // seconds per tick, whatever the real interval

struct inertial_lever {
    float velocity = 0;
    float mass = 1;
    float friction = 0;
    float step = 0;
};
// velocity += (u - friction x velocity) / mass x dt; step = velocity x dt.
void integrate_lever(inertial_lever& lever, float input);

enum interaction_mode_value : int {
    mode_navigate = 0,
    mode_step_panel = 1,
    mode_menu = 2,
    mode_orbit_camera = 3,
    mode_title_pages = 4,
    mode_image = 5,
    mode_chart = 6,
};

struct orbit_camera_record {
    float yaw = 0, pitch = 0, distance = 100;
};

// What the tick reads and changes outside itself: the program's world goes through the
// replicated setters, so that every change reaches the display machines.
struct control_world {
    std::function<int()> view_mode;  // 0 surface, 1 space
    std::function<int()> interaction_mode;
    std::function<void(bool)> set_title_mode;
    std::function<void(bool)> set_orbit_camera_mode;
    std::function<void()> open_step_panel;
    std::function<void()> close_step_panel;
    std::function<int()> step_panel_kind;
    std::function<void(int)> set_step_panel_kind;
    std::function<quatd()> camera_orientation;
    std::function<void(const quatd&)> set_camera_orientation;
    std::function<void(double factor)> scale_view_distance;
    std::function<double()> view_distance;
    std::function<double()> target_radius;
    std::function<double()> field_of_view_factor;
    std::function<float()> surface_field_of_view;
    std::function<void(float)> set_surface_field_of_view;
    std::function<void(float azimuth, float altitude)> set_surface_angles;
    std::function<float()> surface_azimuth;
    std::function<float()> surface_altitude;
    std::function<double()> julian_date;
    std::function<void(double)> set_time;
    // jd moved by direction times time step `index` on the calendar.
    std::function<double(double jd, int index, int direction)> step_time;
    std::function<bool()> realtime_mode;
    std::function<void(bool)> set_realtime_mode;
    std::function<void()> set_time_to_now;
    std::function<std::int64_t()> now_ms;  // monotonic
    std::function<int()> time_step;
    std::function<void(int)> set_time_step;
    std::function<float()> eye_separation;
    std::function<void(float)> set_eye_separation;
    std::function<void()> toggle_city_lights;
    std::function<int()> magnification_index;
    std::function<void(int)> set_magnification;
    std::function<void()> toggle_labels;
    std::function<void()> take_off;
    std::function<void()> land;
    std::function<void()> open_main_menu;
    // The in-scene menu's handler (mode 2); it sets moving when the cursor or the ring moved.
    std::function<bool(const input_tables& controls, bool& moving)> menu_tick;
    // The title pages' handler (mode 4).
    std::function<bool(const input_tables& controls)> title_pages_tick;
    std::function<void()> close_image;
    std::function<void()> close_chart;
    std::function<float()> menu_ring_angle;
    std::function<void(float)> set_menu_ring_angle;
    std::function<bool()> full_screen_image;
    std::function<int()> screen_time_button;  // -1 minus held, +1 plus held, 0 none
    std::function<int()> screen_zoom_button;  // -1 minus held, +1 plus held, 0 none
    std::function<void(bool moving)> request_redraw;
    std::function<float()> menu_fade;
    std::function<void(float)> set_menu_fade;
    std::function<float()> title_fade;
    std::function<void(float)> set_title_fade;
    std::function<float()> global_fade;
    std::function<void(float)> set_global_fade;
    std::function<orbit_camera_record()> orbit_camera;
    std::function<void(const orbit_camera_record&)> set_orbit_camera;
    // While the player holds a movie or audio file its controls replace the mode's handler.
    std::function<bool()> player_holds_media;
    std::function<bool(const input_tables& controls)> media_tick;
};
// The program's world: the camera, the clock and the settings.
control_world default_control_world();

struct control_state {
    control_world world;
    input_tables* controls = &input_controls;
    std::function<void()> poll = [] { poll_controls(); };
    std::function<bool()> window_active = main_window_active;
    // Per-tick inputs.
    float trackball_input[3] = {0, 0, 0};
    float zoom_input = 0;
    float azimuth_input = 0, altitude_input = 0, surface_zoom_input = 0;
    inertial_lever space_zoom, surface_azimuth, surface_altitude, surface_zoom;
    float trackball_velocity[3] = {0, 0, 0};
    float trackball_mass = 1, trackball_friction = 0;
    quatf trackball_step;
    float menu_fade_speed = 5.0f, menu_fading_duration = 0.2f;
    bool title_fade_in = false;
    float movie_fading_duration = 2.0f;
    std::int64_t last_refresh_ms = 0;
    bool force_refresh = true;
    bool moving = false, was_moving = false;
    float speed = 1.0f;
    float far_z = 2e8f, near_z = 30.0f, obj_screen_z = 617.3f, sky_radius = 1;
};
extern control_state control;

// Masses, frictions, speeds and fade durations from config.
void apply_control_configuration(control_state& s);

bool animation_step(control_state& s);
void zoom_step(control_state& s, float step);
float navigation_speed_factor(const control_state& s);
bool navigate_tick(control_state& s);
bool step_panel_tick(control_state& s);
bool orbit_camera_tick(control_state& s);
bool image_tick(control_state& s);
bool chart_tick(control_state& s);
void process_input_tick(control_state& s);

// The program's tick and what the mouse handlers call.
void control_tick();
void zoom_step(float step);
void trackball_begin(int x, int y);
quatf trackball_drag_rotation(int x, int y);
void set_trackball_viewport(int width, int height);
float navigation_speed_factor();
void set_trackball_velocity(const vec3f& velocity);
void set_surface_lever_velocities(float azimuth, float altitude);
void set_zoom_lever_velocity(bool surface, float velocity);
float zoom_lever_friction(bool surface);
