#pragma once
// The main window: its geometry, the creation handler, both window procedures, full screen,
// the viewport and the code that presents one frame.
#include <mutex>

#include "core/scene_lock.h"
#include "platform/window_system.h"

struct viewport_record {
    int client_width = 0, client_height = 0;
    int center_x = 0, center_y = 0;  // the trackball's centre
    int viewport_width = 0, viewport_height = 0;
};
extern viewport_record viewport;

struct window_state_flags {
    bool full_screen = false;
    bool maximized_before_full_screen = false;
    bool maximized = false;
    window_rect saved_rect;  // empty until full screen is first entered
    bool sizing = false;
};
extern window_state_flags window_flags;

// Program roles, from [Network] NetworkMode and Controler.
bool standalone_pc();
bool controller_machine();
bool display_machine();

// Fills main_window_geometry from the [Window] keys and the screen size.
void compute_window_geometry();

// The 15 ms control tick: started by on_window_create on a standalone PC or a controller.
void start_frame_timer();
// Stops and joins the tick thread; safe to call when it never ran.
void stop_frame_timer();
bool frame_timer_running();

void on_window_create();
int standalone_window_proc(const window_message& message);
int network_window_proc(const window_message& message);

// False when there is no context (frames then issue no GL calls).
bool make_gl_current(bool current);
void present_frame();
void present_node_frame();
// Set while present_node_frame draws; a movie start on another thread waits for it to clear.
bool frame_in_progress();

void enter_full_screen();
void toggle_full_screen(bool on);
void restore_window_placement();

void on_window_resize();
void on_node_window_resize();
void set_viewport(int height, int width);
void set_node_viewport(int height);

// Black bars around the video area (client pixels, top-left origin) of the movie player.
void paint_video_borders(int left, int top, int width, int height);
