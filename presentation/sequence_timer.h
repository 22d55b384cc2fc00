#pragma once
// The timed sequence: a countdown in 15 ms ticks that paces camera-path playback and the title
// pages. Its mode, interval and countdown are replicated settings (display_settings); a display
// machine follows the controller's countdown and never counts itself.
#include <cstdint>

// What each running sequence is; only camera_path changes what a step does.
enum sequence_mode_value : int {
    sequence_none = 0,
    sequence_credit_roll = 3,
    sequence_title_fly_in = 4,
    sequence_program_caption = 5,
    sequence_camera_path = 6,
};

struct sequence_timer {
    std::int32_t tick_divider = 1;
    std::int32_t tick_counter = 0;
};
extern sequence_timer sequence_clock;

// Mode, interval = n and countdown = n, all three sent; a negative n counts as 0.
void start_sequence(int mode, int n);
// Every 15 ms tick on a standalone PC or a controller: one step each tick_divider ticks while
// the countdown is positive. Nothing on a display machine.
void tick_sequence();
// countdown = n; at 0 any mode but the camera path's ends; a controller sends the countdown,
// and a standalone PC or controller asks for a redraw.
void step_sequence(int n);
// 1 - countdown / interval, in [0, 1]; 0 while the interval is 0.
float sequence_progress();
