#pragma once
// The two ends of a node message: the controller's senders (network link) and the routines a
// display machine's receive loop hands each decoded message to (replicated settings and commands).
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/math_types.h"

// The kinds of a blob message (type 9).
enum node_blob_kind : int {
    blob_orbit_camera = 0,       // yaw, pitch, distance: three float32
    blob_trajectory_switch = 1,  // spacecraft 0..4, flag
    blob_start_orientation = 2,  // w, x, y, z: four float64
};

// Senders: each takes send_lock, builds its payload, frames it and sends it to every display
// machine in turn; true only when every machine took the whole message.
bool send_command(int code);
bool send_byte_setting(int id, int value);
bool send_body_display_flags(int group, int flags);
bool send_int_setting(int id, std::int32_t value);
bool send_float_setting(int id, float value);
bool send_double_setting(int id, double value);
bool send_target_point(float x, float y, float z);
bool send_movie_position(std::int64_t position);
bool send_blob(int kind, const std::uint8_t* data, std::size_t length);
bool send_camera_record(const quatd& orientation);
bool send_surface_view_angles(float azimuth, float altitude);
bool send_media_list_entry(int kind, const std::string& title, const std::string& caption);

// Receivers. The receive loop has checked the framing, the payload length, string terminators
// and that every float, double and quaternion is finite; these check the ranges of ids, indexes
// and values and ignore what is out of range.
void run_remote_command(int code);
void apply_remote_setting(int id, int value);
void apply_int_setting(int id, std::int32_t value);
void apply_float_setting(int id, float value);
void apply_double_setting(int id, double value);
void apply_blob(int kind, const std::uint8_t* data, std::size_t length);
void set_body_display_flags(int group, int flags);
void set_free_target_point(double x, double y, double z);
