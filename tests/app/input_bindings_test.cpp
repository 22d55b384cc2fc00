/*
 * Checks how a stick position is shaped and how a poll merges keys and a controller into axis and
 * button values with change marks. Poll tests fill a table with default bindings, feed it from the
 * fakes and read it afterwards. The table carries state from one poll to the next, so the order of
 * polls is part of what is tested.
 */
#include "app/input_bindings.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "platform/key_state.h"

namespace {

// Identity numbers: entry i reads controller input i, so a test can index the pad and the table
// with the same button name.
const int axis_numbers[4] = {0, 1, 2, 3};
const int button_numbers[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Keys held by the test; a key's press bit is reported once, as the real key table does.
struct fake_keys {
    // A missing key is up; 0x8000 means held and the low bit means pressed since the last query.
    std::map<int, std::uint16_t> state;
    void press(int key) { state[key] = 0x8001; }
    void release(int key) { state.erase(key); }
    key_state_source source() {
        return [this](int key) -> std::uint16_t {
            auto it = state.find(key);
            if (it == state.end()) return 0;
            const std::uint16_t s = it->second;
            // The first query after a press gives 0x8001 and later ones 0x8000, so a poll that
            // asked twice for one key would lose the press.
            it->second &= 0x8000;
            return s;
        };
    }
};

struct fake_controller {
    game_controller_state state;
    bool readable = true;
    controller_state_source source() {
        return [this](game_controller_state& out) {
            if (!readable) return false;
            out = state;
            return true;
        };
    }
};

input_tables defaults(float exponent = 1.0f) {
    input_tables t;
    fill_default_bindings(t, axis_numbers, button_numbers, exponent);
    return t;
}

}  // namespace

TEST(shaped_axis_value, dead_zone_maximum_and_exponent) {
    struct row {
        int v;
        float exponent;
        int expected;
    };
    // With dead zone 300 and maximum 1000, 650 gives (650 - 300) / 700 = 0.5, so 500, and exponent
    // 2 gives 0.25, so 250. A value past the maximum gives 0 and is not clamped, while exponent -1
    // gives 2, which is held to 1000.
    const row rows[] = {
        {650, 1.0f, 500},
        {-650, 1.0f, -500},
        {299, 1.0f, 0},
        {300, 1.0f, 0},
        {1000, 1.0f, 1000},
        {1001, 1.0f, 0},
        {650, 2.0f, 250},
        {-1000, 2.0f, -1000},
        // At the dead zone the base is 0: a non-positive exponent still gives 0, not infinity.
        {300, 0.0f, 0},
        {300, -1.0f, 0},
        {650, -1.0f, 1000},
        {650, 0.0f, 1000},
        {650, std::numeric_limits<float>::quiet_NaN(), 1000},
    };
    for (const row& r : rows)
        EXPECT_EQ(shaped_axis_value(r.v, 300, 1000, r.exponent), r.expected)
            << "v " << r.v << " exponent " << r.exponent;
    EXPECT_EQ(shaped_axis_value(500, 1000, 1000, 1.0f), 0);  // no range at all
}

TEST(poll_controls, default_bindings_follow_the_key_string) {
    const input_tables t = defaults();
    EXPECT_EQ(t.buttons[button_tri].key, 'S');
    EXPECT_EQ(t.buttons[button_select].key, 'Q');
    EXPECT_EQ(t.buttons[15].key, 'L');
    EXPECT_EQ(t.axes[0].negative_key, vk_left);
    EXPECT_EQ(t.axes[2].positive_key, vk_next);
    EXPECT_EQ(t.axes[3].negative_key, 'O');
}

TEST(poll_controls, keys_beat_the_controller_and_the_negative_key_wins) {
    input_tables t = defaults();
    fake_keys keys;
    fake_controller pad;
    // The pad shapes to 500 and a key gives 1000, so each value shows which source won.
    pad.state.x = 650;
    pad.state.y = -650;
    keys.press(vk_left);
    keys.press(vk_right);
    poll_controls(t, keys.source(), pad.source());
    EXPECT_EQ(t.axes[0].value, -1000);
    EXPECT_EQ(t.axes[0].changed, 1);
    EXPECT_EQ(t.axes[1].value, -500);  // no key on this axis: the controller counts
    EXPECT_EQ(t.axes[1].changed, 1);
    poll_controls(t, keys.source(), pad.source());
    EXPECT_EQ(t.axes[0].value, -1000);
    EXPECT_EQ(t.axes[0].changed, 0);  // held, not pressed again
    EXPECT_EQ(t.axes[1].changed, 0);  // the axis did not leave rest this time
    // The right key is still held, so it takes the axis before the controller does.
    keys.release(vk_left);
    poll_controls(t, keys.source(), pad.source());
    EXPECT_EQ(t.axes[0].value, 1000);
    keys.release(vk_right);
    poll_controls(t, keys.source(), pad.source());
    EXPECT_EQ(t.axes[0].value, 500);
    EXPECT_EQ(t.axes[0].previous_value, 1000);
}

TEST(poll_controls, held_key_is_pressed_every_tick_and_changed_once) {
    input_tables t = defaults();
    fake_keys keys;
    keys.press('S');
    const int expected_changed[] = {1, 0, 0};
    for (int expected : expected_changed) {
        // A null controller source is allowed; the keys are then the only input.
        poll_controls(t, keys.source(), nullptr);
        EXPECT_EQ(t.buttons[button_tri].pressed, 1);
        EXPECT_EQ(t.buttons[button_tri].changed, expected);
    }
}

TEST(poll_controls, controller_button_changes_on_press_and_release) {
    input_tables t = defaults();
    fake_keys keys;
    fake_controller pad;
    pad.state.buttons[button_cir] = 0x80;
    struct step {
        bool held;
        int pressed, changed;
    };
    // The pad reports only whether the button is down, so a change has to be found against the
    // previous poll, and a release counts as one.
    const step steps[] = {{true, 1, 1}, {true, 1, 0}, {false, 0, 1}, {false, 0, 0}};
    for (const step& s : steps) {
        pad.state.buttons[button_cir] = s.held ? 0x80 : 0;
        poll_controls(t, keys.source(), pad.source());
        EXPECT_EQ(t.buttons[button_cir].pressed, s.pressed);
        EXPECT_EQ(t.buttons[button_cir].changed, s.changed);
    }
}

TEST(poll_controls, failed_read_leaves_only_keys_and_bad_indexes_are_never_read) {
    input_tables t = defaults();
    fake_keys keys;
    fake_controller pad;
    pad.state.x = 1000;
    // All buttons read as held, so a 0 below proves that the pad state was not used.
    pad.state.buttons.fill(1);
    pad.readable = false;
    keys.press('X');
    poll_controls(t, keys.source(), pad.source());
    EXPECT_EQ(t.axes[0].value, 0);
    EXPECT_EQ(t.buttons[button_cir].pressed, 1);
    EXPECT_EQ(t.buttons[button_tri].pressed, 0);

    // Numbers from the ini file outside 0..127 read nothing; axis numbers past 3 leave the axis.
    const int wild_buttons[16] = {-1, 128, 1000000, 127, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const int wild_axes[4] = {7, -2, 2, 3};
    fill_default_bindings(t, wild_axes, wild_buttons, 1.0f);
    pad.readable = true;
    // The temporary lives until the end of the full expression, so the pointer its source captured
    // stays valid during the poll.
    poll_controls(t, fake_keys{}.source(), pad.source());
    EXPECT_EQ(t.buttons[0].pressed, 0);
    EXPECT_EQ(t.buttons[1].pressed, 0);
    EXPECT_EQ(t.buttons[2].pressed, 0);
    EXPECT_EQ(t.buttons[3].pressed, 1);
    EXPECT_EQ(t.axes[0].value, 0);
    EXPECT_EQ(t.axes[1].value, 0);
}

TEST(key_state, auto_repeat_is_not_a_new_press) {
    release_all_keys();
    (void)query_key_state('K');
    set_key_down('K', true);
    EXPECT_EQ(query_key_state('K'), 0x8001);
    set_key_down('K', true);  // repeat
    EXPECT_EQ(query_key_state('K'), 0x8000);
    // An up between two downs makes a new press even though no query saw the key up.
    set_key_down('K', false);
    set_key_down('K', true);
    EXPECT_EQ(query_key_state('K'), 0x8001);
    release_all_keys();
}
