#include "presentation/sequence_timer.h"

#include <algorithm>

#include "app/control_commands.h"
#include "app/replicated_settings.h"
#include "core/display_settings.h"

sequence_timer sequence_clock;

void start_sequence(int mode, int n) {
    n = std::max(n, 0);
    set_sequence_mode(mode);
    settings.sequence_interval.store(n);
    send_sequence_interval();
    sequence_clock.tick_divider = 1;
    sequence_clock.tick_counter = 0;
    settings.sequence_countdown.store(n);
    // Sent too, so that a display machine does not draw one frame with the countdown of the
    // sequence before (the final state) until the first step arrives.
    if (is_controller()) outgoing.int_setting(int_sequence_countdown, n);
}

void tick_sequence() {
    if (is_display_machine()) return;
    if (settings.sequence_countdown.load() <= 0) return;
    if (++sequence_clock.tick_counter < sequence_clock.tick_divider) return;
    sequence_clock.tick_counter = 0;
    step_sequence(settings.sequence_countdown.load() - 1);
}

void step_sequence(int n) {
    n = std::max(n, 0);
    settings.sequence_countdown.store(n);
    if (n == 0 && settings.sequence_mode.load() != sequence_camera_path)
        settings.sequence_mode.store(sequence_none);
    if (is_controller()) outgoing.int_setting(int_sequence_countdown, n);
    if (!is_display_machine()) request_redraw();
}

float sequence_progress() {
    const int interval = settings.sequence_interval.load();
    if (interval <= 0) return 0.0f;
    const float f = 1.0f - static_cast<float>(settings.sequence_countdown.load()) /
                               static_cast<float>(interval);
    return std::clamp(f, 0.0f, 1.0f);
}
