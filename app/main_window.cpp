/*
 * Carries the main window's messages to the rest of the program and draws its frames. A message
 * first goes through shared_window_message; what that leaves open is answered by
 * standalone_window_proc, which draws on the paint message, or by network_window_proc, which turns
 * paint into a draw request. Except on a display machine, a periodic timer runs the control tick.
 * The tick and render_frame are both called under scene_lock, so a tick cannot change the scene
 * halfway through a frame. Drawing needs make_gl_current(true) first, and each user releases the
 * context when done.
 */
#include "app/main_window.h"

#include <GL/gl.h>

#include <atomic>
#include <optional>

#include "core/configuration.h"
#include "app/control_commands.h"
#include "app/control_tick.h"
#include "app/frame_composition.h"
#include "app/frame_rate.h"
#include "app/gl_scene.h"
#include "app/input_bindings.h"
#include "app/key_commands.h"
#include "app/mouse_input.h"
#include "app/network_link.h"
#include "app/screen_buttons.h"
#include "core/view_camera.h"
#include "app/window_geometry.h"
#include "app/window_ready_gate.h"
#include "platform/dialogs.h"
#include "platform/periodic_timer.h"
#include "platform/trace.h"
#include "presentation/image_saving.h"
#include "presentation/media_playback.h"
#include "presentation/path_playback.h"
#include "presentation/window_menus.h"

viewport_record viewport;
window_state_flags window_flags;

namespace {

periodic_timer frame_timer;
// Raised by present_node_frame from before its drawing until its time is recorded; atomic, so that
// frame_in_progress may be asked from another thread.
std::atomic<bool> node_frame_in_progress{false};
bool first_frame_traced = false;

// Mesa's software driver sizes a window's buffers when the window is first bound and again
// after each swap: the first frame may still have the size the window had before it was laid
// out, so the first frame is followed by one more.
bool first_frame_done() {
    // The false comes exactly once, after the first drawn frame. It makes present_frame invalidate
    // the window, and present_node_frame raise node_draw_request, to get the second frame.
    if (first_frame_traced) return true;
    first_frame_traced = true;
    trace_line("first frame drawn " + time_since_start());
    return false;
}

// The timer's callback. It waits while a frame is rendered, and a frame waits for it in turn.
void run_control_tick() {
    std::lock_guard<std::mutex> hold(scene_lock);
    control_tick();
}

// What both procedures do with the mouse; redraws go through the paint message.
bool handle_mouse(const window_message& message) {
    switch (message.kind) {
        case window_message_kind::mouse_move:
            on_mouse_move(message.x, message.y);
            return true;
        case window_message_kind::left_down:
            on_left_button(true, message.x, message.y);
            return true;
        case window_message_kind::left_up:
            on_left_button(false, message.x, message.y);
            return true;
        case window_message_kind::left_double_click:
            fly_to_picked_point(message.x, message.y);
            return true;
        case window_message_kind::right_down:
            on_right_button(true, message.x, message.y);
            return true;
        case window_message_kind::right_up:
            on_right_button(false, message.x, message.y);
            return true;
        case window_message_kind::mouse_wheel:
            wheel_zoom(message.wheel);
            return true;
        default:
            // False hands the message on to the switch in shared_window_message.
            return false;
    }
}

void take_off_or_land() {
    // Taken before view_mode is read, so that a tick cannot change the mode between the test and
    // the call.
    std::lock_guard<std::mutex> hold(scene_lock);
    if (view_mode == surface_view)
        take_off();
    else
        land();
}

// The timer is stopped before the lists and textures go. Those can be deleted only with their
// context current; the quit message is posted even when that fails.
void on_window_destroy() {
    stop_frame_timer();
    if (make_gl_current(true)) {
        release_gl_scene();
        make_gl_current(false);
    }
    post_quit_message();
}

}  // namespace

// Exactly one of the three roles holds. Without network_mode the machine is standalone whatever
// config.controller says; with it, config.controller decides between controller and display.
bool standalone_pc() {
    return !config.network_mode;
}
bool controller_machine() {
    return config.network_mode && config.controller;
}
bool display_machine() {
    return config.network_mode && !config.controller;
}

void compute_window_geometry() {
    window_geometry_request request;
    request.win_x = config.win_x;
    request.win_y = config.win_y;
    request.win_w = config.win_w;
    request.win_h = config.win_h;
    request.mgn_w = config.mgn_w;
    request.mgn_h = config.mgn_h;
    const screen_size screen = primary_screen_size();
    request.screen_width = screen.width;
    request.screen_height = screen.height;
    // The window manager draws the frame outside the window's geometry; only the menu bar
    // takes room from the client area.
    if (standalone_pc()) request.extra_height = menu_bar_height();
    main_window_geometry = compute_window_geometry_from(request);
}

void start_frame_timer() {
    start_periodic_timer(frame_timer, 15, run_control_tick);
}

void stop_frame_timer() {
    stop_periodic_timer(frame_timer);
}

bool frame_timer_running() {
    return frame_timer.running.load();
}

// The context is held only for the set-up and then released, since each frame makes it current for
// itself. If it cannot be made current, a message box says so and the rest of the creation still
// runs.
void on_window_create() {
    if (make_gl_current(true)) {
        bool compatibility = false;
        const std::string description = main_gl_description(compatibility);
        trace_line("gl context " + description + (compatibility ? " compatibility" : " core"));
        init_gl_scene();
        make_gl_current(false);
    } else {
        platform_message_box(nullptr, "OpenGL", "Failed to initialize OpenGL",
                             mb_ok | mb_icon_error);
    }
    if (game_controller_present()) acquire_game_controller_exclusive();
    // A display machine runs no control tick of its own. The ready gate opens last, after the
    // set-up above.
    if (!display_machine()) start_frame_timer();
    open_window_ready_gate();
}

bool make_gl_current(bool current) {
    // Without a context this gives false, and the callers here then skip their OpenGL work.
    if (!main_gl_context_exists()) return false;
    return make_main_gl_current(current);
}

// While the player holds the media it is repainted in place of the scene, and neither a frame nor
// a frame rate is recorded.
void present_frame() {
    if (player_holds_media()) {
        repaint_player();
        return;
    }
    begin_frame_time(frame_rate, frame_clock_ms());
    if (!make_gl_current(true)) return;
    {
        // Released before the buttons, the saves and the swap, so that those do not hold up the
        // control tick.
        std::lock_guard<std::mutex> hold(scene_lock);
        render_frame();
    }
    draw_screen_buttons();
    if (window_flags.sizing) draw_window_size_label();
    // Has to stay before the swap: init_gl_scene selects the back buffer for reading, and its
    // contents are undefined once swapped.
    save_pending_images();
    swap_main_gl_buffers();
    make_gl_current(false);
    // Taken after the swap, so time spent waiting in the swap counts as part of the frame.
    record_frame_time(frame_rate, frame_clock_ms());
    if (!first_frame_done()) invalidate_main_window();
    after_frame_saves();
    report_capture_failure();
}

// The network counterpart of present_frame, without screen buttons or size label. Its second frame
// is asked for through node_draw_request, because paint on a network window does not draw by
// itself.
void present_node_frame() {
    if (player_holds_media()) {
        repaint_player();
        return;
    }
    node_frame_in_progress.store(true);
    begin_frame_time(frame_rate, frame_clock_ms());
    if (make_gl_current(true)) {
        {
            std::lock_guard<std::mutex> hold(scene_lock);
            render_frame();
        }
        save_pending_images();
        swap_main_gl_buffers();
        make_gl_current(false);
        if (!first_frame_done()) node_draw_request.store(true);
    }
    record_frame_time(frame_rate, frame_clock_ms());
    node_frame_in_progress.store(false);
    after_frame_saves();
}

bool frame_in_progress() {
    return node_frame_in_progress.load();
}

void enter_full_screen() {
    set_menu_bar_visible(false);
    // Remembered before the window is made normal, because a size message with state 0 clears
    // maximized through restore_window_placement.
    window_flags.maximized_before_full_screen = window_flags.maximized;
    if (window_flags.maximized) show_main_window_normal(nullptr);
    window_flags.full_screen = true;
    // Read after the window has left the maximized state, so that the rectangle to return to is
    // the normal one.
    window_flags.saved_rect = get_window_rect();
    show_main_window_full_screen();
}

void toggle_full_screen(bool on) {
    trace_line(on ? "full screen on" : "full screen off");
    if (on) {
        enter_full_screen();
        return;
    }
    restore_window_placement();
    // restore_window_placement has just cleared maximized, so the flag remembered on entry
    // decides. The normal rectangle is put back first and maximizing follows.
    if (window_flags.maximized_before_full_screen) show_main_window_maximized();
    set_menu_bar_visible(true);
    attach_current_menu();
}

void restore_window_placement() {
    if (window_flags.full_screen) {
        window_rect rect = window_flags.saved_rect;
        // An empty saved rectangle would give an unusable window; its position is kept and its
        // size becomes 640 x 480.
        if (rect.width <= 0 || rect.height <= 0) {
            rect.width = 640;
            rect.height = 480;
        }
        show_main_window_normal(&rect);
        window_flags.full_screen = false;
    }
    window_flags.maximized = false;
}

void set_viewport(int height, int width) {
    // Height comes first in the parameters. A zero size keeps the last record and viewport, so
    // later users never find a zero width or height from here; 801 x 600 puts the centre at 400,
    // 300.
    if (height == 0 || width == 0) return;
    viewport.client_width = width;
    viewport.client_height = height;
    viewport.center_x = width / 2;
    viewport.center_y = height / 2;
    viewport.viewport_width = width;
    viewport.viewport_height = height;
    glViewport(0, 0, width, height);
}

void set_node_viewport(int height) {
    // The height serves only as a test for zero; all the sizes come from main_window_geometry. The
    // client size and centre describe the whole window, the viewport size only the rectangle
    // inside the margins.
    if (height == 0) return;
    const window_geometry& g = main_window_geometry;
    viewport.client_width = g.width;
    viewport.client_height = g.height;
    viewport.center_x = g.width / 2;
    viewport.center_y = g.height / 2;
    viewport.viewport_width = g.inner_width;
    viewport.viewport_height = g.inner_height;
    // glViewport counts from the lower left corner, hence the bottom margin and not the top one.
    glViewport(g.margin_left, g.margin_bottom, g.inner_width, g.inner_height);
}

void on_window_resize() {
    int width = 0, height = 0;
    get_client_size(width, height);
    // The buttons and the trackball need no context, so they follow the new size even if the
    // viewport cannot be set.
    layout_screen_buttons(width, height);
    set_trackball_viewport(width, height);
    if (!make_gl_current(true)) return;
    set_viewport(height, width);
    make_gl_current(false);
}

void on_node_window_resize() {
    int width = 0, height = 0;
    get_client_size(width, height);
    layout_screen_buttons(width, height);
    if (!make_gl_current(true)) return;
    if (width != 0) set_node_viewport(height);
    make_gl_current(false);
}

// Blackens what a picture at left, top leaves free in the client area; the context must be current
// and the viewport record filled. The side strips take the full height, the top and bottom ones
// only the picture's width. A side that the picture reaches gets no strip.
void paint_video_borders(int left, int top, int width, int height) {
    const int client_w = viewport.client_width, client_h = viewport.client_height;
    // Each strip in client pixels (top-left origin), one pixel larger right and down.
    auto fill = [client_h](int x0, int y0, int x1, int y1) {
        if (x1 <= x0 || y1 <= y0) return;
        // glScissor counts y from the bottom: with client_h 600 and top 50, the top strip runs
        // from 0 to 51 and gives y = 600 - 51 = 549 and height 51.
        glScissor(x0, client_h - y1, x1 - x0, y1 - y0);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    GLfloat clear[4] = {0, 0, 0, 0};
    // The clear colour belongs to the whole context, so it is read here and put back at the end;
    // otherwise the next frame would clear with this one.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0, 0, 0, 1);
    glEnable(GL_SCISSOR_TEST);
    if (left > 0) fill(0, 0, left + 1, client_h + 1);
    if (left + width < client_w) fill(left + width, 0, client_w + 1, client_h + 1);
    if (top > 0) fill(left, 0, left + width + 1, top + 1);
    if (top + height < client_h) fill(left, top + height, left + width + 1, client_h + 1);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
}

namespace {

// The messages both window procedures answer alike; redraw is each one's way of asking for a
// frame. Nothing for a message the procedure answers itself.
std::optional<int> shared_window_message(const window_message& message, void (*redraw)()) {
    if (handle_mouse(message)) return 0;
    switch (message.kind) {
        case window_message_kind::create:
            on_window_create();
            return 0;
        case window_message_kind::destroy:
            on_window_destroy();
            return 0;
        case window_message_kind::activate:
            on_activate(message.active);
            return 0;
        case window_message_kind::key_down:
            // True means that the key was not used, and only then does the default procedure see
            // it.
            if (keyboard_command(message.key)) return default_window_procedure(message);
            return 0;
        case window_message_kind::command:
            if (dispatch_menu_command(message.id)) {
                redraw();
                return 0;
            }
            return default_window_procedure(message);
        case window_message_kind::init_menu_popup:
            // The check marks are brought up to date before the default procedure handles the
            // popup.
            update_menu_checks();
            return default_window_procedure(message);
        case window_message_kind::middle_up:
            take_off_or_land();
            redraw();
            return 0;
        case window_message_kind::user_player:
            drain_player_events();
            return 0;
        default:
            // Not 0, which would count as an answer and keep messages such as size and paint from
            // reaching the procedure's own switch.
            return std::nullopt;
    }
}

}  // namespace

int standalone_window_proc(const window_message& message) {
    if (const auto shared = shared_window_message(message, invalidate_main_window)) return *shared;
    switch (message.kind) {
        case window_message_kind::size:
            // State 0 goes back to the normal placement and state 2 records maximizing. Any other
            // state changes no flag, but the new size is still taken over below.
            if (message.state == 0)
                restore_window_placement();
            else if (message.state == 2)
                window_flags.maximized = true;
            on_window_resize();
            return 0;
        case window_message_kind::paint:
            present_frame();
            return 0;
        case window_message_kind::sys_key_down:
            // Enter as a system key flips between full screen and window; other system keys go to
            // the default procedure.
            if (message.key == '\r') {
                toggle_full_screen(!window_flags.full_screen);
                return 0;
            }
            return default_window_procedure(message);
        case window_message_kind::sizing:
            window_flags.sizing = true;
            return 0;
        case window_message_kind::exit_size_move:
            // Only a sizing message raises the flag, so a plain move ends here without a redraw.
            // After a resize one more frame is needed to remove the size label, which
            // present_frame draws while the flag is set.
            if (window_flags.sizing) {
                window_flags.sizing = false;
                invalidate_main_window();
            }
            return 0;
        default:
            return default_window_procedure(message);
    }
}

int network_window_proc(const window_message& message) {
    if (const auto shared = shared_window_message(message, request_redraw)) return *shared;
    switch (message.kind) {
        case window_message_kind::size:
            on_node_window_resize();
            return 0;
        case window_message_kind::paint:
            // A network window draws only on the draw request.
            request_redraw();
            return 0;
        case window_message_kind::set_cursor:
            // The cursor is hidden only over the picture; over the margins the default procedure
            // decides.
            if (inside_inner_rectangle(main_window_geometry, message.x, message.y)) {
                set_main_cursor_hidden(true);
                return 0;
            }
            return default_window_procedure(message);
        default:
            return default_window_procedure(message);
    }
}
