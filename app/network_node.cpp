// The link as the program runs it: the role chosen at start-up, the display machine's receive
// routines, and shutdown.
#include <cstdio>
#include <chrono>
#include <vector>
#include <thread>
#include <condition_variable>
#include <utility>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "app/main_window.h"
#include "app/network_link.h"
#include "app/node_connections.h"
#include "core/node_messages.h"
#include "app/node_trace.h"
#include "app/replicated_settings.h"
#include "app/splash.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "platform/net_socket.h"
#include "platform/trace.h"
#include "platform/window_system.h"
#include "presentation/media_playback.h"
#include "solar_system/target_position.h"
#include "presentation/menu_classes.h"
#include "solar_system/time_hub.h"

namespace {

// Taken once in start_network and reused by stop_network, so shutdown always undoes the role that
// was started, whatever controller_machine() answers by then.
bool network_role_at_start = false;
// Makes a second start, or a stop without a start, return at once. It is a plain bool, so
// start_network and stop_network must not run at the same time.
bool network_started = false;
// Guards host_name, which start_network writes as its last step. Until then network_host_name
// returns an empty string; on a controller that lasts as long as the wait for the display
// machines.
std::mutex host_name_lock;
std::string host_name;
node_listener display_listener;

void trace_applied(const std::string& what) {
    trace_line("applied " + what);
}

// What a display machine holds after applying a byte setting, where the setting has a home of
// its own; the received value for the others (ignored ids).
int held_byte_setting(int id, int received) {
    // Called after a receiver has run, to trace the result, and by controller_state_messages with
    // 0 as the received value. An id without a case here would therefore go to a reconnected
    // display machine as 0, so a newly received setting needs a case.
    const display_settings& s = settings;
    switch (id) {
        case byte_stereo_mode:
            return s.stereo_mode.load();
        case byte_step_panel_kind:
            return s.step_panel_kind.load();
        case byte_presentation_program:
            return s.presentation_program.load();
        case byte_current_target:
            return current_target_id();
        case byte_eclipse_bits:
            return s.eclipse_bits.load();
        case byte_star_display_bits:
            return s.star_display_bits.load();
        case byte_constellation_display_bits:
            return s.constellation_display_bits.load();
        case byte_galaxy_display_bits:
            return s.galaxy_display_bits.load();
        case byte_star_mark_mode:
            return s.star_mark_mode.load();
        case byte_atmosphere_mode:
            return s.atmosphere_mode.load();
        case byte_magnification_index:
            return s.magnification_index.load();
        case byte_topography_index:
            return s.topography_index.load();
        case byte_landing_mode:
            return landing_mode();
        case byte_oort_cloud_shown:
            return s.oort_cloud_shown.load();
        case byte_virgo_mark:
            return s.virgo_mark.load();
        case byte_milky_way_mode:
            return s.milky_way_mode.load();
        case byte_equatorial_grid_shown:
            return s.equatorial_grid_shown.load();
        case byte_ecliptic_shown:
            return s.ecliptic_shown.load();
        case byte_horizontal_grid_shown:
            return s.horizontal_grid_shown.load();
        case byte_galactic_grid_shown:
            return s.galactic_grid_shown.load();
        case byte_scale_line_bits:
            return s.scale_line_bits.load();
        case byte_ngc_shown:
            return s.ngc_shown.load();
        case byte_headlight_on:
            return s.headlight_on.load();
        case byte_surface_pointer_shown:
            return s.surface_pointer_shown.load();
        case byte_ui_language:
            return config.ui_language;
        case byte_date_shown:
            return s.date_shown.load();
        case byte_time_step:
            return s.time_step.load();
        case byte_realtime_mode:
            return s.realtime_mode.load();
        case byte_chart_index:
            return s.chart_index.load();
        case byte_orbit_camera_mode:
            // This id and byte_title_mode are two views of one interaction_mode: 3 gives 1 here
            // and 0 there, 4 gives 0 here and 1 there, and other modes give 0 for both.
            return s.interaction_mode.load() == 3;
        case byte_subtitles_shown:
            return s.subtitles_shown.load();
        case byte_title_shown:
            return s.title_shown.load();
        case byte_version_info_shown:
            return s.version_info_shown.load();
        case byte_debug_info_shown:
            return s.debug_info_shown.load();
        case byte_key_help_shown:
            return s.key_help_shown.load();
        case byte_right_eye_only:
            return s.right_eye_only.load();
        case byte_path_info_shown:
            return s.path_info_shown.load();
        case byte_sequence_mode:
            return s.sequence_mode.load();
        case byte_title_mode:
            return s.interaction_mode.load() == 4;
        case byte_title_page:
            return s.title_page.load();
        case byte_menu_cursor: {
            // The cursor this display machine's menu holds; -1 with nothing open.
            const menu* top = top_menu();
            return top ? top->cursor : -1;
        }
        default:
            return received;
    }
}

// Serves the trace alone: controller_state_messages sends no int settings.
std::int32_t held_int_setting(int id, std::int32_t received) {
    switch (id) {
        case int_sequence_interval:
            return settings.sequence_interval.load();
        case int_sequence_countdown:
            return settings.sequence_countdown.load();
        case int_current_image_index:
            return settings.current_image_index.load();
        default:
            return received;
    }
}

// Besides the trace, controller_state_messages calls this for four ids. Each of them has a case,
// so the 0 it passes as the received value is never sent.
float held_float_setting(int id, float received) {
    switch (id) {
        case float_l_ref:
            return settings.l_ref.load();
        case float_surface_field_of_view:
            return surface_field_of_view;
        case float_menu_ring_angle:
            return settings.menu_ring_angle.load();
        case float_menu_fade:
            return settings.menu_fade.load();
        case float_title_fade:
            return settings.title_fade.load();
        case float_global_fade:
            return settings.global_fade.load();
        case float_text_size:
            return config.text_size;
        default:
            return received;
    }
}

double held_double_setting(int id, double received) {
    // Only the view distance is read back; another id, such as the pending date, is traced as it
    // was received.
    return id == double_view_distance ? view_distance() : received;
}

// Each routine runs first; a setting's line then gives the value the display machine holds
// (a value the routine refused shows as the one kept). The camera is given as received: it is
// normalised again on the way in.
node_receivers traced_receivers(node_receivers r) {
    // Starts from a full copy, so the receivers not wrapped below (the player, image and media
    // list ones) still work but write no line. Each wrapper captures its own copy of the original
    // routine, because r is gone once this function returns.
    node_receivers t = r;
    t.run_command = [f = r.run_command](int code) {
        f(code);
        if (traced_node_command(code)) trace_applied(describe_node_command(code));
    };
    t.apply_byte_setting = [f = r.apply_byte_setting](int id, int value) {
        f(id, value);
        trace_applied(describe_byte_setting(id, held_byte_setting(id, value)));
    };
    t.set_body_flags = [f = r.set_body_flags](int group, int flags) {
        f(group, flags);
        // A group outside the range is not looked up: with group -1 the line shows the flags as
        // received.
        const bool known = group >= 0 && group < body_flag_group_limit;
        trace_applied(describe_body_flags(group, known ? body_display_flags_value(group) : flags));
    };
    t.apply_int_setting = [f = r.apply_int_setting](int id, std::int32_t value) {
        f(id, value);
        trace_applied(describe_int_setting(id, held_int_setting(id, value)));
    };
    t.apply_float_setting = [f = r.apply_float_setting](int id, float value) {
        f(id, value);
        trace_applied(describe_float_setting(id, held_float_setting(id, value)));
    };
    t.apply_double_setting = [f = r.apply_double_setting](int id, double value) {
        f(id, value);
        trace_applied(describe_double_setting(id, held_double_setting(id, value)));
    };
    t.set_free_target_point = [f = r.set_free_target_point](double x, double y, double z) {
        f(x, y, z);
        trace_applied(describe_target_point(x, y, z));
    };
    t.seek_media = [f = r.seek_media](std::int64_t position) {
        f(position);
        trace_applied(describe_media_position(position));
    };
    t.apply_blob = [f = r.apply_blob](int kind, const std::uint8_t* data, std::size_t length) {
        f(kind, data, length);
        trace_applied(describe_blob(kind, data, length));
    };
    t.set_camera_orientation = [f = r.set_camera_orientation](const quatd& q) {
        f(q);
        trace_applied(describe_camera(q));
    };
    t.set_surface_angles = [f = r.set_surface_angles](float azimuth, float altitude) {
        f(azimuth, altitude);
        trace_applied(describe_surface_angles(surface_azimuth, surface_altitude));
    };
    return t;
}

// The table of what each decoded message does on a display machine. The connection thread calls
// these routines with scene_lock already held, as program_hooks sets it as apply_lock, so a
// routine that locked scene_lock again would deadlock.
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
    // Both calls fall within one hold of scene_lock, so another holder of that lock never sees the
    // new orientation before the anchor update has run.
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
    // Decided once, when the hooks are built: with the trace off the plain receivers are used and
    // messages carry no formatting cost.
    if (trace_enabled()) h.receivers = traced_receivers(std::move(h.receivers));
    h.apply_lock = &scene_lock;
    // Runs before any message of the new connection is applied. When a second controller takes
    // over, its messages are held back until its ready command and applied after this hook, so the
    // clearing here cannot remove entries it has just sent.
    h.on_connected = [] {
        // A new controller sends its media lists again.
        clear_media_lists();
        settings.controller_connected.store(true);
        trace_line("controller connected");
    };
    // Called only when the active connection ends by itself, not for a controller displaced by a
    // newer one and not once the listener has been told to stop. A message that does not complete
    // in time arrives here as a lost connection.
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
        // With the controller gone no further message will ask for a frame, so the redraw has to
        // be raised here.
        node_draw_request.store(true);
    };
    // The first failure is reported on the thread that calls start_network, later ones on the
    // listener thread after each failed retry.
    h.on_listen_error = [](const std::string& error) {
        std::fprintf(stderr, "celvan: cannot listen on port %d (%s); retrying\n", config.port,
                     error.c_str());
        set_splash_text(
            "Cannot listen on port " + std::to_string(config.port) + ": " + error,
            "ポート " + std::to_string(config.port) + " で待ち受けできません: " + error);
    };
    return h;
}

// What a display machine needs to end in this controller's state: every setting it applies,
// the body flags, the view distance, the date, the camera and the surface angles, then ready.
// The caller holds scene_lock.
std::vector<node_payload> controller_state_messages() {
    std::vector<node_payload> m;
    // The last id is included. The menu cursor is left out because it belongs to whatever menu is
    // open, and no open menu is part of this state.
    for (int id = 0; id <= last_byte_setting_id; ++id)
        if (byte_setting_received(id) && id != byte_menu_cursor)
            m.push_back(encode_byte_setting(id, held_byte_setting(id, 0)));
    for (int group = 0; group < body_flag_group_count; ++group)
        m.push_back(encode_body_display_flags(group, body_display_flags_value(group)));
    for (int id : {float_l_ref, float_surface_field_of_view, float_global_fade, float_text_size})
        m.push_back(encode_float_setting(id, held_float_setting(id, 0)));
    m.push_back(encode_double_setting(double_view_distance, view_distance()));
    m.push_back(encode_double_setting(double_pending_date, current_julian_date()));
    m.push_back(encode_camera_record(camera_orientation(current_camera)));
    m.push_back(encode_surface_view_angles(surface_azimuth, surface_altitude));
    // Must stay last: a display machine that still has an active controller holds a new
    // connection's messages until ready arrives, and only then may switch and apply them in order.
    // Anything after ready would miss that batch.
    m.push_back(encode_command(node_command_ready));
    return m;
}

// A dropped display machine is tried again every second, off the drawing and tick threads.
std::thread reconnector;
// Guards reconnector_stop only; the connections themselves are under send_lock.
std::mutex reconnector_lock;
std::condition_variable reconnector_wake;
bool reconnector_stop = false;

void reconnect_loop() {
    std::unique_lock<std::mutex> hold(reconnector_lock);
    while (!reconnector_stop) {
        // An early wake merely brings the next pass forward. A stop raised during a pass is not
        // lost although nobody is waiting then: the flag stays set and the loop condition reads it
        // once the lock is taken back.
        reconnector_wake.wait_for(hold, std::chrono::seconds(1));
        if (reconnector_stop) break;
        // Released for the pass so that stop_network can raise the flag meanwhile. The flag is not
        // looked at within a pass, and each silent machine may cost the 2000 ms connect timeout:
        // with three of them stop_network may wait about 6 seconds for the join.
        hold.unlock();
        // Takes scene_lock first and send_lock inside it. Code that holds send_lock must not then
        // wait for scene_lock, or the two threads can block each other.
        reconnect_dropped_nodes(display_nodes, send_lock, &scene_lock, controller_state_messages);
        hold.lock();
    }
}

}  // namespace

void start_network() {
    if (network_started) return;
    network_started = true;
    network_role_at_start = controller_machine();
    if (network_role_at_start) {
        // The wait has no limit, but the splash and stderr say who is not answering.
        connect_all_nodes(display_nodes, [] { return !quit_requested(); }, 100,
                          [](const std::string& hosts) {
                              // Called only when the list of missing machines changes, not on each
                              // 100 ms retry. With two missing it reports both once, then reports
                              // again when one of them has answered.
                              std::fprintf(stderr, "celvan: waiting for %s\n", hosts.c_str());
                              set_splash_text("Waiting for " + hosts, hosts + " の応答を待っています");
                          });
        // Needs no lock, as the thread does not exist yet; the reset lets the loop run after an
        // earlier stop.
        reconnector_stop = false;
        // Also reached when a quit request ended the wait early. A std::thread destroyed while
        // joinable terminates the program, so a controller has to go through stop_network before
        // it exits.
        reconnector = std::thread(reconnect_loop);
    } else {
        // Cleared before the listener runs: a ready that arrives at once is kept.
        start_signal.store(false);
        // Cleared before the listener starts for the same reason: done later, it could overwrite
        // the true set by on_connected.
        settings.controller_connected.store(false);
        // The result is not needed: if the port cannot be opened now, the listener thread keeps
        // retrying.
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
    // An entry that media_list_entry refuses sends nothing. The kind sent is the one it fills in,
    // not the list number.
    if (!media_list_entry(list, index, title, caption, kind)) return;
    send_media_list_entry(kind, title, caption);
}

// The caller must hold neither scene_lock nor send_lock: the threads joined here may need them to
// finish.
void stop_network() {
    if (!network_started) return;
    network_started = false;
    if (network_role_at_start) {
        {
            // The inner scope frees the lock before the join, since reconnect_loop must take it
            // again to see the flag and leave.
            std::lock_guard<std::mutex> hold(reconnector_lock);
            reconnector_stop = true;
        }
        reconnector_wake.notify_all();
        // Joined before the connections are closed, or a pass still running could reconnect a
        // machine just closed. It is also joined before send_lock is taken, because that pass may
        // be waiting for it.
        if (reconnector.joinable()) reconnector.join();
        std::lock_guard<std::mutex> hold(send_lock);
        // Queued messages, a quit command among them, get up to 2000 ms per machine to go out, one
        // machine after another.
        close_all_nodes(display_nodes);
    } else {
        stop_node_listener(display_listener);
        // The disconnect hook is skipped once the listener has been woken to stop, so the flag is
        // cleared here, after the join, when no connection thread can set it again.
        settings.controller_connected.store(false);
    }
}
