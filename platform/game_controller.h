#pragma once
// The one game controller: the first joystick found, re-opened when one is plugged in. No
// device is fine: reads then fail and the keyboard alone drives the program.
#include <array>
#include <cstdint>

struct game_controller_reading {
    int x = 0, y = 0, rz = 0, z = 0;  // -1000..1000
    std::array<std::uint8_t, 128> buttons{};
};

// Starts the joystick subsystem; false when it cannot start (no controller then).
bool open_game_controller();
void close_game_controller();
bool game_controller_attached();
// Opens the first joystick when none is open, then reads it; false when there is none.
bool read_game_controller(game_controller_reading& reading);
// Maps a raw SDL axis value (-32768..32767) onto -1000..1000.
int scale_controller_axis(int raw);
