// The link as the program runs it: the role chosen at start-up, the display machine's receive
// routines, and shutdown.
#include <cstdio>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/main_window.h"
#include "core/network_link.h"
#include "core/node_connections.h"
#include "core/node_messages.h"
#include "core/splash.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "platform/net_socket.h"
#include "platform/trace.h"
#include "platform/window_system.h"
#include "presentation/media_playback.h"

namespace {

bool network_role_at_start = false;
bool network_started = false;
std::mutex host_name_lock;
std::string host_name;
node_listener display_listener;

node_receivers program_receivers() {
    node_receivers r;
    r.run_command = [](int code) {
        // Ready is the link's own flag; start-up waits on it.
        if (code == node_command_ready) start_signal.store(true);
        // Command 9 on a display machine only opens the submenu under the cursor; it never runs
        // a command or a check item (run_remote_command sees to that).
        run_remote_command(code);
    };
    r.apply_byte_setting = apply_remote_setting;
    r.set_body_flags = set_body_display_flags;
    r.apply_int_setting = apply_int_setting;
    r.apply_float_setting = apply_float_setting;
    r.apply_double_setting = apply_double_setting;
    r.set_free_target_point = set_free_target_point;
    r.seek_media = seek_media;
    r.apply_blob = apply_blob;
    r.set_camera_orientation = [](const quatd& q) {
        set_camera_orientation(q);
        update_view_anchor();
    };
    r.set_surface_angles = [](float azimuth, float altitude) {
        surface_azimuth = azimuth;
        surface_altitude = altitude;
    };
    r.start_player_file = start_player_file;
    r.show_image_file = show_image_file;
    r.add_image_entry = add_image_entry;
    r.add_movie_entry = add_movie_entry;
    r.add_audio_entry = add_audio_entry;
    return r;
}

node_listener_hooks program_hooks() {
    node_listener_hooks h;
    h.receivers = program_receivers();
    h.apply_lock = &scene_lock;
    h.on_connected = [] {
        // A new controller sends its media lists again.
        clear_media_lists();
        settings.controller_connected.store(true);
        trace_line("controller connected");
    };
    h.on_disconnected = [](node_loop_end end) {
        settings.controller_connected.store(false);
        if (end == node_loop_end::quit) {
            trace_line("quit received");
            return;
        }
        trace_line(end == node_loop_end::corrupt_length
                       ? "controller connection closed: a frame length out of range"
                       : "controller connection lost");
        // One still frame, so that the waiting caption shows.
        run_remote_command(node_command_still_frame);
        node_draw_request.store(true);
    };
    h.on_listen_error = [](const std::string& error) {
        std::fprintf(stderr, "celvan: cannot listen on port %d (%s); retrying\n", config.port,
                     error.c_str());
        set_splash_text(
            "Cannot listen on port " + std::to_string(config.port) + ": " + error,
            "ポート " + std::to_string(config.port) + " で待ち受けできません: " + error);
    };
    return h;
}

}  // namespace

void start_network() {
    if (network_started) return;
    network_started = true;
    network_role_at_start = controller_machine();
    if (network_role_at_start) {
        connect_all_nodes(display_nodes, [] { return !quit_requested(); });
    } else {
        // Cleared before the listener runs: a ready that arrives at once is kept.
        start_signal.store(false);
        settings.controller_connected.store(false);
        start_node_listener(display_listener, config.port, program_hooks());
    }
    std::lock_guard<std::mutex> hold(host_name_lock);
    host_name = local_host_name();
}

std::string network_host_name() {
    std::lock_guard<std::mutex> hold(host_name_lock);
    return host_name;
}

void send_media_entry(int list, int index) {
    std::string title, caption;
    int kind = 0;
    if (!media_list_entry(list, index, title, caption, kind)) return;
    send_media_list_entry(kind, title, caption);
}

void stop_network() {
    if (!network_started) return;
    network_started = false;
    if (network_role_at_start) {
        std::lock_guard<std::mutex> hold(send_lock);
        close_all_nodes(display_nodes);
    } else {
        stop_node_listener(display_listener);
        settings.controller_connected.store(false);
    }
}
