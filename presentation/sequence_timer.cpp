#include "presentation/sequence_timer.h"

#include <algorithm>
#include <atomic>

#include "app/control_commands.h"
#include "app/replicated_settings.h"
#include "core/display_settings.h"

namespace {

std::atomic<int> tick_divider{1};
std::atomic<int> tick_counter{0};
std::atomic<int (*)(int)> path_step{nullptr};

}  // namespace

bool count_sequence_tick(sequence_timer& timer, int& next_countdown) {
    if (timer.countdown <= 0) return false;
    if (++timer.tick_counter < timer.tick_divider) return false;
    timer.tick_counter = 0;
    next_countdown = timer.countdown - 1;
    return true;
}

float sequence_progress(const sequence_timer& timer) {
    if (timer.interval == 0) return 0.0f;
    return 1.0f - static_cast<float>(timer.countdown) / static_cast<float>(timer.interval);
}

void start_sequence(int mode, int ticks) {
    ticks = std::max(ticks, 0);
    set_sequence_mode(mode);
    settings.sequence_interval.store(ticks);
    send_sequence_interval();
    tick_divider.store(1);
    tick_counter.store(0);
    settings.sequence_countdown.store(ticks);
    // Sent too, so that a display machine does not draw one frame with the countdown of the
    // sequence before (its final state) until the first step arrives.
    if (is_controller()) outgoing.int_setting(int_sequence_countdown, ticks);
}

void tick_sequence() {
    // A display machine follows the controller's countdown and never counts itself.
    if (is_display_machine()) return;
    sequence_timer timer;
    timer.countdown = settings.sequence_countdown.load();
    timer.tick_divider = tick_divider.load();
    timer.tick_counter = tick_counter.load();
    int next = 0;
    const bool due = count_sequence_tick(timer, next);
    tick_counter.store(timer.tick_counter);
    if (due) step_sequence(next);
}

void step_sequence(int countdown) {
    const int mode = settings.sequence_mode.load();
    if (is_display_machine()) {
        // A display machine holds no key frames: the end of a path only ends its mode.
        settings.sequence_countdown.store(countdown);
        if (countdown == 0) set_sequence_mode(sequence_none);
        return;
    }
    int (*path)(int) = path_step.load();
    if (mode == sequence_camera_path && path) {
        // The path moves on to its next key frame and ends the mode itself.
        countdown = path(countdown);
    } else if (countdown == 0) {
        set_sequence_mode(sequence_none);
    }
    settings.sequence_countdown.store(countdown);
    if (is_controller()) outgoing.int_setting(int_sequence_countdown, countdown);
    request_redraw();
}

float sequence_progress() {
    sequence_timer timer;
    timer.interval = settings.sequence_interval.load();
    timer.countdown = settings.sequence_countdown.load();
    return sequence_progress(timer);
}

void set_sequence_path_step(int (*step)(int countdown)) {
    path_step.store(step);
}
