#include "presentation/sequence_timer.h"

#include "app/control_commands.h"
#include "app/replicated_settings.h"
#include "core/display_settings.h"
#include "presentation/path_playback.h"

sequence_timer sequence;

void start_sequence(int mode, int n) {
    set_sequence_mode(mode);
    settings.sequence_interval.store(n);
    send_sequence_interval();
    sequence.tick_divider = 1;
    sequence.tick_counter = 0;
    settings.sequence_countdown.store(n);
}

void tick_sequence() {
    if (settings.sequence_countdown.load() <= 0) return;
    if (++sequence.tick_counter >= sequence.tick_divider) {
        sequence.tick_counter = 0;
        step_sequence(settings.sequence_countdown.load() - 1);
    }
}

void step_sequence(int n) {
    const int mode = settings.sequence_mode.load();
    if (is_display_machine()) {
        // No key frames here: the end of a path only ends the mode.
        settings.sequence_countdown.store(n);
        if (n == 0) settings.sequence_mode.store(0);
        return;
    }
    int countdown = n;
    if (mode == 6) {
        countdown = path_playback_step(n);
        if (!path_playback_state().playing) set_sequence_mode(0);
    } else if (n == 0) {
        set_sequence_mode(0);
    }
    settings.sequence_countdown.store(countdown);
    if (is_controller()) outgoing.int_setting(int_sequence_countdown, countdown);
    request_redraw();
}

double sequence_progress() {
    const int interval = settings.sequence_interval.load();
    if (interval == 0) return 0;
    return 1.0 - double(settings.sequence_countdown.load()) / interval;
}
