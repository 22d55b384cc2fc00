// The title pages as the controller steps them: START enters on the credit roll, CIR steps
// through the notices, the title and the caption and then leaves, CRS leaves from any page;
// each page's switches and sequence reach a display machine.
#include "presentation/sequence_timer.h"
#include "presentation/title_pages.h"
#include "recording_link.h"

namespace {

// The tests read two things after a call: `settings` for the state it left and `recorded` for the
// messages it sent. They move the pages either with made-up buttons through title_pages_tick or
// directly through apply_title_page.
class title_pages_test : public machine_fixture {
  protected:
    // One tick's buttons: `index` newly pressed.
    static input_tables press(int index) {
        // Both fields are needed for a step. With `pressed` alone the tick takes the button as
        // held and does nothing, which the held-button test below relies on.
        input_tables t;
        t.buttons[static_cast<std::size_t>(index)].pressed = 1;
        t.buttons[static_cast<std::size_t>(index)].changed = 1;
        return t;
    }
    static int count(const std::vector<recorded_message>& sent, int type, int id) {
        int n = 0;
        // The comparison adds 0 or 1 per message. Type and id must both match, since an id is
        // looked up within its own type.
        for (const recorded_message& m : sent) n += m.type == type && m.id == id;
        return n;
    }
};

TEST_F(title_pages_test, start_opens_the_credit_roll_and_cir_steps_through_every_page) {
    enter_title_pages();
    EXPECT_EQ(settings.interaction_mode.load(), 4);
    EXPECT_EQ(get_title_page(), 0);
    EXPECT_TRUE(contains(recorded, {2, byte_title_mode, {1}, {}}));
    EXPECT_TRUE(contains(recorded, {2, byte_title_page, {0}, {}}));
    // The roll's sequence: Duration 10 s of 15 ms ticks.
    EXPECT_EQ(settings.sequence_mode.load(), sequence_credit_roll);
    // 10 s / 15 ms = 666.67 ticks, cut to 666 and not rounded up to 667.
    EXPECT_EQ(settings.sequence_interval.load(), 666);
    EXPECT_TRUE(contains(recorded, {4, int_sequence_interval, {666}, {}}));

    struct step {
        int page, sequence_mode, interval;
    };
    // Page 1 starts no sequence: the roll's goes on counting.
    for (const step s : {step{1, sequence_credit_roll, 666}, step{2, sequence_title_fly_in, 40},
                         step{3, sequence_program_caption, 30}}) {
        SCOPED_TRACE(s.page);
        // Emptied before the press, so the page message found below can come from this step alone.
        recorded.clear();
        EXPECT_TRUE(title_pages_tick(press(button_cir)));
        EXPECT_EQ(get_title_page(), s.page);
        EXPECT_EQ(settings.interaction_mode.load(), 4);
        EXPECT_EQ(settings.sequence_mode.load(), s.sequence_mode);
        EXPECT_EQ(settings.sequence_interval.load(), s.interval);
        EXPECT_TRUE(contains(recorded, {2, byte_title_page, {double(s.page)}, {}}));
    }
    // CIR on the caption page leaves the pages.
    recorded.clear();
    EXPECT_TRUE(title_pages_tick(press(button_cir)));
    // Mode 0 is what marks the pages as left. The page number is no sign of it, because it keeps
    // its last value.
    EXPECT_EQ(settings.interaction_mode.load(), 0);
    EXPECT_EQ(get_title_page(), 3) << "the page byte stays as it was";
    EXPECT_TRUE(contains(recorded, {2, byte_title_mode, {0}, {}}));
}

TEST_F(title_pages_test, crs_leaves_from_any_page_and_held_buttons_do_nothing) {
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        // Entering again starts over at page 0, whatever page the previous pass left behind, so
        // `page` presses of CIR land exactly on `page`. The ASSERT below confirms this before the
        // page is used.
        enter_title_pages();
        for (int i = 0; i < page; ++i) title_pages_tick(press(button_cir));
        ASSERT_EQ(get_title_page(), page);
        // Held, not newly pressed: no step.
        input_tables held;
        held.buttons[button_cir].pressed = 1;
        held.buttons[button_crs].pressed = 1;
        EXPECT_FALSE(title_pages_tick(held));
        EXPECT_EQ(get_title_page(), page);
        // Without this the leave message of the previous pass would still be in the list and would
        // satisfy the check below.
        recorded.clear();
        EXPECT_TRUE(title_pages_tick(press(button_crs)));
        EXPECT_EQ(settings.interaction_mode.load(), 0);
        EXPECT_TRUE(contains(recorded, {2, byte_title_mode, {0}, {}}));
    }
}

TEST_F(title_pages_test, the_roll_switches_labels_off_but_keeps_stars_and_lines) {
    // All bits are set first, so that a bit the page clears shows up as a difference and a bit it
    // keeps is seen to survive.
    set_star_flags(0xff);
    set_constellation_flags(0xff);
    set_body_display_flags(0, 0xff);
    set_date_display(true);
    set_subtitle_display(true);
    const int satellites = body_display_flags_value(1);
    enter_title_pages();
    // 0xff becomes 0xc5, so the page clears 0x3a (bits 2, 8, 16 and 32) and keeps 1, 4, 64 and
    // 128.
    EXPECT_EQ(settings.star_display_bits.load(), 0xc5);
    // Here the lowest bit alone is cleared.
    EXPECT_EQ(settings.constellation_display_bits.load(), 0xfe);
    EXPECT_EQ(body_display_flags_value(0), 0xff & ~body_flag_name);
    EXPECT_EQ(body_display_flags_value(1), satellites) << "only the planets' names go";
    EXPECT_FALSE(settings.date_shown.load());
    EXPECT_FALSE(settings.subtitles_shown.load()) << "the caption overlay is turned off";
    EXPECT_TRUE(contains(recorded, {3, 0, {double(0xff & ~body_flag_name)}, {}}));
}

TEST_F(title_pages_test, the_notices_page_resets_the_view_settings) {
    enter_title_pages();
    // Changed after entering, so that it is the step to page 1, and not the entry, that has to put
    // these values back.
    set_star_brightness(4.0f);
    set_ecliptic_display(true);
    title_pages_tick(press(button_cir));
    EXPECT_FLOAT_EQ(settings.l_ref.load(), 1.0f);
    EXPECT_FALSE(settings.ecliptic_shown.load());
}

TEST_F(title_pages_test, pages_are_applied_only_in_the_title_mode) {
    // Outside the title mode the call must leave page, mode and sequence alone and send nothing.
    // Otherwise a display machine could be told of a page that the controller is not showing.
    apply_title_page(2);
    EXPECT_EQ(settings.interaction_mode.load(), 0);
    EXPECT_EQ(get_title_page(), 0);
    EXPECT_EQ(settings.sequence_mode.load(), 0);
    EXPECT_TRUE(recorded.empty());
    enter_title_pages();
    // A page below 0 is refused inside the mode too: page 0 stays and the mode is not left.
    apply_title_page(-1);
    EXPECT_EQ(get_title_page(), 0);
    EXPECT_EQ(settings.interaction_mode.load(), 4);
}

TEST_F(title_pages_test, a_display_machine_shows_the_page_and_follows_the_countdown) {
    const std::vector<recorded_message> sent = replicate([] {
        enter_title_pages();
        apply_title_page(1);
        apply_title_page(2);
        for (int i = 0; i < 10; ++i) tick_sequence();
    });
    EXPECT_EQ(settings.interaction_mode.load(), 4);
    EXPECT_EQ(get_title_page(), 2);
    EXPECT_EQ(settings.sequence_mode.load(), sequence_title_fly_in);
    // Page 2 starts the countdown at 40 and ten ticks bring it to 30. Progress is the part already
    // counted, (40 - 30) / 40 = 0.25.
    EXPECT_EQ(settings.sequence_countdown.load(), 30);
    EXPECT_FLOAT_EQ(sequence_progress(), 10.0f / 40.0f);
    // The two starts are the credit roll on entering and the fly-in on page 2. Page 1 sends no
    // countdown.
    EXPECT_EQ(count(sent, 4, int_sequence_countdown), 2 + 10) << "two starts, ten steps";
    // A display machine never counts itself.
    tick_sequence();
    EXPECT_EQ(settings.sequence_countdown.load(), 30);
}

TEST_F(title_pages_test, a_display_machine_starts_a_page_at_progress_0) {
    enter_title_pages();
    const std::vector<recorded_message> sent = recorded;
    become(false);
    // What an earlier roll left behind: its end.
    settings.sequence_interval.store(666);
    settings.sequence_countdown.store(0);
    for (const recorded_message& m : sent) deliver(m);
    EXPECT_EQ(settings.sequence_countdown.load(), 666);
    EXPECT_FLOAT_EQ(sequence_progress(), 0.0f) << "the first frame would show the roll's end";
}

TEST_F(title_pages_test, a_sequence_runs_from_progress_0_to_exactly_1_and_then_ends) {
    start_sequence(sequence_program_caption, 30);
    EXPECT_FLOAT_EQ(sequence_progress(), 0.0f);
    for (int i = 1; i <= 30; ++i) {
        tick_sequence();
        ASSERT_NEAR(sequence_progress(), i / 30.0f, 1e-6f) << i;
    }
    // Compared exactly, unlike the steps above: at countdown 0 the result must be 1 with no
    // rounding error left.
    EXPECT_EQ(sequence_progress(), 1.0f);
    EXPECT_EQ(settings.sequence_mode.load(), sequence_none);
    // The final state holds.
    tick_sequence();
    EXPECT_EQ(sequence_progress(), 1.0f);
    // One message for the start and one for each of the 30 counting ticks. The extra tick after
    // the end must send none.
    EXPECT_EQ(count(recorded, 4, int_sequence_countdown), 1 + 30);
    // A camera path keeps its mode at 0 (the path ends it); an empty interval has no progress.
    set_sequence_path_step([](int n) { return n; });
    start_sequence(sequence_camera_path, 1);
    tick_sequence();
    EXPECT_EQ(settings.sequence_mode.load(), sequence_camera_path);
    set_sequence_path_step(nullptr);
    // With interval 0 the progress would be a division by zero, so 0 is expected instead.
    start_sequence(sequence_credit_roll, 0);
    EXPECT_EQ(sequence_progress(), 0.0f);
}

}  // namespace
