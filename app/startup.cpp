/*
 * Runs the program from reading the configuration to the last teardown step. win_main gathers what
 * both modes share, makes the single-instance check unless multiple launches are allowed, then
 * hands over to the standalone or the network body, whose return value becomes the exit code. Both
 * bodies open the window system first and show a splash while the scene loads; the network body
 * also settles with the other machines before it creates its window. Once a body has been entered,
 * shut_down follows it however it ended, so its steps also run after a failed start.
 */
#include "app/startup.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "core/configuration.h"
#include "app/control_commands.h"
#include "core/display_settings.h"
#include "app/main_window.h"
#include "app/message_loop.h"
#include "app/network_link.h"
#include "app/pixel_buffer.h"
#include "app/replicated_settings.h"
#include "app/scene_init.h"
#include "core/screen_geometry.h"
#include "app/splash.h"
#include "app/window_geometry.h"
#include "app/window_ready_gate.h"
#include "deep_sky/galaxy_model.h"
#include "foundation/cpu_features.h"
#include "platform/dialogs.h"
#include "platform/screen_saver.h"
#include "platform/single_instance.h"
#include "platform/system_info.h"
#include "platform/trace.h"
#include "platform/window_system.h"
#include "presentation/media_playback.h"
#include "presentation/menu_tree.h"
#include "presentation/path_playback.h"
#include "presentation/window_menus.h"
#include "solar_system/atmosphere.h"
#include "solar_system/time_hub.h"

std::string machine_name;
std::string program_caption;

namespace {

// Lets processor_count and cpu_feature_bits gather the values themselves when called before
// win_main has done so.
bool system_info_taken = false;
int processor_count_value = 1;
std::uint32_t cpu_feature_word = 0;

// Kept beyond the check because its bool answer cannot tell a handover (exit code 0) from a failed
// check (exit code 1).
instance_check_result instance_result = instance_check_result::first;
bool screen_saver_suspended = false;

constexpr const char* class_name = "Celvan";
constexpr const char* version_text = "1.1.0";

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void read_media_lists() {
    read_media_list(0, "movies.dat");
    read_media_list(1, "images.dat");
    read_media_list(2, "audio.dat");
}

void read_start_orientation() {
    // Reset first, so that without a base.cfg the default quaternion is what gets restored.
    start_orientation = quatd{};
    if (std::unique_ptr<std::FILE, file_closer> file{std::fopen("base.cfg", "r")})
        read_base_orientation(file.get());
    restore_base_orientation(start_orientation);
}

message_source main_source(void (*draw)()) {
    message_source source;
    source.take = [](window_message& message) {
        // The in-scene menu's full-screen switch waits here for the main thread.
        const int full_screen = take_full_screen_request();
        // A negative value means no request; 1 asks for full screen and 0 for leaving it.
        if (full_screen >= 0) toggle_full_screen(full_screen == 1);
        // So does a language change's swap of the window menu.
        take_language_menu_request();
        return take_window_message(message);
    };
    source.dispatch = dispatch_window_message;
    source.draw = draw;
    // Sleeping at least a millisecond per call keeps an idle loop from taking a whole core.
    source.idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    source.recording = path_recording;
    menu_full_screen_state = [] { return window_flags.full_screen; };
    return source;
}

// A body that cannot open its window: as if the window class could not be registered.
int window_system_failure() {
    std::string error;
    if (init_window_system(error)) return 0;
    std::fprintf(stderr, "celvan: %s\n", error.c_str());
    platform_message_box(nullptr, class_name, "This program requires WindowsNT!",
                         mb_ok | mb_icon_error);
    return 1;
}

int window_creation_failure() {
    platform_message_box(nullptr, class_name, "ウィンドウを作成できませんでした",
                         mb_ok | mb_icon_error);
    close_splash();
    return 1;
}

window_create_params main_window_params(bool network) {
    const window_geometry& g = main_window_geometry;
    window_create_params params;
    params.network = network;
    params.title = class_name;
    params.x = g.x;
    params.y = g.y;
    params.width = g.width;
    params.height = g.height;
    params.client_width = network ? g.width : g.inner_width;
    // The menu bar takes its height from the standalone picture: 768 rows with a 20-row bar leave
    // 748, and a picture lower than the bar still gets one row.
    params.client_height = network ? g.height : std::max(g.inner_height - menu_bar_height(), 1);
    return params;
}

}  // namespace

void take_system_info() {
    processor_count_value = online_processor_count();
    cpu_feature_word = cpu_features();
    system_info_taken = true;
}

int processor_count() {
    if (!system_info_taken) take_system_info();
    return processor_count_value;
}

unsigned cpu_feature_bits() {
    if (!system_info_taken) take_system_info();
    // Only the upper half of the word is handed out: 0x00050003 gives 5.
    return cpu_feature_word >> 16;
}

bool single_instance_check() {
    std::string error;
    instance_result = acquire_single_instance("CelvanMutexObject", error);
    switch (instance_result) {
        case instance_check_result::first:
            return true;
        case instance_check_result::other_running:
            trace_line("another instance runs; asked it to raise its window");
            return false;
        case instance_check_result::failed:
            std::fprintf(stderr, "celvan: %s; not starting a second copy unchecked\n",
                         error.c_str());
            return false;
    }
    return false;
}

// The controller loads the data, sends the media lists and then the ready command; a display
// machine sits in the wait loop until start_signal turns true. Both then build the menu tree, and
// the controller alone sends the start date, after its own tree exists.
bool init_network_mode() {
    init_scene();
    set_splash_text("Waiting for Network Connection...", "ネットワーク接続待機中...");
    // Before the listener starts: a ready command that arrives at once must not be lost.
    start_signal.store(false);
    start_network();
    if (controller_machine()) {
        read_media_lists();
        for (int list = 0; list < 3; ++list)
            for (int i = 0; i < media_list_size(list); ++i) send_media_entry(list, i);
        read_start_orientation();
        start_signal.store(true);
        // Held only to the end of this branch, so send_lock is free again before scene_lock is
        // taken below.
        std::lock_guard<std::mutex> hold(send_lock);
        send_ready_command();
    } else {
        trace_line("waiting for the controller");
        while (!start_signal.load()) {
            // The wait has no limit; a termination request ends it.
            if (quit_requested()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    {
        // The receive loop already runs on a display machine.
        std::lock_guard<std::mutex> hold(scene_lock);
        build_menu_tree();
    }
    if (controller_machine()) {
        {
            std::lock_guard<std::mutex> hold(send_lock);
            send_start_julian_date(start_julian_date_value);
        }
        set_pending_time(start_julian_date_value);
    }
    return true;
}

int run_standalone_window() {
    if (const int failure = window_system_failure()) return failure;
    start_splash_thread();
    init_scene();
    read_media_lists();
    read_start_orientation();
    build_menu_tree();
    if (!create_main_window(main_window_params(false), standalone_window_proc))
        return window_creation_failure();
    load_menus();
    if (!window_flags.full_screen) attach_current_menu();
    show_main_window();
    trace_line("window shown " + time_since_start());
    if (config.full_screen_init) enter_full_screen();
    close_splash();
    // What lay under the splash window is drawn again: X sends the uncovered view no event.
    invalidate_main_window();
    if (config.pbuffer) probe_pbuffer();
    return run_standalone_loop(main_source(present_frame));
}

int run_network_window() {
    if (const int failure = window_system_failure()) return failure;
    start_splash_thread();
    // A quit request during the wait is a normal end, hence 0. No window exists yet, so closing
    // the splash is enough here; shut_down stops the network.
    if (!init_network_mode()) {
        close_splash();
        return 0;
    }
    if (!create_main_window(main_window_params(true), network_window_proc))
        return window_creation_failure();
    show_main_window();
    trace_line("window shown " + time_since_start());
    move_cursor_to(0, 0);
    close_splash();
    request_redraw();
    set_screen_saver_suspended(true);
    screen_saver_suspended = true;
    return run_network_loop(main_source(present_node_frame), node_draw_request);
}

void shut_down() {
    // Threads first, so that nothing draws or ticks while the scene is taken apart.
    stop_frame_timer();
    // Wakes a receive loop that still waits for the window, with the answer false, before the
    // network is stopped; otherwise it would notice only at its next poll.
    close_window_ready_gate();
    stop_network();
    free_galaxy_buffers();
    free_atmosphere_table();
    destroy_menus();
    release_media_player();
    // Only the network body sets this flag, so a standalone run leaves the screen saver alone.
    if (screen_saver_suspended) set_screen_saver_suspended(false);
    screen_saver_suspended = false;
    close_splash();
    // The GL context and the Qt objects go before the static destructors run.
    shutdown_window_system();
    // Last, so that a copy started during the teardown still finds this one running.
    release_single_instance();
}

int win_main() {
    take_system_info();
    machine_name = computer_name();
    init_data_directories();
    read_configuration(machine_name);
    settings.realtime_mode = config.real_time_mode;
    if (!config.multiple_launch && !single_instance_check())
        return instance_result == instance_check_result::failed ? 1 : 0;
    // Set before either body runs, because both start the splash thread, which shows it.
    program_caption = std::string(class_name) + "  Ver." + version_text;
    const int result = config.network_mode ? run_network_window() : run_standalone_window();
    shut_down();
    trace_line("ended with " + std::to_string(result));
    return result;
}
