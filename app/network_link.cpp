/*
 * Encodes settings, commands and view data as payloads and broadcasts them to the display nodes.
 * The functions that return bool take send_lock for the whole broadcast, so their messages go out
 * one after another when several threads send. The same lock guards the table of media paths,
 * indexed by machine number, which is filled by set_node_media_path and read when a media path is
 * sent.
 */
#include "app/network_link.h"

#include <vector>

#include "core/configuration.h"
#include "core/node_codec.h"
#include "app/node_connections.h"
#include "core/node_messages.h"

std::atomic<bool> start_signal{false};
std::atomic<bool> node_draw_request{false};
std::mutex send_lock;

namespace {

// Guarded by send_lock: the paths are read while the messages that carry them go out.
std::vector<std::string> media_paths;

// The payload is already encoded when the lock is taken, so the lock covers just the sending. The
// mutex is not recursive: a caller that already holds send_lock must not come here.
bool broadcast_locked(const node_payload& payload) {
    std::lock_guard<std::mutex> hold(send_lock);
    return broadcast_to_nodes(display_nodes, payload);
}

}  // namespace

void send_ready_command() {
    broadcast_to_nodes(display_nodes, encode_command(node_command_ready));
}

void send_start_julian_date(double julian_date) {
    broadcast_to_nodes(display_nodes, encode_double_setting(1, julian_date));
}

void set_node_media_path(int machine, const std::string& path) {
    if (machine < 0 || machine > node_list::max_nodes) return;
    std::lock_guard<std::mutex> hold(send_lock);
    // Grows the table on demand and leaves gaps empty: setting machine 3 first creates empty
    // entries for 0 to 2.
    if (media_paths.size() <= static_cast<std::size_t>(machine)) media_paths.resize(machine + 1);
    media_paths[machine] = path;
}

// Returns a copy, which stays valid after the lock is released and the table changes; a machine
// without an entry gives an empty string.
std::string node_media_path(int machine) {
    std::lock_guard<std::mutex> hold(send_lock);
    if (machine < 0 || static_cast<std::size_t>(machine) >= media_paths.size()) return {};
    return media_paths[machine];
}

bool send_media_path_to_nodes(int type, int index) {
    std::lock_guard<std::mutex> hold(send_lock);
    // With no display nodes there is nothing to send, and that counts as success.
    if (display_nodes.nodes.empty()) return true;
    // Calls the overload that takes the node list and the paths, with the lock still held so that
    // no path changes during the sending.
    return send_media_path_to_nodes(display_nodes, media_paths, type, index);
}

bool send_command(int code) {
    return broadcast_locked(encode_command(code));
}
bool send_byte_setting(int id, int value) {
    return broadcast_locked(encode_byte_setting(id, value));
}
bool send_body_display_flags(int group, int flags) {
    return broadcast_locked(encode_body_display_flags(group, flags));
}
bool send_int_setting(int id, std::int32_t value) {
    return broadcast_locked(encode_int_setting(id, value));
}
bool send_float_setting(int id, float value) {
    return broadcast_locked(encode_float_setting(id, value));
}
bool send_double_setting(int id, double value) {
    return broadcast_locked(encode_double_setting(id, value));
}
bool send_target_point(float x, float y, float z) {
    return broadcast_locked(encode_target_point(x, y, z));
}
bool send_movie_position(std::int64_t position) {
    return broadcast_locked(encode_movie_position(position));
}
bool send_blob(int kind, const std::uint8_t* data, std::size_t length) {
    return broadcast_locked(encode_blob(kind, data, length));
}
bool send_camera_record(const quatd& orientation) {
    return broadcast_locked(encode_camera_record(orientation));
}
bool send_surface_view_angles(float azimuth, float altitude) {
    return broadcast_locked(encode_surface_view_angles(azimuth, altitude));
}
bool send_media_list_entry(int kind, const std::string& title, const std::string& caption) {
    return broadcast_locked(encode_media_list_entry(kind, title, caption));
}
