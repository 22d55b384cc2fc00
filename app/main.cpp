/*
 * Installs the media player and, if a game controller opens, its reader and its closing at exit,
 * all before win_main runs the program.
 */
#include <cstdlib>

#include "app/input_bindings.h"
#include "app/startup.h"
#include "platform/game_controller.h"
#include "platform/media_player.h"

int main() {
    install_window_media_player();
    // The controller's reader lives with the window layer; the core only sees its readings.
    if (open_game_controller()) {
        std::atexit(close_game_controller);
        set_game_controller_source(
            [](game_controller_state& state) {
                game_controller_reading reading;
                // A failed read leaves state untouched, and the false makes the poll go by the
                // keys alone.
                if (!read_game_controller(reading)) return false;
                state.x = reading.x;
                state.y = reading.y;
                state.rz = reading.rz;
                state.z = reading.z;
                state.buttons = reading.buttons;
                return true;
            },
            game_controller_attached);
    }
    return win_main();
}
