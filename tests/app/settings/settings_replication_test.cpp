// Every replicated setting: what a controller's setter sends, that a display machine handed the
// same messages ends in the same state, and that values out of range change nothing.
#include <cmath>
#include <functional>

#include "app/input_bindings.h"
#include "deep_sky/star_catalogue.h"
#include "foundation/units.h"
#include "presentation/title_pages.h"
#include "recording_link.h"

namespace {

using settings_test = machine_fixture;

// The value is both the setter's argument and the number expected in the type 2 message. The
// std::function takes plain setters as well as the lambdas that turn the number into a bool.
struct byte_row {
    int id;
    int value;
    std::function<void(int)> setter;
};

}  // namespace

TEST_F(settings_test, every_byte_setter_sends_its_id_and_the_display_ends_alike) {
    // The Milky Way setter is silent when nothing changes and the start value is 1, so its row has
    // to use another value, here 3.
    const byte_row rows[] = {
        {0, 2, set_stereo_mode},
        {1, 2, set_step_panel_kind},
        {2, 1, set_program},
        {2, 4, set_program},
        {3, 19, set_target},
        {3, 1, set_target},
        {5, 0x21, set_star_flags},
        {6, 0x0f, set_constellation_flags},
        {8, 2, set_star_mark},
        {9, 0, set_atmosphere_mode},
        {10, 3, set_magnification},
        {11, 4, set_topography_factor},
        {12, 1, set_landing_mode},
        {13, 0, [](int v) { set_oort_cloud(v != 0); }},
        {14, 1, [](int v) { set_virgo_mark(v != 0); }},
        {15, 3, set_milky_way_mode},
        {16, 1, [](int v) { set_equatorial_grid(v != 0); }},
        {17, 1, [](int v) { set_ecliptic_display(v != 0); }},
        {18, 1, [](int v) { set_horizontal_grid(v != 0); }},
        {19, 1, [](int v) { set_galactic_grid(v != 0); }},
        {20, 2, set_scale_lines},
        {21, 1, [](int v) { set_ngc_display(v != 0); }},
        {22, 1, [](int v) { set_headlight_display(v != 0); }},
        {23, 0, [](int v) { set_surface_pointer(v != 0); }},
        {24, 0, set_language},
        {25, 0, [](int v) { set_date_display(v != 0); }},
        {26, 8, set_time_step},
        {27, 1, [](int v) { set_realtime_mode(v != 0); }},
        {29, 2, open_size_chart},
        {30, 1, [](int v) { set_orbit_camera_mode(v != 0); }},
        {32, 1, [](int v) { set_subtitle_display(v != 0); }},
        {33, 1, [](int v) { set_title_display(v != 0); }},
        {34, 1, [](int v) { set_version_info_display(v != 0); }},
        {35, 1, [](int v) { set_debug_info_display(v != 0); }},
        {37, 1, [](int v) { set_key_help_display(v != 0); }},
        {38, 1, [](int v) { set_right_eye_only(v != 0); }},
        {40, 1, [](int v) { set_path_info_display(v != 0); }},
        {41, 3, set_sequence_mode},
        {42, 0, [](int v) { set_title_mode(v != 0); }},
        {43, 3, select_title_page},
    };
    for (const byte_row& r : rows) {
        // Failures raised inside replicate() name only the setting that differs; the trace adds
        // the row that caused it.
        SCOPED_TRACE("byte id " + std::to_string(r.id) + " value " + std::to_string(r.value));
        // Each row starts from a fresh state, because replicate() resets the machine for both
        // roles.
        const auto sent = replicate([&] { r.setter(r.value); });
        // Equal end states would not reveal a wrong id that both sides agree on, so the id and
        // value are also checked in the message itself.
        EXPECT_TRUE(contains(sent, {2, r.id, {double(r.value)}, {}}));
    }
}

// The title mode is entered on every machine once the pages exist.
TEST_F(settings_test, the_title_mode_reaches_the_display_machines) {
    // Stops here if the pages are missing, as the mode could not be entered and the checks below
    // would fail for another reason.
    ASSERT_TRUE(title_pages_available());
    const auto sent = replicate([] { set_title_mode(true); });
    // After replicate() the globals are those of the display machine, so this reads where the
    // display ended.
    EXPECT_EQ(settings.interaction_mode.load(), 4);
    EXPECT_TRUE(contains(sent, {2, byte_title_mode, {1}, {}}));
}

TEST_F(settings_test, stored_bytes_and_bit_helpers_reach_the_display) {
    const auto sent = replicate([] {
        set_eclipse_bit(2, true);
        set_galaxy_bit(8, false);
        set_stereo_mode(1);
        // A direct store sends nothing; the call after it sends the value already stored.
        settings.time_step.store(7);
        send_time_step();
        set_star_bit(16, true);
        set_constellation_bit(4, true);
        set_scale_line_bit(1, false);
        toggle_body_display_flag(0, body_flag_city_lights);
        set_body_display_bit(body_flag_name, 2, false);
    });
    // The whole byte travels, not the single bit: with mask 2 set the eclipse byte is 3, and the
    // galaxy byte 31 without mask 8 is 23.
    EXPECT_TRUE(contains(sent, {2, 4, {3}, {}}));
    EXPECT_TRUE(contains(sent, {2, 7, {23}, {}}));
    // The flags are read from the display's state here and must equal what the controller sent.
    EXPECT_TRUE(contains(sent, {3, 0, {double(body_display_flags_value(0))}, {}}));
}

TEST_F(settings_test, floats_doubles_ints_and_blobs_reach_the_display) {
    const auto sent = replicate([] {
        set_star_brightness(2.5f);
        // Multiplies the brightness just set, 2.5 by 2, so the message expected below carries 5.
        scale_star_brightness(2.0f);
        set_surface_field_of_view(12.5f);
        // Stored and sent as -30 + 360 = 330.
        set_menu_ring_angle(-30);
        set_menu_fade(0.25f);
        set_title_fade(0.5f);
        set_global_fade(0.75f);
        set_text_size_preset(4);
        set_eye_separation(7.5f);
        change_view_distance(0.5);
        set_time(2451600.25);
        set_orbit_camera(10, -20, 300);
        set_trajectory_display(3, true);
        // Four halves make a unit quaternion: 4 * 0.25 = 1. An all-zero one is refused, as the
        // test of bad values shows.
        restore_base_orientation({0.5, 0.5, 0.5, 0.5});
        settings.sequence_interval.store(40);
        send_sequence_interval();
        set_camera_orientation({0, 1, 0, 0});
        // The orientation is written first and announced by a separate call, so the message
        // carries the new one; the surface angles below work the same way.
        camera_changed();
        surface_azimuth = 33;
        surface_altitude = 44;
        send_surface_view_angles_now();
    });
    EXPECT_TRUE(contains(sent, {5, 0, {5.0}, {}}));
    EXPECT_TRUE(contains(sent, {5, 2, {330.0}, {}}));
    EXPECT_TRUE(contains(sent, {5, 6, {double(0.6f)}, {}}));
    EXPECT_TRUE(contains(sent, {6, 0, {0.5}, {}}));
    EXPECT_TRUE(contains(sent, {6, 1, {2451600.25}, {}}));
    // The trajectory blob is two bytes, the spacecraft's index and then its on or off state.
    EXPECT_TRUE(contains(sent, {9, 1, {}, {3, 1}}));
    EXPECT_TRUE(contains(sent, {4, 1, {40}, {}}));
    EXPECT_TRUE(contains(sent, {11, 0, {33, 44}, {}}));
}

TEST_F(settings_test, a_display_machine_never_sends) {
    // Switching the role also empties the list, so anything found at the end was sent by the calls
    // below.
    become(false);
    set_stereo_mode(2);
    set_program(3);
    change_view_distance(1);
    set_time(2451545.5);
    set_body_display_flags(1, 3);
    set_trajectory_display(0, true);
    camera_changed();
    request_redraw();
    EXPECT_TRUE(recorded.empty());
}

TEST_F(settings_test, bad_values_from_the_network_change_nothing) {
    become(false);
    struct bad {
        int type, id;
        double value;
    };
    // Many rows sit just past a limit: the magnification takes 3 in the setter test but not 4, and
    // body flags of 256 do not fit a byte. Others use ids or groups outside the known ones, such
    // as -1, or numbers that are not finite.
    const bad rows[] = {
        {2, 0, 3},        {2, 1, 3},   {2, 2, 7},        {2, 3, 30},    {2, 5, 256},
        {2, 8, 3},        {2, 9, 3},   {2, 10, 4},       {2, 11, 5},    {2, 12, 2},
        {2, 15, 4},       {2, 24, 3},  {2, 26, 10},      {2, 29, 3},    {2, 43, 4},
        {2, 44, 0},       {2, 28, 1},  {2, 31, 1},       {2, 36, 1},    {2, 39, 1},
        {2, 45, 1},       {2, -1, 1},  {4, 1, -5},       {4, 3, -1},    {4, 9, 1},
        {5, 0, 0},        {5, 0, -1},  {5, 0, INFINITY}, {5, 1, 0.001}, {5, 1, 200},
        {5, 1, NAN},      {5, 3, 1.5}, {5, 4, -0.1},     {5, 5, NAN},   {5, 6, 0},
        {5, 7, INFINITY}, {5, 8, 1},   {6, 0, NAN},      {6, 0, -1},    {6, 0, 0},
        {6, 1, INFINITY}, {6, 2, 1},   {3, 4, 1},        {3, -1, 1},    {3, 0, 256},
    };
    // One snapshot serves all rows because none may change anything; a row that does change the
    // state makes the later ones fail as well.
    const std::vector<named_value> before = snapshot();
    for (const bad& r : rows) {
        // One number is enough for types 2 to 6 to pass the length check in deliver(), so the
        // refusal has to come from the function that applies the value.
        deliver({r.type, r.id, {r.value}, {}});
        EXPECT_EQ(snapshot(), before) << "type " << r.type << " id " << r.id << " " << r.value;
    }
    const double nan_quaternion[4] = {NAN, 0, 0, 1};
    std::vector<std::uint8_t> nan_bytes(32);
    // The orientation blob is four raw doubles, 32 bytes, with w first; the NaN here is in w.
    std::memcpy(nan_bytes.data(), nan_quaternion, 32);
    // The last entry is not a blob: it carries all three coordinates, so it passes the length
    // check and the NaN must be refused by the target setter.
    const std::vector<recorded_message> blobs = {
        {9, 1, {}, {5, 1}},                         // spacecraft 5
        {9, 1, {}, {0}},                            // short
        {9, 0, {}, std::vector<std::uint8_t>(11)},  // short
        {9, 2, {}, std::vector<std::uint8_t>(32)},  // zero quaternion
        {9, 2, {}, nan_bytes},
        {9, 3, {}, std::vector<std::uint8_t>(12)},  // unknown kind
        {7, 0, {NAN, 0, 0}, {}},
    };
    for (const recorded_message& m : blobs) {
        deliver(m);
        EXPECT_EQ(snapshot(), before) << "type " << m.type << " kind " << m.id;
    }
    EXPECT_TRUE(recorded.empty());
}

TEST_F(settings_test, switches_take_any_nonzero_byte_as_on) {
    become(false);
    // Switches have no upper limit, unlike the modes above, where a value past the last one is
    // refused.
    apply_remote_setting(16, 7);
    EXPECT_TRUE(settings.equatorial_grid_shown.load());
    apply_remote_setting(38, 200);
    EXPECT_TRUE(settings.right_eye_only.load());
    apply_remote_setting(16, 0);
    EXPECT_FALSE(settings.equatorial_grid_shown.load());
}

TEST_F(settings_test, menu_ring_angle_wraps_once) {
    // A single turn is added below 0 or taken off above 360: 370 becomes 10, while -400 becomes
    // only -40. Exactly 360 is kept.
    const std::pair<float, float> rows[] = {{-30, 330}, {370, 10}, {360, 360}, {0, 0}, {-400, -40}};
    for (auto [given, stored] : rows) {
        set_menu_ring_angle(given);
        EXPECT_FLOAT_EQ(settings.menu_ring_angle.load(), stored) << given;
    }
}

TEST_F(settings_test, text_size_presets) {
    set_text_size_preset(2);
    EXPECT_FLOAT_EQ(config.text_size, 1.4f);
    // Drops the message of the valid preset, so the empty list at the end speaks only for the two
    // refused ones, 5 and -1.
    recorded.clear();
    set_text_size_preset(5);
    set_text_size_preset(-1);
    EXPECT_FLOAT_EQ(config.text_size, 1.4f);
    EXPECT_TRUE(recorded.empty());
}

TEST_F(settings_test, star_labels_are_rebuilt_only_when_a_label_bit_changes) {
    struct row {
        int constellations_before, constellations_after, stars_before, stars_after;
        bool rebuilt;
    };
    // Each row changes only one of the two bytes, which shows which setter caused a rebuild. Going
    // from 7 to 5 clears star bit 2, and from 7 to 6 clears bit 1.
    const row rows[] = {
        {0, 2, 7, 7, false},  // constellation lines: no label changes
        {0, 8, 7, 7, true},   // boundaries
        {0, 0, 7, 5, true},   // proper names off
        {0, 0, 7, 6, false},  // the stars alone
    };
    for (const row& r : rows) {
        // Stored directly, past the setters; the labels are then built for exactly these bits, so
        // a later difference comes from the setters alone.
        settings.constellation_display_bits.store(r.constellations_before);
        settings.star_display_bits.store(r.stars_before);
        rebuild_star_labels(r.stars_before, r.constellations_before, config.ui_language);
        const auto labels = star_labels();
        recorded.clear();
        set_constellation_flags(r.constellations_after);
        set_star_flags(r.stars_after);
        EXPECT_EQ(star_labels() != labels, r.rebuilt) << r.constellations_after << r.stars_after;
        // Sent even in the rows where the constellation byte stays 0, unlike the Milky Way mode,
        // which is silent when unchanged.
        EXPECT_TRUE(contains(recorded, {2, 6, {double(r.constellations_after)}, {}}));
    }
}

TEST_F(settings_test, an_unchanged_milky_way_mode_sends_nothing) {
    set_milky_way_mode(1);
    EXPECT_TRUE(recorded.empty());
    set_milky_way_mode(2);
    // Comparing the whole list also proves that nothing else was sent.
    EXPECT_EQ(recorded, (std::vector<recorded_message>{{2, 15, {2}, {}}}));
}

TEST_F(settings_test, the_first_base_orientation_is_restored_by_every_later_call) {
    // The two differ in y and x, so a y of 1 afterwards shows that the first one was kept.
    const quatd first{0, 0, 1, 0}, second{0, 1, 0, 0};
    restore_base_orientation(first);
    restore_base_orientation(second);
    EXPECT_DOUBLE_EQ(base_orientation().y, 1.0);
    ASSERT_EQ(recorded.size(), 2u);
    // The second call sends the first orientation again, so display machines do not receive the
    // second either.
    EXPECT_EQ(recorded[0], recorded[1]);
    double sent[4];
    std::memcpy(sent, recorded[1].bytes.data(), sizeof sent);
    EXPECT_EQ(sent[2], 1.0);
}

TEST_F(settings_test, set_program_resets_the_view_only_where_it_was_chosen) {
    for (bool controller : {true, false}) {
        become(controller);
        set_time_step(7);
        set_date_display(true);
        set_program(3);
        EXPECT_EQ(settings.presentation_program.load(), 3);
        // On a controller, choosing the program puts the step back to 2 and hides the date; a
        // display machine takes the program number and keeps the 7 and the shown date.
        EXPECT_EQ(settings.time_step.load(), controller ? 2 : 7) << controller;
        EXPECT_EQ(settings.date_shown.load(), !controller) << controller;
    }
}

TEST_F(settings_test, orbit_camera_mode_resets_the_orbit_and_sends_it_first) {
    // Moved away from 0 by a direct store, which sends nothing, so the reset is visible and the
    // count of two messages holds.
    settings.orbit_camera_yaw.store(50);
    set_orbit_camera_mode(true);
    EXPECT_EQ(settings.interaction_mode.load(), 3);
    EXPECT_FLOAT_EQ(settings.orbit_camera_yaw.load(), 0.0f);
    EXPECT_FLOAT_EQ(settings.orbit_camera_distance.load(), config.screen_z);
    ASSERT_EQ(recorded.size(), 2u);
    // The orbit values go out before the mode byte, so a display machine already has them when it
    // enters the mode.
    EXPECT_EQ(recorded[0].type, 9);
    EXPECT_EQ(recorded[1], (recorded_message{2, 30, {1}, {}}));
    set_orbit_camera_mode(false);
    EXPECT_EQ(settings.interaction_mode.load(), 0);
}

TEST_F(settings_test, scale_presets_set_ten_times_the_length) {
    set_current_target_id(1);  // the Sun: no planet's lower limit
    select_scale_preset(1);
    EXPECT_NEAR(view_distance(), 10 * parsecs_per_au, 1e-18);
    select_scale_preset(6);  // one light year
    EXPECT_NEAR(view_distance(), 10 * 0.306601, 1e-5);
    select_scale_preset(16);
    // The last preset is 1e10 light years. Distances are in parsecs, and the allowance of 1e5 is
    // only a few millionths of the 3.07e10 expected.
    EXPECT_NEAR(view_distance(), 10 * 0.306601e10, 1e5);
    const double before = view_distance();
    select_scale_preset(17);
    EXPECT_EQ(view_distance(), before);
    // Preset 16 replaced preset 6, so 6 is the previous distance; had the refused preset 17
    // counted, it would be that of 16.
    EXPECT_EQ(previous_view_distance(), 10 * scale_preset_length(6));
}

TEST_F(settings_test, time_to_now_does_nothing_on_a_display_machine) {
    become(false);
    set_time_to_now();
    EXPECT_FALSE(simulation_time.pending.load());
    become(true);
    set_time_to_now();
    EXPECT_TRUE(simulation_time.pending.load());
    // Compares against the host's clock, which must be set to a date after early 2023.
    EXPECT_GT(simulation_time.pending_jd.load(), 2460000.0);  // after 2023
}

TEST_F(settings_test, surface_view_angle_reset_acts_only_on_the_surface) {
    // Any angle other than 45 would do; it makes a reset visible. The fixture starts in space
    // view, where the first call must leave it alone.
    set_surface_field_of_view(10);
    reset_view_angle();
    EXPECT_FLOAT_EQ(surface_field_of_view, 10.0f);
    view_mode = surface_view;
    reset_view_angle();
    EXPECT_FLOAT_EQ(surface_field_of_view, 45.0f);
}

TEST_F(settings_test, the_ticks_changes_reach_the_display_machines) {
    // Identity tables: entry n of the controls is number n of the device.
    const int axes[4] = {0, 1, 2, 3};
    const int buttons[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const auto sent = replicate([&] {
        input_tables controls;
        fill_default_bindings(controls, axes, buttons, 1.0f);
        control_state s;
        s.world = default_control_world();
        s.controls = &controls;
        s.menu_fade_speed = 0;
        // Marks a button as down and just changed. Nothing here releases it, so it stays so for
        // later ticks unless its entry is cleared.
        auto press = [&](int button) {
            controls.buttons[button].pressed = 1;
            controls.buttons[button].changed = 1;
        };
        press(button_select);
        EXPECT_TRUE(navigate_tick(s));  // the orbit camera
        // Cleared so the next tick does not see the press that opened the orbit camera again.
        controls.buttons[button_select] = input_button{};
        controls.axes[0].value = 500;
        EXPECT_TRUE(orbit_camera_tick(s));
        // Back to rest before the next tick, which would otherwise turn the orbit once more and
        // send a third orbit blob.
        controls.axes[0].value = 0;
        press(button_crs);
        EXPECT_TRUE(orbit_camera_tick(s));  // leaves it
        EXPECT_TRUE(navigate_tick(s));      // CRS held: the step panel
        press(button_r1);
        EXPECT_TRUE(step_panel_tick(s));
        // Zero until now, so the menu fade stayed still; one animation step at this speed raises
        // it above 0.
        s.menu_fade_speed = 10;
        animation_step(s);
    });
    EXPECT_TRUE(contains(sent, {2, 30, {1}, {}}));
    EXPECT_TRUE(contains(sent, {2, 30, {0}, {}}));
    EXPECT_TRUE(contains(sent, {1, 5, {}, {}}));
    EXPECT_TRUE(contains(sent, {2, 1, {1}, {}}));
    EXPECT_TRUE(contains(sent, {2, 26, {3}, {}}));
    int orbit_blobs = 0;
    for (const recorded_message& m : sent) orbit_blobs += m.type == 9 && m.id == 0;
    // Entering the mode sends the reset and the deflected axis sends the turn; leaving adds none.
    EXPECT_EQ(orbit_blobs, 2);  // the reset and the turn
    EXPECT_EQ(settings.step_panel_kind.load(), 1);
    EXPECT_GT(settings.menu_fade.load(), 0.0f);
}
