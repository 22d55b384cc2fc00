#pragma once
// The wire format of a node message, without sockets: the payload of each type, the framing
// (a 32-bit little-endian length before the payload), decoding a payload into a typed message
// that has passed every framing-level check, and handing it to the display machine's routines.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/node_messages.h"
#include "core/setting_ids.h"
#include "foundation/math_types.h"

inline constexpr int max_node_payload = 1024;

enum node_message_type : int {
    node_type_command = 1,
    node_type_byte_setting = 2,
    node_type_body_flags = 3,
    node_type_int_setting = 4,
    node_type_float_setting = 5,
    node_type_double_setting = 6,
    node_type_target_point = 7,
    node_type_media_position = 8,
    node_type_blob = 9,
    node_type_camera = 10,
    node_type_surface_angles = 11,
    node_type_player_path = 12,
    node_type_image_path = 13,
    node_type_media_entry = 14,
};

enum node_command : int {
    node_command_ready = 1,
    node_command_quit = 2,
    node_command_moving_frame = 3,
    node_command_still_frame = 4,
    node_command_last = 19,
};

inline constexpr int body_flag_group_limit = 4;
inline constexpr int spacecraft_limit = 5;
// The byte of type 10 where the orientation starts; the 56 bytes before it are a fixed pattern.
inline constexpr int camera_orientation_offset = 57;
inline constexpr int camera_payload_length = 89;

using node_payload = std::vector<std::uint8_t>;

// Payloads, byte for byte. A payload that cannot be formed (a string with a NUL inside, or one
// that would not fit in max_node_payload) is empty, and nothing is to be sent.
node_payload encode_command(int code);
node_payload encode_byte_setting(int id, int value);
node_payload encode_body_display_flags(int group, int flags);
node_payload encode_int_setting(int id, std::int32_t value);
node_payload encode_float_setting(int id, float value);
node_payload encode_double_setting(int id, double value);
node_payload encode_target_point(float x, float y, float z);
node_payload encode_movie_position(std::int64_t position);
node_payload encode_blob(int kind, const std::uint8_t* data, std::size_t length);
node_payload encode_camera_record(const quatd& orientation);
node_payload encode_surface_view_angles(float azimuth, float altitude);
// type is 12 (movie or audio) or 13 (image).
node_payload encode_media_path(int type, int index, const std::string& path);
node_payload encode_media_list_entry(int kind, const std::string& title,
                                     const std::string& caption);

// The length word followed by the payload: what goes on the stream.
std::vector<std::uint8_t> frame_node_payload(const node_payload& payload);

// Typed messages: what a payload means once it has passed its checks.
struct command_message {
    int code = 0;
    bool operator==(const command_message&) const = default;
};
struct byte_setting_message {
    int id = 0;
    int value = 0;  // already 0/1 for the switch ids; signed for the menu cursor
    bool operator==(const byte_setting_message&) const = default;
};
struct body_flags_message {
    int group = 0;
    int flags = 0;
    bool operator==(const body_flags_message&) const = default;
};
struct int_setting_message {
    int id = 0;
    std::int32_t value = 0;
    bool operator==(const int_setting_message&) const = default;
};
struct float_setting_message {
    int id = 0;
    float value = 0;
    bool operator==(const float_setting_message&) const = default;
};
struct double_setting_message {
    int id = 0;
    double value = 0;
    bool operator==(const double_setting_message&) const = default;
};
struct target_point_message {
    float x = 0, y = 0, z = 0;  // parsecs
    bool operator==(const target_point_message&) const = default;
};
struct media_position_message {
    std::int64_t position = 0;
    bool operator==(const media_position_message&) const = default;
};
struct blob_message {
    int kind = 0;
    std::vector<std::uint8_t> data;  // exactly the kind's size
    bool operator==(const blob_message&) const = default;
};
struct camera_message {
    quatd orientation;
    bool operator==(const camera_message& o) const;
};
struct surface_angles_message {
    float azimuth = 0, altitude = 0;  // degrees
    bool operator==(const surface_angles_message&) const = default;
};
struct media_path_message {
    int type = node_type_player_path;  // 12 or 13
    int index = 0;
    std::string path;
    bool operator==(const media_path_message&) const = default;
};
struct media_entry_message {
    int kind = 0;  // 0..3
    std::string title, caption;
    bool operator==(const media_entry_message&) const = default;
};

using node_message =
    std::variant<command_message, byte_setting_message, body_flags_message, int_setting_message,
                 float_setting_message, double_setting_message, target_point_message,
                 media_position_message, blob_message, camera_message, surface_angles_message,
                 media_path_message, media_entry_message>;

// Nothing for every payload the display machine ignores: an unknown type, command, id or kind;
// a payload shorter than its type's layout; byte 1 not 0 where it must be; a group or
// spacecraft index out of range; a string whose NUL is missing; a float, double or quaternion
// that is not finite, or a zero quaternion.
std::optional<node_message> decode_node_payload(const std::uint8_t* payload, std::size_t length);

// What a length word means for the stream.
enum class frame_length_verdict {
    payload,          // 1..max_node_payload bytes follow
    connection_lost,  // 0 or -1: the peer's way of ending
    corrupt,          // anything else: the stream cannot be resynchronised
};
frame_length_verdict classify_frame_length(std::int32_t length);
std::int32_t read_frame_length(const std::uint8_t bytes[4]);

// Where the display machine sends each decoded message; an empty member drops its messages.
struct node_receivers {
    std::function<void(int)> run_command;
    std::function<void(int, int)> apply_byte_setting;
    std::function<void(int, int)> set_body_flags;
    std::function<void(int, std::int32_t)> apply_int_setting;
    std::function<void(int, float)> apply_float_setting;
    std::function<void(int, double)> apply_double_setting;
    std::function<void(double, double, double)> set_free_target_point;
    std::function<void(std::int64_t)> seek_media;
    std::function<void(int, const std::uint8_t*, std::size_t)> apply_blob;
    std::function<void(const quatd&)> set_camera_orientation;  // then the view anchor follows
    std::function<void(float, float)> set_surface_angles;
    std::function<void(const std::string&)> start_player_file;
    std::function<void(int, const std::string&)> show_image_file;
    std::function<void(const std::string&, const std::string&, int)> add_image_entry;
    std::function<void(const std::string&, const std::string&)> add_movie_entry;
    std::function<void(const std::string&, const std::string&)> add_audio_entry;
};

// Runs the routine of one message. True when it was the quit command.
bool dispatch_node_message(const node_message& message, const node_receivers& receivers);

enum class node_loop_end {
    connection_lost,  // the peer closed, a read failed, or a length of 0 or -1
    corrupt_length,   // a length the stream cannot recover from: the connection must close
    quit,             // the quit command was run
};

// Reads exactly n bytes into the buffer; false when the stream has ended.
using node_read_exact = std::function<bool(std::uint8_t*, std::size_t)>;

// The receive loop over any byte stream: reads a frame, decodes and dispatches it (holding
// apply_lock, if given, while the routine runs), until the stream ends or a quit.
node_loop_end run_node_receive_loop(const node_read_exact& read_exact,
                                    const node_receivers& receivers, std::mutex* apply_lock);
