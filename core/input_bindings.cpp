#include "core/input_bindings.h"

// Not built yet: each call does nothing.
void set_default_gamepad_map() {}
void on_activate(int active) {
    (void)active;
}
bool game_controller_present() {
    return false;
}
void acquire_game_controller_exclusive() {}
