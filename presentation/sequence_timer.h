#pragma once
// The timed sequence: a countdown in 15 ms ticks that paces camera-path playback (mode 6) and
// the title pages. Mode, interval and countdown are the replicated values of display_settings.

struct sequence_timer {
    int tick_divider = 1;
    int tick_counter = 0;
};
extern sequence_timer sequence;

// Mode 3 credit roll, 4 title fly-in, 5 program caption, 6 camera-path playback, 0 none.
void start_sequence(int mode, int n);
// Every tick on a standalone PC or a controller.
void tick_sequence();
// One step to countdown n; a display machine runs it for the controller's countdown.
void step_sequence(int n);
// 1 - countdown / interval; 0 when the interval is 0.
double sequence_progress();
