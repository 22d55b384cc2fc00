#pragma once
// The timed sequence: a countdown in 15 ms ticks that paces camera-path playback and the title
// pages. The mode, the interval and the countdown are replicated settings (byte id 41, int ids 1
// and 2); the tick divider and its counter are this machine's own.

// What the sequence is running; only the path mode changes what a step does.
enum sequence_mode_value : int {
    sequence_none = 0,
    sequence_credit_roll = 3,
    sequence_title_fly_in = 4,
    sequence_program_caption = 5,
    sequence_camera_path = 6,
};

struct sequence_timer {
    int mode = sequence_none;
    int interval = 0;   // ticks of the whole sequence
    int countdown = 0;  // ticks left
    int tick_divider = 1;
    int tick_counter = 0;
};

// One tick of the countdown: true when a step is due, with the countdown it steps to.
bool count_sequence_tick(sequence_timer& timer, int& next_countdown);
// 1 - countdown / interval; 0 while the interval is 0.
float sequence_progress(const sequence_timer& timer);

// The program's sequence, kept in the replicated settings.
void start_sequence(int mode, int ticks);
// Every 15 ms on a standalone PC or a controller, also while the window is inactive.
void tick_sequence();
// One step to countdown n; a display machine runs it when it receives int id 2.
void step_sequence(int countdown);
float sequence_progress();
// The camera path's share of a step in the path mode: given the countdown the step reaches, it
// moves the path on (pending advance, sub-frame, the end of the path, where it ends the mode)
// and gives the countdown to keep. Path playback installs it; without it a path sequence just
// ends at 0.
void set_sequence_path_step(int (*step)(int countdown));
