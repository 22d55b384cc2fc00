/*
 * Polls the keyboard and the game controller into one table of axes and buttons. Each poll first
 * keeps the old values as the previous ones, then lets held keys set values, and last lets the
 * controller fill what the keys left at rest. The poll_controls without parameters hands the real
 * sources to the one that works on any table, and leaves the controller out while the window is
 * inactive. The installed controller callbacks are shared under controller_source_lock.
 */
#include "app/input_bindings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "core/configuration.h"
#include "platform/key_state.h"

input_tables input_controls;

namespace {

std::atomic<bool> window_active{false};
std::mutex controller_source_lock;
controller_state_source installed_controller;
std::function<bool()> controller_attached;

// One key per button by position: index 3, button_sqr, gets 'A'. The string has to hold at least
// input_button_count characters.
constexpr const char* default_button_keys = "SXZA1234WQ56URDL";
constexpr int default_negative_keys[4] = {vk_left, vk_up, vk_prior, 'O'};
constexpr int default_positive_keys[4] = {vk_right, vk_down, vk_next, 'P'};

// A number outside 0 to 3 clears known, so the poll leaves that axis at rest instead of shaping
// the 0 as a reading.
int controller_axis_reading(const game_controller_state& state, int axis, bool& known) {
    known = true;
    switch (axis) {
        case 0:
            return state.x;
        case 1:
            return state.y;
        case 2:
            return state.rz;
        case 3:
            return state.z;
        default:
            known = false;
            return 0;
    }
}

}  // namespace

void fill_default_bindings(input_tables& tables, const int axis_numbers[4],
                           const int button_numbers[16], float exponent) {
    for (int i = 0; i < input_axis_count; ++i) {
        // Starting from a fresh input_axis also puts the dead zone, the maximum, the key values
        // and the last reading back to their defaults.
        input_axis axis;
        axis.controller_axis = axis_numbers[i];
        axis.negative_key = default_negative_keys[i];
        axis.positive_key = default_positive_keys[i];
        axis.exponent = exponent;
        tables.axes[i] = axis;
    }
    for (int i = 0; i < input_button_count; ++i) {
        input_button button;
        button.controller_button = button_numbers[i];
        button.key = default_button_keys[i];
        tables.buttons[i] = button;
    }
}

// With dead zone 300, maximum 1000 and exponent 2, v = -650 gives 350 / 700 = 0.5, squared 0.25,
// times 1000 = 250, and so -250.
int shaped_axis_value(int v, int dead_zone, int maximum, float exponent) {
    const int magnitude = std::abs(v);
    // The last test also keeps the divisor below above zero.
    if (magnitude < dead_zone || magnitude > maximum || maximum <= dead_zone) return 0;
    const double base =
        static_cast<double>(magnitude - dead_zone) / static_cast<double>(maximum - dead_zone);
    // 0 to any power is 0 here: a non-positive exponent must not turn rest into infinity.
    double shaped = base <= 0.0 ? 0.0 : std::pow(base, static_cast<double>(exponent)) * maximum;
    // A negative exponent can lift the result over the maximum: 0.5 to the power -1 is 2, and 2000
    // is cut to 1000. The cut comes before the cast, which needs a finite value.
    if (!std::isfinite(shaped) || shaped > maximum) shaped = maximum;
    const int value = static_cast<int>(shaped);
    return v < 0 ? -value : value;
}

void poll_controls(input_tables& tables, const key_state_source& keys,
                   const controller_state_source& read_controller) {
    for (auto& axis : tables.axes) {
        axis.previous_value = axis.value;
        axis.value = 0;
    }
    for (auto& button : tables.buttons) {
        button.previous = button.pressed;
        button.pressed = 0;
    }
    for (auto& axis : tables.axes) {
        // Key code 0 means that no key is bound, so the source is not asked.
        const std::uint16_t negative = axis.negative_key ? keys(axis.negative_key) : 0;
        if (negative & 0x8000) {
            axis.changed = negative & 1;
            axis.value = axis.negative_value;
            // The negative key wins when both keys of an axis are held.
            continue;
        }
        const std::uint16_t positive = axis.positive_key ? keys(axis.positive_key) : 0;
        if (positive & 0x8000) {
            axis.changed = positive & 1;
            axis.value = axis.positive_value;
        }
    }
    for (auto& button : tables.buttons) {
        const std::uint16_t state = button.key ? keys(button.key) : 0;
        if (state & 0x8000) {
            button.changed = state & 1;
            button.pressed = 1;
        }
    }
    if (!read_controller) return;
    game_controller_state state;
    if (!read_controller(state)) return;
    for (auto& axis : tables.axes) {
        if (axis.value != 0) continue;
        bool known = false;
        const int v = controller_axis_reading(state, axis.controller_axis, known);
        if (!known) continue;
        axis.value = shaped_axis_value(v, axis.dead_zone, axis.maximum, axis.exponent);
        // For the controller, changed marks only the step out of rest: 0 to 400 sets it to 1, 400
        // to 600 to 0.
        if (axis.value != 0) axis.changed = axis.previous_value == 0 ? 1 : 0;
    }
    for (auto& button : tables.buttons) {
        if (button.pressed) continue;
        const int index = button.controller_button;
        button.pressed =
            index >= 0 && index < controller_button_count && state.buttons[index] ? 1 : 0;
        // Set on release as well as on press, since either makes pressed differ from previous.
        button.changed = button.pressed != button.previous ? 1 : 0;
    }
}

void set_game_controller_source(controller_state_source source, std::function<bool()> attached) {
    // Both callbacks are replaced under one lock, so game_controller_present cannot pair one
    // source with the attached test of another.
    std::lock_guard<std::mutex> hold(controller_source_lock);
    installed_controller = std::move(source);
    controller_attached = std::move(attached);
}

void poll_controls() {
    controller_state_source source;
    {
        std::lock_guard<std::mutex> hold(controller_source_lock);
        // Copied under the lock but called after it is released, so a slow controller read does
        // not hold up the other users of the lock.
        source = installed_controller;
    }
    // The controller counts only while the window is active, as the keys do.
    poll_controls(input_controls, query_key_state, main_window_active() ? source : nullptr);
}

void set_default_gamepad_map() {
    fill_default_bindings(input_controls, config.joystick_axis, config.joystick_button,
                          config.joystick_power_index);
}

void on_activate(int active) {
    // Only the low 16 bits count: 1 is active, 0x10000 is not.
    window_active.store((active & 0xFFFF) != 0);
}

bool main_window_active() {
    return window_active.load();
}

bool game_controller_present() {
    // The attached test runs with this lock held, so it must not install a source itself. Without
    // such a test an installed source counts as present.
    std::lock_guard<std::mutex> hold(controller_source_lock);
    if (!installed_controller) return false;
    return controller_attached ? controller_attached() : true;
}

// The controller is read only while the window is active; there is nothing to take exclusively.
void acquire_game_controller_exclusive() {}
