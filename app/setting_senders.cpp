/*
 * Fills the table of functions through which a controller's messages leave. network_senders picks
 * plain senders or traced ones; a traced one calls the same sender, then writes a line built by
 * the matching describe function. The choice is made when the table is built, so code that calls
 * through outgoing needs no test for tracing.
 */
#include "app/replicated_settings.h"

#include <string>

#include "app/node_trace.h"
#include "core/node_messages.h"
#include "platform/trace.h"

namespace {

void trace_sent(const std::string& what) {
    trace_line("sent " + what);
}

// The network senders, each followed by its trace line.
outgoing_messages traced_network_senders() {
    // The lambdas capture nothing, which is what lets them convert to the plain function pointers
    // of the table.
    outgoing_messages t;
    t.command = [](int code) {
        const bool sent = send_command(code);
        // Only commands are filtered; the other message types are traced each time. The line is
        // written whatever the send returned, and the caller gets that result unchanged.
        if (traced_node_command(code)) trace_sent(describe_node_command(code));
        return sent;
    };
    t.byte_setting = [](int id, int value) {
        const bool sent = send_byte_setting(id, value);
        trace_sent(describe_byte_setting(id, value));
        return sent;
    };
    t.body_display_flags = [](int group, int flags) {
        const bool sent = send_body_display_flags(group, flags);
        trace_sent(describe_body_flags(group, flags));
        return sent;
    };
    t.int_setting = [](int id, std::int32_t value) {
        const bool sent = send_int_setting(id, value);
        trace_sent(describe_int_setting(id, value));
        return sent;
    };
    t.float_setting = [](int id, float value) {
        const bool sent = send_float_setting(id, value);
        trace_sent(describe_float_setting(id, value));
        return sent;
    };
    t.double_setting = [](int id, double value) {
        const bool sent = send_double_setting(id, value);
        trace_sent(describe_double_setting(id, value));
        return sent;
    };
    t.target_point = [](float x, float y, float z) {
        const bool sent = send_target_point(x, y, z);
        trace_sent(describe_target_point(x, y, z));
        return sent;
    };
    t.blob = [](int kind, const std::uint8_t* data, std::size_t length) {
        const bool sent = send_blob(kind, data, length);
        trace_sent(describe_blob(kind, data, length));
        return sent;
    };
    t.camera_record = [](const quatd& q) {
        const bool sent = send_camera_record(q);
        trace_sent(describe_camera(q));
        return sent;
    };
    t.surface_view_angles = [](float azimuth, float altitude) {
        const bool sent = send_surface_view_angles(azimuth, altitude);
        trace_sent(describe_surface_angles(azimuth, altitude));
        return sent;
    };
    return t;
}

}  // namespace

outgoing_messages network_senders() {
    // With CELVAN_TRACE set a controller traces what it sends, as a display machine traces what
    // it applies.
    if (trace_enabled()) return traced_network_senders();
    // Filled by position, so the order must match the members of outgoing_messages. byte_setting
    // and body_display_flags have the same signature, so swapping those two would still compile.
    return {send_command,       send_byte_setting,       send_body_display_flags, send_int_setting,
            send_float_setting, send_double_setting,     send_target_point,       send_blob,
            send_camera_record, send_surface_view_angles};
}

// Initialised before main runs, so the choice between plain and traced senders is already made by
// then.
outgoing_messages outgoing = network_senders();
