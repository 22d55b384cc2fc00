// Compound commands against the view state: targets, landing and take-off, presets, the reset
// of a presentation program, the in-scene commands and the commands a display machine runs.
#include <cmath>

#include "app/control_commands.h"
#include "app/view_placement.h"
#include "deep_sky/star_sprites.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "recording_link.h"
#include "solar_system/body_shapes.h"
#include "solar_system/target_position.h"
#include "solar_system/spacecraft.h"

namespace {

constexpr double degrees = 3.14159265358979323846 / 180.0;

using commands_test = machine_fixture;

// The view distance at which the Earth fills a half-angle of `angle` degrees, atan(R / d) with
// d from the view anchor to the camera (place_camera puts the camera ObjZ / scale back).
double distance_for_half_angle(double angle) {
    // The radius is in kilometres, so it is divided down to parsecs before the distance is worked
    // out.
    const double r_pc = body_radius(2, false) / km_per_parsec;
    const double d_pc = r_pc / std::tan(angle * degrees);
    // Solves the camera placement for the view distance: d = ObjZ / scale. At 45 degrees d equals
    // the radius, and a smaller angle puts the camera farther away.
    return d_pc * field_of_view_factor() / config.obj_z;
}

// Messages of type 1 carry a command code in their id; other types use the id differently, so the
// type is tested too.
bool sent_command(int code) {
    for (const recorded_message& m : recorded)
        if (m.type == 1 && m.id == code) return true;
    return false;
}

}  // namespace

TEST_F(commands_test, a_nearer_target_never_pulls_the_camera_in) {
    const double earth = target_viewing_distance(target_earth);
    struct row {
        double distance_before, expected;
    };
    // From ten times the Earth's viewing distance the camera stays put; from a tenth of it, it
    // backs out to the full distance.
    const row rows[] = {{earth * 10, earth * 10}, {earth / 10, earth}};
    for (const row& r : rows) {
        set_view_distance(r.distance_before);
        set_current_target_id(1);
        // Clears what the setup lines may have sent, so the message check below sees select_target
        // alone.
        recorded.clear();
        select_target(target_earth);
        EXPECT_NEAR(view_distance(), r.expected, 1e-12 * r.expected);
        EXPECT_EQ(current_target_id(), target_earth);
        // A zoom-out goes to the display machines as the view distance.
        EXPECT_EQ(contains(recorded, {6, 0, {r.expected}, {}}), r.distance_before < earth);
    }
    // Ids outside the targets are refused and leave the current target as it was.
    EXPECT_FALSE(select_target(30));
    EXPECT_FALSE(select_target(-1));
    EXPECT_EQ(current_target_id(), target_earth);
}

TEST_F(commands_test, landing_needs_a_twenty_degree_half_angle) {
    struct row {
        double half_angle;
        bool lands;
    };
    // The two angles lie one degree either side of the limit.
    for (const row& r : {row{19, false}, row{21, true}}) {
        become(true);
        set_camera_orientation(quatd_from_axis_angle(0.7, {0.3, 0.9, 0.1}));
        update_view_anchor();
        set_view_distance(distance_for_half_angle(r.half_angle));
        float longitude = 0, latitude = 0;
        // Read before land(), because a landing changes the view; the values are then compared
        // with the stored landing place.
        camera_lon_lat_over_target(longitude, latitude);
        land();
        EXPECT_EQ(view_mode == surface_view, r.lands) << r.half_angle;
        EXPECT_EQ(sent_command(18), r.lands);
        if (r.lands) {
            // The landing place is the point under the camera.
            EXPECT_FLOAT_EQ(config.landing_longitude, longitude);
            EXPECT_FLOAT_EQ(config.landing_latitude, latitude);
            EXPECT_FLOAT_EQ(surface_altitude, 5.0f);
            EXPECT_TRUE(contains(recorded, {11, 0, {surface_azimuth, 5.0}, {}}));
        }
    }
}

TEST_F(commands_test, land_refuses_a_target_that_is_not_a_planet) {
    set_current_target_id(1);
    // The distance is tiny, so it is the kind of target that stops the landing. A refused landing
    // sends nothing to the other machines.
    set_view_distance(1e-12);
    land();
    EXPECT_EQ(view_mode, space_view);
    EXPECT_TRUE(recorded.empty());
}

TEST_F(commands_test, a_display_machine_lands_on_command_without_the_test) {
    become(false);
    // Five degrees would fail the controller's test. The display machine lands all the same,
    // because command 18 means the controller has already decided.
    set_view_distance(distance_for_half_angle(5));
    run_remote_command(18);
    EXPECT_EQ(view_mode, surface_view);
}

TEST_F(commands_test, take_off_stands_the_camera_over_the_landing_place) {
    view_mode = surface_view;
    // Both sky overlays are switched on first, so that the checks below show take_off turning them
    // off.
    settings.constellation_display_bits.store(3);
    settings.ecliptic_shown.store(true);
    take_off();
    EXPECT_EQ(view_mode, space_view);
    // The camera ends at a twentieth of the Earth's radius, about 319 km for a radius of 6378 km,
    // expressed in parsecs.
    const double expected = 0.05 * body_radius(2, false) / km_per_parsec;
    EXPECT_NEAR(view_distance(), expected, 1e-9 * expected);
    EXPECT_EQ(settings.constellation_display_bits.load(), 0);
    EXPECT_FALSE(settings.ecliptic_shown.load());
    // Every machine runs the command itself: no byte messages, only the camera and the angles.
    std::vector<int> types;
    for (const recorded_message& m : recorded) types.push_back(m.type);
    // The order matters as well as the content: the command goes first, then the camera, then the
    // angles.
    EXPECT_EQ(types, (std::vector<int>{1, 10, 11}));
    EXPECT_EQ(recorded[0].id, 17);
}

// Landing puts the field back to 45 degrees and fits the sky sphere to it, whatever the zoom
// left before.
TEST_F(commands_test, landing_fits_the_sky_sphere_to_the_new_field) {
    // Starts from a field other than 45 degrees, so a landing that kept the old field or sphere
    // would fail the checks.
    set_field_of_view(10.0f);
    view_mode = space_view;
    land_at(config.landing_longitude, config.landing_latitude);
    EXPECT_FLOAT_EQ(surface_field_of_view, 45.0f);
    EXPECT_FLOAT_EQ(celestial_sphere_radius(), fit_sky_sphere(45.0f, half_far_distance()).radius);
    EXPECT_FLOAT_EQ(sky_eye_offset(), fit_sky_sphere(45.0f, half_far_distance()).eye_offset);
}

TEST_F(commands_test, take_off_and_landing_replicate) {
    replicate([] {
        view_mode = surface_view;
        take_off();
    });
    replicate([] {
        // Thirty degrees is above the twenty degree limit, so land() goes through.
        change_view_distance(distance_for_half_angle(30));
        land();
        EXPECT_EQ(view_mode, surface_view);
    });
    replicate(land_at_home);
}

TEST_F(commands_test, go_to_target_command_uses_the_redirection_table) {
    // Row 1 is Cassini, which only a craft with a trajectory can be.
    set_spacecraft_trajectory(4, {{2451545.0, 0, 0, 0}});
    set_view_distance(1e-3);
    run_menu_command(18, 1);
    EXPECT_EQ(current_target_id(), 19);
    // Unlike select_target, this command sets the target's own viewing distance outright instead
    // of keeping the farther 1e-3.
    EXPECT_NEAR(view_distance(), target_viewing_distance(19), 1e-18);
    // Row 1 leaves the time alone, while row 0 below also asks for a new one.
    EXPECT_FALSE(simulation_time.pending.load());

    run_menu_command(18, 0);
    EXPECT_EQ(current_target_id(), target_earth);
    ASSERT_TRUE(simulation_time.pending.load());
    // 20:00 local time of today's date.
    EXPECT_DOUBLE_EQ(simulation_time.pending_jd.load(),
                     start_julian_date(test_start_jd, config.time_zone_dt));

    // Arguments outside the table change no target and send no message.
    for (int argument : {6, -1, 1000}) {
        recorded.clear();
        run_menu_command(18, argument);
        EXPECT_EQ(current_target_id(), target_earth) << argument;
        EXPECT_TRUE(recorded.empty()) << argument;
    }
    EXPECT_EQ(redirected_target(3), target_m13);
}

TEST_F(commands_test, program_reset_picks_the_language_and_magnification) {
    struct row {
        int program, language, expected_language, expected_magnification;
    };
    // Program 1 turns language 1 into 0 and program 0 turns 0 into 1; in the other rows the
    // language is kept. Program 1 magnifies at index 2, program 3 at 0 and the rest at 1.
    const row rows[] = {
        {1, 1, 0, 2}, {1, 2, 2, 2}, {0, 0, 1, 1}, {2, 2, 2, 1}, {3, 1, 1, 0}, {4, 1, 1, 1},
    };
    for (const row& r : rows) {
        become(true);
        config.ui_language = r.language;
        set_program(r.program);
        EXPECT_EQ(config.ui_language, r.expected_language) << r.program << " " << r.language;
        EXPECT_EQ(settings.magnification_index.load(), r.expected_magnification) << r.program;
        // 7 sets the three lowest bits, 31 the five lowest.
        EXPECT_EQ(settings.galaxy_display_bits.load(), r.program == 1 ? 7 : 31);
        EXPECT_EQ(settings.time_step.load(), r.program == 4 ? 4 : 2);
        // 37 is 32 + 4 + 1, so bits 0, 2 and 5 are set; 15 sets bits 0 to 3.
        EXPECT_EQ(body_display_flags_value(0), 37);
        EXPECT_EQ(body_display_flags_value(3), 15);
        EXPECT_EQ(view_mode, surface_view);  // landed at home
    }
}

TEST_F(commands_test, program_reset_replicates) {
    for (int program = 0; program < program_count; ++program) {
        SCOPED_TRACE(program);
        replicate([program] {
            // Step 9 is one that no program chooses, since a reset stores 2 or 4, so the reset has
            // something to overwrite.
            set_time_step(9);
            set_trajectory_display(2, true);
            set_program(program);
        });
    }
}

TEST_F(commands_test, presets_act_only_in_the_space_view) {
    // In the surface view the preset must leave target and time alone and stay silent.
    view_mode = surface_view;
    go_to_preset_view(2);
    EXPECT_EQ(current_target_id(), target_earth);
    EXPECT_FALSE(simulation_time.pending.load());
    EXPECT_TRUE(recorded.empty());

    view_mode = space_view;
    go_to_preset_view(2);
    EXPECT_EQ(current_target_id(), 1);
    EXPECT_EQ(settings.time_step.load(), 6);
    EXPECT_EQ(settings.magnification_index.load(), 1);
    for (const auto& shown : settings.trajectory_shown) EXPECT_TRUE(shown.load());
    // Julian days start at noon, so midnight ends in .5. The day 1970-01-01 begins at 2440587.5,
    // and 792 days later gives this value.
    EXPECT_DOUBLE_EQ(simulation_time.pending_jd.load(), 2441379.5);  // 1972-03-03 0:00 UT
    const quatd q = camera_orientation(current_camera);
    // The camera orientation has to stay a unit quaternion to be a pure rotation.
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0, 1e-12);

    go_to_preset_view(0);
    EXPECT_EQ(current_target_id(), target_earth);
    // Drops whatever preset 0 sent, so that the silence checked next belongs to preset 1.
    recorded.clear();
    go_to_preset_view(1);
    EXPECT_TRUE(recorded.empty());
    replicate([] { go_to_preset_view(2); });
}

TEST_F(commands_test, menu_commands_without_a_menu_do_nothing) {
    const std::vector<named_value> before = snapshot();
    run_menu_item();
    set_menu_cursor(2);
    close_menu_level();  // sends its command, nothing else
    run_remote_command(9);
    // Codes without an action here, negative ones included, must be ignored and not fail.
    for (int code : {0, 20, -3, 255}) run_remote_command(code);
    run_menu_command(21, 0);
    run_menu_command(-1, 0);
    EXPECT_EQ(snapshot(), before);
    // Only the back command, code 8, went out; running remote commands sends nothing on.
    EXPECT_EQ(recorded, (std::vector<recorded_message>{{1, 8, {}, {}}}));
}

TEST_F(commands_test, star_brightness_commands) {
    run_menu_command(3, 0);
    // Command 3 multiplies the reference by 10^0.2, about 1.585.
    EXPECT_NEAR(settings.l_ref.load(), std::pow(10.0, 0.2), 1e-6);
    run_menu_command(2, 0);
    run_menu_command(2, 0);
    // Command 2 divides by the same factor, so two steps down from 10^0.2 give 10^-0.2, about
    // 0.631.
    EXPECT_NEAR(settings.l_ref.load(), std::pow(10.0, -0.2), 1e-6);
    run_menu_command(4, 0);
    EXPECT_FLOAT_EQ(settings.l_ref.load(), 1.0f);
}

// The stars take their brightness factor from the same reference the commands change.
TEST_F(commands_test, star_brightness_commands_reach_the_stars) {
    view_state state;
    const star_eye_frame frame{};
    // Command 4 sets the reference to 1, giving the baseline for k.
    run_menu_command(4, 0);
    const double k_before = sphere_projection_params(state, frame).k;
    run_menu_command(3, 0);  // darker: a larger reference
    // k varies inversely with the reference, so one darker step divides it by about 1.585.
    EXPECT_NEAR(sphere_projection_params(state, frame).k, k_before / std::pow(10.0, 0.2),
                1e-6 * k_before);
    state.view_distance = 100;
    // At a view distance of 100 the factor is 1e5 with a reference of 1, and about 63096 after the
    // darker step.
    EXPECT_NEAR(space_projection_params(state, 1).k, 1e5 / std::pow(10.0, 0.2), 1e-2);
    // Puts the shared reference back to 1.
    run_menu_command(4, 0);
}

TEST_F(commands_test, quit_all_tells_every_machine_then_closes) {
    // A static can be used by the lambda without a capture. It outlives the test body, hence the
    // explicit zero on each run.
    static int closes;
    closes = 0;
    close_main_window = [] { ++closes; };
    run_menu_command(1, 0);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(recorded, (std::vector<recorded_message>{{1, 2, {}, {}}}));
    become(false);
    run_remote_command(2);
    // A display machine closes on the command itself, which makes the second close.
    EXPECT_EQ(closes, 2);
}

TEST_F(commands_test, redraw_requests) {
    control.moving = true;
    request_redraw();
    EXPECT_TRUE(settings.moving_frame.load());
    // exchange reads the request and clears it in one step.
    EXPECT_TRUE(node_draw_request.exchange(false));
    control.moving = false;
    request_redraw();
    EXPECT_FALSE(settings.moving_frame.load());
    // Code 3 asks for a frame in motion, code 4 for a still one.
    EXPECT_EQ(recorded, (std::vector<recorded_message>{{1, 3, {}, {}}, {1, 4, {}, {}}}));

    become(false);
    // A display machine's own request has no effect; it draws when command 3 arrives, which also
    // marks the frame as moving.
    request_redraw();
    EXPECT_FALSE(node_draw_request.load());
    run_remote_command(3);
    EXPECT_TRUE(node_draw_request.load());
    EXPECT_TRUE(settings.moving_frame.load());
}

TEST_F(commands_test, mode_commands) {
    open_step_panel();
    EXPECT_EQ(settings.interaction_mode.load(), 1);
    // A kind other than 0 is stored first, so that closing the panel can be seen to reset it.
    settings.step_panel_kind.store(2);
    close_step_panel();
    EXPECT_EQ(settings.interaction_mode.load(), 0);
    EXPECT_EQ(settings.step_panel_kind.load(), 0);
    open_size_chart(1);
    EXPECT_EQ(settings.interaction_mode.load(), 6);
    close_chart();
    // Closing a chart leads to mode 2, not to the mode 0 that closing the step panel gives.
    EXPECT_EQ(settings.interaction_mode.load(), 2);
    signal_ready();
    EXPECT_TRUE(start_signal.load());
    std::vector<int> codes;
    for (const recorded_message& m : recorded)
        if (m.type == 1) codes.push_back(m.id);
    // Other message types are filtered out, so the five calls leave four codes, in the order they
    // were sent.
    EXPECT_EQ(codes, (std::vector<int>{5, 6, 15, 1}));
}

TEST_F(commands_test, the_window_menu_target_item_acts_only_in_the_space_view) {
    view_mode = surface_view;
    // A refused command hands its argument back; 0 means it was carried out.
    EXPECT_EQ(select_target_command(7), 7);
    EXPECT_EQ(current_target_id(), target_earth);
    view_mode = space_view;
    EXPECT_EQ(select_target_command(7), 0);
    EXPECT_EQ(current_target_id(), 7);
    EXPECT_TRUE(contains(recorded, {2, 3, {7}, {}}));
}
