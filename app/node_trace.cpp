/*
 * Formats the fields of one node message as a single line of text. Each describer passes its
 * arguments to one printf-style helper and returns the string, keeping no state of its own, so
 * equal arguments give equal text on whichever machine runs it.
 */
#include "app/node_trace.h"

#include "core/setting_ids.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace {

// The attribute makes the compiler check the arguments against the format string.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text(const char* format, ...) {
    // A longer line is cut to 255 characters and still terminated.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace

bool traced_node_command(int code) {
    return code != 3 && code != 4;
}

std::string describe_node_command(int code) {
    return format_text("command %d", code);
}
std::string describe_byte_setting(int id, int value) {
    const char* name = byte_setting_name(id);
    // An id without a name is still described, by its number alone.
    if (!name) return format_text("byte setting %d = %d", id, value);
    return format_text("byte setting %d %s = %d", id, name, value);
}
std::string describe_body_flags(int group, int flags) {
    return format_text("body flags %d = %d", group, flags);
}
std::string describe_int_setting(int id, std::int32_t value) {
    return format_text("int setting %d = %" PRId32, id, value);
}
std::string describe_float_setting(int id, float value) {
    // Nine digits tell neighbouring floats apart: 0.1f prints as 0.100000001.
    return format_text("float setting %d = %.9g", id, static_cast<double>(value));
}
std::string describe_double_setting(int id, double value) {
    return format_text("double setting %d = %.17g", id, value);
}
std::string describe_target_point(double x, double y, double z) {
    // Nine digits suffice for these doubles because the controller narrows the point to floats
    // before sending.
    return format_text("target point = %.9g %.9g %.9g", x, y, z);
}
std::string describe_media_position(std::int64_t position) {
    return format_text("media position = %" PRId64, position);
}
std::string describe_blob(int kind, const std::uint8_t* data, std::size_t length) {
    std::string text = format_text("blob %d =", kind);
    // Appending byte by byte keeps a long blob clear of the helper's buffer limit; null data
    // leaves just the heading.
    for (std::size_t i = 0; data && i < length; ++i)
        text += format_text(" %02x", static_cast<unsigned>(data[i]));
    return text;
}
std::string describe_camera(const quatd& q) {
    return format_text("camera = %.17g %.17g %.17g %.17g", q.w, q.x, q.y, q.z);
}
std::string describe_surface_angles(float azimuth, float altitude) {
    return format_text("surface angles = %.9g %.9g", static_cast<double>(azimuth),
                       static_cast<double>(altitude));
}
