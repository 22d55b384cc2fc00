#pragma once
// Replicated settings: every change of a display setting goes through one of these setters. A
// setter stores the new value and, on a controller, sends it to the display machines; a display
// machine's receive loop runs the same setters, which then only store. A setter never asks for
// a redraw: its caller does (request_redraw).
//
// Values outside a setting's range are ignored (nothing stored, nothing sent): they can come
// from the network. Callers hold scene_lock (the tick, the window procedure, the receive loop),
// so a menu rebuilt by set_program or positions recomputed by set_magnification never change
// under a frame being drawn.
#include <cstddef>
#include <cstdint>

#include "core/node_messages.h"
#include "core/setting_ids.h"
#include "foundation/math_types.h"

enum float_setting_id : int {
    float_l_ref = 0,
    float_surface_field_of_view = 1,
    float_menu_ring_angle = 2,
    float_menu_fade = 3,
    float_title_fade = 4,
    float_global_fade = 5,
    float_text_size = 6,
    float_eye_separation = 7,
};
enum double_setting_id : int { double_view_distance = 0, double_pending_date = 1 };
enum int_setting_id : int {
    int_sequence_interval = 1,
    int_sequence_countdown = 2,
    int_current_image_index = 3,
};

// Where a controller's messages go: the network senders (core/node_messages.h). Tests put
// recording functions here.
struct outgoing_messages {
    bool (*command)(int code);
    bool (*byte_setting)(int id, int value);
    bool (*body_display_flags)(int group, int flags);
    bool (*int_setting)(int id, std::int32_t value);
    bool (*float_setting)(int id, float value);
    bool (*double_setting)(int id, double value);
    bool (*target_point)(float x, float y, float z);
    bool (*blob)(int kind, const std::uint8_t* data, std::size_t length);
    bool (*camera_record)(const quatd& orientation);
    bool (*surface_view_angles)(float azimuth, float altitude);
};
extern outgoing_messages outgoing;
outgoing_messages network_senders();

// [Network] NetworkMode and Controler: only a controller sends.
bool is_controller();
bool is_display_machine();

// Byte setters.
void set_stereo_mode(int mode);
void set_step_panel_kind(int kind);
void set_program(int program);
void set_target(int id);
void set_star_flags(int bits);
void set_constellation_flags(int bits);
void set_star_mark(int mode);
void set_atmosphere_mode(int mode);
void set_magnification(int index);
void set_topography_factor(int index);
void set_landing_mode(int mode);
void set_oort_cloud(bool shown);
void set_virgo_mark(bool shown);
void set_milky_way_mode(int mode);
void set_equatorial_grid(bool shown);
void set_ecliptic_display(bool shown);
void set_horizontal_grid(bool shown);
void set_galactic_grid(bool shown);
void set_scale_lines(int bits);
void set_ngc_display(bool shown);
void set_headlight_display(bool on);
void set_surface_pointer(bool shown);
void set_language(int language);
void set_date_display(bool shown);
void set_time_step(int index);
void set_realtime_mode(bool on);
void open_size_chart(int chart);
void set_orbit_camera_mode(bool on);
void set_subtitle_display(bool shown);
void set_title_display(bool shown);
void set_version_info_display(bool shown);
void set_debug_info_display(bool shown);
void set_view_info_display(bool shown);
void set_key_help_display(bool shown);
void set_right_eye_only(bool on);
void set_path_info_display(bool shown);
void set_sequence_mode(int mode);
void set_title_mode(bool on);
void select_title_page(int page);
void set_menu_cursor(int row);
// Send routines: the stored value as it is.
void send_stereo_mode();
void send_eclipse_flags();
void send_galaxy_flags();
void send_time_step();
// Bit helpers.
void set_eclipse_bit(int bits, bool on);
void set_galaxy_bit(int bits, bool on);
void set_star_bit(int bits, bool on);
void set_constellation_bit(int bits, bool on);
void set_scale_line_bit(int bits, bool on);

// Body display flags (type 3); a group outside 0..3 is ignored.
void set_body_display_flags(int group, int flags);
void toggle_body_display_flag(int group, int bits);
void set_body_display_bit(int bits, int group, bool on);

// Mode commands (type 1).
void open_step_panel();
void close_step_panel();
void close_menu_level();
void close_image_display();
void close_chart();
void quit_all();
void signal_ready();

// Float setters.
void set_star_brightness(float l_ref);
void scale_star_brightness(float factor);
void set_surface_field_of_view(float degrees);
void reset_view_angle();
void set_menu_ring_angle(float degrees);
void set_menu_fade(float fade);
void set_title_fade(float fade);
void set_global_fade(float fade);
void set_text_size_preset(int index);
// The text sizes of the presets 0..4 (largest first); 0 outside.
constexpr int text_size_preset_count = 5;
float text_size_preset(int index);
void send_text_size();
void set_eye_separation(float separation);

// Double setters.
void change_view_distance(double distance_pc);
void scale_view_distance(double factor);
void select_scale_preset(int index);
void move_to_target();
double previous_view_distance();
void set_time(double julian_date);
void set_time_to_now();
void set_time_to_tonight();
// The 17 lengths of the Scale popup in parsecs (index 0..16; 0 outside).
double scale_preset_length(int index);

// Int routines.
void send_sequence_interval();

// Blob setters.
void set_orbit_camera(float yaw, float pitch, float distance);
void set_trajectory_display(int spacecraft, bool shown);
void restore_base_orientation(const quatd& orientation);
// Forgets the start orientation that restore_base_orientation keeps; for tests.
void forget_start_orientation();

// Camera and view.
void camera_changed();
void send_surface_view_angles_now();
