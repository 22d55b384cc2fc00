/*
 * Checks the sequence countdown and the distance triggers. Both have a plain form that works on a
 * struct or array passed in; the sequence is also tested through the global settings, where one
 * timer serves captions and camera paths, and the mode says who gets each step.
 */
#include <gtest/gtest.h>

#include "app/replicated_settings.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "foundation/units.h"
#include "presentation/distance_triggers.h"
#include "presentation/sequence_timer.h"

namespace {

TEST(sequence_timer, counts_down_to_zero_and_progress_reaches_one) {
    sequence_timer t;
    t.interval = t.countdown = 3;
    EXPECT_FLOAT_EQ(sequence_progress(t), 0.0f);
    int next = -1, steps = 0;
    // The call only proposes the next value; the caller has to store it, or the count would stand
    // still. From 3 it proposes 2, 1 and 0, then refuses.
    while (count_sequence_tick(t, next)) {
        t.countdown = next;
        ++steps;
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(t.countdown, 0);
    EXPECT_FLOAT_EQ(sequence_progress(t), 1.0f);
    EXPECT_FALSE(count_sequence_tick(t, next));
}

TEST(sequence_timer, zero_interval_has_no_progress_and_divider_slows_steps) {
    sequence_timer idle;
    // An interval of 0 must give 0, not a division by zero.
    EXPECT_FLOAT_EQ(sequence_progress(idle), 0.0f);
    sequence_timer t;
    t.interval = t.countdown = 10;
    // With a divider of 3, two calls pass without a step and the third moves 10 to 9.
    t.tick_divider = 3;
    int next = 0;
    EXPECT_FALSE(count_sequence_tick(t, next));
    EXPECT_FALSE(count_sequence_tick(t, next));
    EXPECT_TRUE(count_sequence_tick(t, next));
    EXPECT_EQ(next, 9);
}

class program_sequence : public ::testing::Test {
protected:
    void SetUp() override {
        reset_display_settings();
        config = configuration();
    }
    void TearDown() override {
        reset_display_settings();
        config = configuration();
    }
};

TEST_F(program_sequence, a_title_sequence_ends_its_mode_at_zero) {
    start_sequence(sequence_program_caption, 2);
    EXPECT_EQ(settings.sequence_mode.load(), sequence_program_caption);
    EXPECT_FLOAT_EQ(sequence_progress(), 0.0f);
    tick_sequence();
    EXPECT_EQ(settings.sequence_countdown.load(), 1);
    EXPECT_FLOAT_EQ(sequence_progress(), 0.5f);
    tick_sequence();
    EXPECT_EQ(settings.sequence_countdown.load(), 0);
    EXPECT_EQ(settings.sequence_mode.load(), sequence_none);
    // The interval outlives the mode, so a finished sequence goes on reporting full progress.
    EXPECT_FLOAT_EQ(sequence_progress(), 1.0f);
    tick_sequence();  // idle: nothing moves
    EXPECT_EQ(settings.sequence_countdown.load(), 0);
}

// Kept outside the test so that the callback can count without a capture.
int path_steps_seen = 0;

TEST_F(program_sequence, the_path_mode_hands_each_step_to_the_path) {
    path_steps_seen = 0;
    set_sequence_path_step([](int n) {
        ++path_steps_seen;
        return n;
    });
    start_sequence(sequence_camera_path, 1);
    tick_sequence();
    EXPECT_EQ(path_steps_seen, 1);
    // The path decides when its playing ends on this machine.
    EXPECT_EQ(settings.sequence_mode.load(), sequence_camera_path);
    // The callback is global and the fixture does not clear it, so each test that sets one removes
    // it.
    set_sequence_path_step(nullptr);
}

TEST_F(program_sequence, a_display_machine_ends_the_path_mode_itself) {
    config.network_mode = true;
    config.controller = false;
    set_sequence_path_step([](int n) { return n; });
    settings.sequence_mode.store(sequence_camera_path);
    // Steps straight to 0, without start_sequence or a tick.
    step_sequence(0);
    EXPECT_EQ(settings.sequence_mode.load(), sequence_none);
    set_sequence_path_step(nullptr);
}

TEST(distance_triggers, fire_once_in_either_direction_when_armed) {
    distance_trigger t[distance_trigger_count];
    reset_distance_triggers(t);
    const double au10 = 10 * parsecs_per_au;
    EXPECT_EQ(find_crossed_trigger(t, au10 / 2, au10 * 2), -1);  // disarmed
    arm_distance_triggers(t, true);
    EXPECT_EQ(find_crossed_trigger(t, au10 / 2, au10 * 2), 0);
    // Finding a crossing does not disarm the trigger, so the same one is found twice; firing only
    // once depends on the caller clearing the flag, as is done by hand below.
    EXPECT_EQ(find_crossed_trigger(t, au10 * 2, au10 / 2), 0);
    EXPECT_EQ(find_crossed_trigger(t, 2.0, 4.0), 1);
    // The step from 5 AU to 4 pc passes both marks, and the lower index wins.
    EXPECT_EQ(find_crossed_trigger(t, au10 / 2, 4.0), 0);  // both crossed: the first
    EXPECT_EQ(find_crossed_trigger(t, 0.5, 1.0), -1);
    t[0].armed = false;
    EXPECT_EQ(find_crossed_trigger(t, au10 / 2, au10 * 2), -1);
    EXPECT_EQ(t[1].image_index, 1);
}

}  // namespace
