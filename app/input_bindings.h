#pragma once
// Game controller and keyboard bindings: four analog axes and sixteen buttons, each fed by keys,
// by the game controller, or both. The tick polls them once per tick.
#include <array>
#include <cstdint>
#include <functional>

struct input_axis {
    int value = 0;  // -1000..1000
    int previous_value = 0;
    std::uint8_t changed = 0;
    int controller_axis = 0;  // 0 X, 1 Y, 2 Rz, 3 Z
    int dead_zone = 300;
    int maximum = 1000;
    int negative_key = 0;
    int positive_key = 0;
    int negative_value = -1000;
    int positive_value = 1000;
    float exponent = 1.0f;
};

struct input_button {
    std::uint8_t pressed = 0;
    std::uint8_t previous = 0;
    std::uint8_t changed = 0;
    int controller_button = 0;
    int key = 0;
};

enum button_index : int {
    button_tri = 0,
    button_cir = 1,
    button_crs = 2,
    button_sqr = 3,
    button_l2 = 4,
    button_r2 = 5,
    button_l1 = 6,
    button_r1 = 7,
    button_start = 8,
    button_select = 9,
};

constexpr int input_axis_count = 4;
constexpr int input_button_count = 16;
constexpr int controller_button_count = 128;

struct input_tables {
    std::array<input_axis, input_axis_count> axes;
    std::array<input_button, input_button_count> buttons;
};
extern input_tables input_controls;

// One reading of the controller: axes in -1000..1000, buttons nonzero while held.
struct game_controller_state {
    int x = 0, y = 0, rz = 0, z = 0;
    std::array<std::uint8_t, controller_button_count> buttons{};
};

// Bit 0x8000 held now, bit 0x0001 pressed since the previous query.
using key_state_source = std::function<std::uint16_t(int key)>;
// False when no controller state could be read this tick.
using controller_state_source = std::function<bool(game_controller_state& state)>;

// The default bindings from the axis and button numbers and the exponent given.
void fill_default_bindings(input_tables& tables, const int axis_numbers[4],
                           const int button_numbers[16], float exponent);
// Value of a controller reading v on an axis: 0 inside the dead zone or beyond the maximum,
// else ((|v| - dead zone) / (maximum - dead zone)) ^ exponent x maximum with the sign of v.
int shaped_axis_value(int v, int dead_zone, int maximum, float exponent);
// One poll: keys first (a key beats the controller), then the controller when read_controller
// is set and reads a state.
void poll_controls(input_tables& tables, const key_state_source& keys,
                   const controller_state_source& read_controller);
// The tick's poll: the key table and the game controller.
void poll_controls();

// From the ini values in config.
void set_default_gamepad_map();
// Window activation: the controller is read only while the window is active.
void on_activate(int active);
bool main_window_active();
bool game_controller_present();
void acquire_game_controller_exclusive();
// The program installs the game controller's reader at start; none means keyboard only.
void set_game_controller_source(controller_state_source source,
                                std::function<bool()> attached = nullptr);
