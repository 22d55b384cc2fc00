/*
 * Drives the control tick against a fake world made of plain values, so that no window, input
 * device or real clock is needed. The fixture connects the fake's callbacks and the input tables
 * to a control_state; a test then sets buttons, axes or lever velocities and runs either the whole
 * tick or one of its steps. Effects are read back from the fake: changed values, counters and the
 * list of redraw requests. That list matters because the tick is expected to ask for moving frames
 * while something changes, then for a single still one, then for none. The levers and the
 * trackball are also tested by themselves.
 */
#include "app/control_tick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <utility>

namespace {

// The world the tick changes, as plain values, with every redraw and message recorded.
struct fake_world {
    int view = 1, mode = 0, panel_kind = 0, time_step_sets = 0;
    float menu_fade = 0, title_fade = 0, global_fade = 1;
    orbit_camera_record orbit;
    quatd orientation;
    double distance = 10, radius = 0;
    float fov = 45, azimuth = 0, altitude = 0;
    double jd = 2451545.0;
    bool realtime = false;
    // now is the fake clock in milliseconds, moved by hand. now_refreshes counts the requests to
    // set the time to now, which leave jd untouched.
    int now = 0, time_step = 2, now_refreshes = 0;
    float eye = 6.5f;
    int magnification = 1, city_toggles = 0, label_toggles = 0;
    std::vector<bool> redraws;               // the moving flag of each request
    std::vector<std::pair<int, int>> steps;  // time step index, direction

    // The callbacks capture this, so the fake must stay at the same address and outlive the
    // control_world made here. menu_tick is left unset; the test of the open menu supplies its
    // own.
    control_world world() {
        control_world w;
        w.view_mode = [this] { return view; };
        w.interaction_mode = [this] { return mode; };
        w.set_title_mode = [this](bool on) { mode = on ? mode_title_pages : mode_navigate; };
        w.set_orbit_camera_mode = [this](bool on) {
            mode = on ? mode_orbit_camera : mode_navigate;
        };
        w.open_step_panel = [this] { mode = mode_step_panel; };
        w.close_step_panel = [this] {
            mode = mode_navigate;
            panel_kind = 0;
        };
        w.step_panel_kind = [this] { return panel_kind; };
        w.set_step_panel_kind = [this](int k) { panel_kind = k; };
        w.camera_orientation = [this] { return orientation; };
        w.set_camera_orientation = [this](const quatd& q) { orientation = q; };
        w.scale_view_distance = [this](double f) { distance *= f; };
        w.view_distance = [this] { return distance; };
        w.target_radius = [this] { return radius; };
        w.field_of_view_factor = [] { return 1000.0; };
        w.surface_field_of_view = [this] { return fov; };
        w.set_surface_field_of_view = [this](float f) { fov = f; };
        w.surface_azimuth = [this] { return azimuth; };
        w.surface_altitude = [this] { return altitude; };
        w.set_surface_angles = [this](float az, float alt) {
            azimuth = az;
            altitude = alt;
        };
        w.julian_date = [this] { return jd; };
        w.set_time = [this](double d) { jd = d; };
        w.step_time = [this](double d, int index, int direction) {
            steps.push_back({index, direction});
            // A fixed 29 days, whatever the index, so a test can tell that the new date came from
            // this callback.
            return d + 29;
        };
        w.realtime_mode = [this] { return realtime; };
        w.set_realtime_mode = [this](bool on) { realtime = on; };
        w.set_time_to_now = [this] { ++now_refreshes; };
        w.now_ms = [this] { return static_cast<std::int64_t>(now); };
        w.time_step = [this] { return time_step; };
        w.set_time_step = [this](int i) {
            time_step = i;
            ++time_step_sets;
        };
        w.eye_separation = [this] { return eye; };
        w.set_eye_separation = [this](float e) { eye = e; };
        w.toggle_city_lights = [this] { ++city_toggles; };
        w.magnification_index = [this] { return magnification; };
        w.set_magnification = [this](int m) { magnification = m; };
        w.toggle_labels = [this] { ++label_toggles; };
        w.take_off = [] {};
        w.land = [] {};
        w.open_main_menu = [] {};
        w.close_image = [] {};
        w.close_chart = [] {};
        w.menu_ring_angle = [] { return 0.0f; };
        w.set_menu_ring_angle = [](float) {};
        w.full_screen_image = [] { return false; };
        w.screen_time_button = [] { return 0; };
        w.screen_zoom_button = [] { return 0; };
        w.request_redraw = [this](bool moving) { redraws.push_back(moving); };
        w.menu_fade = [this] { return menu_fade; };
        w.set_menu_fade = [this](float f) { menu_fade = f; };
        w.title_fade = [this] { return title_fade; };
        w.set_title_fade = [this](float f) { title_fade = f; };
        w.global_fade = [this] { return global_fade; };
        w.set_global_fade = [this](float f) { global_fade = f; };
        w.orbit_camera = [this] { return orbit; };
        w.set_orbit_camera = [this](const orbit_camera_record& o) { orbit = o; };
        return w;
    }
};

// Each entry equals its own index, so the default bindings are filled with an unchanged numbering.
const int axis_numbers[4] = {0, 1, 2, 3};
const int button_numbers[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

struct tick_fixture : ::testing::Test {
    fake_world fake;
    input_tables controls;
    control_state s;
    // Called by the framework before each test, and once more by hand in the middle of a test. It
    // refills the bindings and resets the levers but leaves the values in fake as they are.
    void SetUp() override {
        fill_default_bindings(controls, axis_numbers, button_numbers, 1.0f);
        s.world = fake.world();
        s.controls = &controls;
        // Polling does nothing, so what a test writes into the tables stays there for the tick to
        // read.
        s.poll = [] {};
        s.window_active = [] { return true; };
        s.menu_fade_speed = 0;
        // The order is velocity, mass, friction, step. Both zoom levers start at rest with mass 2
        // and friction 10; the surface angles use friction 8, a number that velocity_for repeats
        // further down.
        s.space_zoom = s.surface_zoom = {0, 2, 10, 0};
        s.surface_azimuth = s.surface_altitude = {0, 2, 8, 0};
        s.trackball_mass = 2;
        s.trackball_friction = 1.5f;
    }
    // changed marks a new press; without it the button counts as held since an earlier tick.
    void hold(int button, bool changed) {
        controls.buttons[button].pressed = 1;
        controls.buttons[button].changed = changed;
    }
};

}  // namespace

// One integration adds (input - friction * velocity) / mass * control_dt to the velocity, and the
// step is then the new velocity times control_dt. Without input the velocity shrinks but keeps its
// sign. From rest, an input of 4 on mass 2 gives 2 * control_dt, as friction has nothing to act on
// yet.
TEST(inertial_lever, decays_under_friction_and_follows_input) {
    inertial_lever lever{0.001f, 2, 10, 0};
    float previous = lever.velocity;
    for (int i = 0; i < 5; ++i) {
        integrate_lever(lever, 0);
        EXPECT_LT(lever.velocity, previous);
        EXPECT_GT(lever.velocity, 0);
        EXPECT_FLOAT_EQ(lever.step, lever.velocity * control_dt);
        previous = lever.velocity;
    }
    inertial_lever pushed{0, 2, 10, 0};
    integrate_lever(pushed, 4);
    EXPECT_FLOAT_EQ(pushed.velocity, 4.0f / 2 * control_dt);
}

TEST_F(tick_fixture, zoom_coasts_to_rest_then_one_still_frame) {
    s.space_zoom.velocity = 0.001f;
    double previous_distance = fake.distance;
    // Far more ticks than the lever needs to fall from 0.001 to the 0.0001 checked below, so the
    // list of redraws also covers a long idle stretch after the still frame.
    for (int i = 0; i < 200; ++i) {
        process_input_tick(s);
        EXPECT_LE(fake.distance, previous_distance);  // a positive step brings the view closer
        previous_distance = fake.distance;
    }
    EXPECT_LE(std::fabs(s.space_zoom.velocity), 0.0001f);
    EXPECT_LT(fake.distance, 10);
    // Moving frames while the lever moved, then exactly one still frame.
    ASSERT_GE(fake.redraws.size(), 2u);
    // With the last entry false and those before it true, there was one still frame and the idle
    // ticks after it added nothing.
    for (std::size_t i = 0; i + 1 < fake.redraws.size(); ++i) EXPECT_TRUE(fake.redraws[i]) << i;
    EXPECT_FALSE(fake.redraws.back());
}

TEST_F(tick_fixture, idle_view_asks_for_no_frames) {
    for (int i = 0; i < 10; ++i) process_input_tick(s);
    EXPECT_TRUE(fake.redraws.empty());
    s.window_active = [] { return false; };
    // A lever with plenty of speed must still ask for no frame while the window is inactive.
    s.space_zoom.velocity = 1;
    process_input_tick(s);
    EXPECT_TRUE(fake.redraws.empty());
}

TEST_F(tick_fixture, surface_azimuth_wraps_and_altitude_clamps) {
    // View 0 is the surface view, where the levers turn azimuth and altitude instead of moving the
    // camera in space.
    fake.view = 0;
    struct row {
        float azimuth, altitude, azimuth_step, altitude_step, azimuth_after, altitude_after;
    };
    // The azimuth goes round: 359 + 2 = 361 becomes 1, and 1 - 2 = -1 becomes 359. The altitude
    // stops at its ends: 89 + 3 = 92 becomes 90, and 1 - 3 = -2 becomes 0.
    const row rows[] = {
        {359, 45, 2, 0, 1, 45},
        {1, 45, -2, 0, 359, 45},
        {10, 89, 0, 3, 10, 90},
        {10, 1, 0, -3, 10, 0},
    };
    for (const row& r : rows) {
        fake.azimuth = r.azimuth;
        fake.altitude = r.altitude;
        // The velocity that gives this step after one integration without input.
        auto velocity_for = [](float step) { return step / control_dt / (1 - 8 * control_dt / 2); };
        s.surface_azimuth.velocity = velocity_for(r.azimuth_step);
        s.surface_altitude.velocity = velocity_for(r.altitude_step);
        EXPECT_TRUE(animation_step(s));
        EXPECT_NEAR(fake.azimuth, r.azimuth_after, 1e-3) << r.azimuth;
        EXPECT_NEAR(fake.altitude, r.altitude_after, 1e-3) << r.altitude;
    }
}

TEST_F(tick_fixture, surface_field_of_view_stays_within_limits) {
    fake.view = 0;
    struct row {
        float fov, step, expected;
    };
    // A positive step narrows the view: 0.03 / 1.5 = 0.02. From 0.011 the same step would give
    // about 0.007, and the angle stays where it was instead. At the wide end 150 is the limit.
    const row rows[] = {
        {0.011f, 0.5f, 0.011f}, {0.03f, 0.5f, 0.02f}, {150, -0.5f, 150}, {100, -0.5f, 150}};
    for (const row& r : rows) {
        fake.fov = r.fov;
        zoom_step(s, r.step);
        EXPECT_NEAR(fake.fov, r.expected, 1e-5) << r.fov << " " << r.step;
        // Expected even in the rows where the limit leaves the angle unchanged.
        EXPECT_TRUE(s.moving);
    }
}

TEST_F(tick_fixture, time_buttons_step_the_calendar_and_leave_real_time) {
    fake.jd = 2460341.5;
    fake.time_step = 6;
    fake.realtime = true;
    // Held without a new press, so stepping goes on for as long as the button is down.
    hold(button_r1, false);
    hold(button_l1, false);  // the plus side wins
    EXPECT_TRUE(navigate_tick(s));
    EXPECT_DOUBLE_EQ(fake.jd, 2460341.5 + 29);
    ASSERT_EQ(fake.steps.size(), 1u);
    EXPECT_EQ(fake.steps[0], std::make_pair(6, 1));
    // Real time has to end here, or the next clock refresh would replace the date just chosen.
    EXPECT_FALSE(fake.realtime);
    EXPECT_TRUE(s.moving);
}

TEST_F(tick_fixture, navigation_buttons_first_match_wins) {
    hold(button_start, true);
    hold(button_select, true);
    EXPECT_TRUE(navigate_tick(s));
    EXPECT_EQ(fake.mode, mode_title_pages);
    // Refills the tables between the two cases. The fake's mode is still the title pages, which
    // does not matter to navigate_tick when it is called directly.
    SetUp();
    hold(button_sqr, true);
    EXPECT_TRUE(navigate_tick(s));
    EXPECT_EQ(fake.label_toggles, 1);
    hold(button_sqr, false);  // held, not new
    EXPECT_FALSE(navigate_tick(s));
    EXPECT_EQ(fake.label_toggles, 1);
}

TEST_F(tick_fixture, arrow_key_turns_the_space_view) {
    controls.axes[0].value = 1000;
    process_input_tick(s);
    process_input_tick(s);
    EXPECT_LT(s.trackball_input[1], 0);
    EXPECT_NE(fake.orientation.w, 1.0);
    const double n = std::sqrt(
        fake.orientation.w * fake.orientation.w + fake.orientation.x * fake.orientation.x +
        fake.orientation.y * fake.orientation.y + fake.orientation.z * fake.orientation.z);
    // Turning must keep the quaternion at unit length, or errors would build up from tick to tick
    // and distort the view.
    EXPECT_NEAR(n, 1.0, 1e-12);
    EXPECT_FALSE(fake.redraws.empty());
}

TEST_F(tick_fixture, step_panel) {
    // The panel stays open while button_crs is held, and the other buttons choose what it adjusts.
    // Kind 2 goes with the eye separation, kind 1 with the time step.
    fake.mode = mode_step_panel;
    hold(button_crs, true);
    hold(button_l2, true);
    hold(button_r2, true);
    EXPECT_TRUE(step_panel_tick(s));
    EXPECT_FLOAT_EQ(fake.eye, 6.4f);  // both together reset it
    EXPECT_EQ(fake.panel_kind, 2);
    // Released first, so that the eye separation does not take the next tick as well.
    controls.buttons[button_l2] = controls.buttons[button_r2] = input_button{};
    hold(button_r1, true);
    fake.time_step = 9;
    EXPECT_TRUE(step_panel_tick(s));
    EXPECT_EQ(fake.time_step, 9);  // clamped; nothing sent
    EXPECT_EQ(fake.time_step_sets, 0);
    EXPECT_EQ(fake.panel_kind, 1);
    controls.buttons[button_r1] = input_button{};
    controls.axes[0].value = -1000;
    controls.axes[0].changed = 1;
    fake.magnification = 3;
    EXPECT_TRUE(step_panel_tick(s));
    EXPECT_EQ(fake.magnification, 3);
    // Letting go of the button closes the panel, and that tick still reports a change.
    controls.buttons[button_crs] = input_button{};
    EXPECT_TRUE(step_panel_tick(s));
    EXPECT_EQ(fake.mode, mode_navigate);
}

TEST_F(tick_fixture, orbit_camera_distance_has_a_floor) {
    fake.mode = mode_orbit_camera;
    s.near_z = 30;
    fake.orbit.distance = 50;
    controls.axes[2].value = 1000;
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(orbit_camera_tick(s));
    // Starting from 50, the distance stops at 45 while near_z is 30. The ticks spent at the floor
    // still return true because the axis is held; once it is released, the tick returns false.
    EXPECT_FLOAT_EQ(fake.orbit.distance, 45.0f);
    controls.axes[2].value = 0;
    EXPECT_FALSE(orbit_camera_tick(s));
    hold(button_select, true);
    EXPECT_TRUE(orbit_camera_tick(s));
    EXPECT_EQ(fake.mode, mode_navigate);
}

TEST_F(tick_fixture, fades_with_zero_duration_finish_at_once) {
    // A zero duration must end the fade in one step and not divide by zero.
    s.movie_fading_duration = 0;
    fake.global_fade = 0;
    s.title_fade_in = true;
    EXPECT_TRUE(animation_step(s));
    EXPECT_EQ(fake.global_fade, 1.0f);
    EXPECT_EQ(fake.title_fade, 1.0f);
    s.movie_fading_duration = 0.15f;
    fake.global_fade = 0;
    // With equal steps, each call adds at least about a tenth of the fade but less than a ninth:
    // nine calls stay below 1 and the tenth gets there.
    for (int i = 0; i < 9; ++i) animation_step(s);
    EXPECT_LT(fake.global_fade, 1.0f);
    animation_step(s);
    EXPECT_NEAR(fake.global_fade, 1.0f, 1e-5);
}

TEST_F(tick_fixture, real_time_clock_refreshes_at_once_then_every_100_ms) {
    fake.realtime = true;
    fake.now = -50;  // the monotonic clock may start anywhere
    animation_step(s);
    EXPECT_EQ(fake.now_refreshes, 1);
    // The first refresh was at -50. At 50 exactly 100 ms have passed, which is not enough; 51
    // refreshes. From there 150 is 99 ms on and 152 is 101, so just the latter refreshes again.
    const int times[] = {0, 50, 51, 150, 152};
    const int expected[] = {1, 1, 2, 2, 3};
    for (int i = 0; i < 5; ++i) {
        fake.now = times[i];
        animation_step(s);
        EXPECT_EQ(fake.now_refreshes, expected[i]) << times[i];
    }
}

TEST_F(tick_fixture, speed_factor_ignores_a_broken_distance) {
    fake.radius = 1;
    // For zero, negative, NaN and infinite distances the factor is exactly 1, so whatever is
    // multiplied by it stays finite and unchanged.
    const double distances[] = {0.0, -1.0, std::nan(""), INFINITY};
    for (double d : distances) {
        fake.distance = d;
        EXPECT_EQ(navigation_speed_factor(s), 1.0f) << d;
    }
}

TEST(trackball, drag_rotation_is_identity_without_motion_and_turns_with_it) {
    // The trackball keeps its viewport and starting point between calls, so both must be set
    // before a drag is measured. (100, 50) is the centre of the 200 by 100 area. An unmoved
    // pointer gives w = 1, no rotation.
    set_trackball_viewport(200, 100);
    trackball_begin(100, 50);
    const quatf still = trackball_drag_rotation(100, 50);
    EXPECT_FLOAT_EQ(still.w, 1.0f);
    const quatf turned = trackball_drag_rotation(150, 50);
    EXPECT_LT(turned.w, 1.0f);
    EXPECT_GT(std::fabs(turned.y), 0.0f);  // a sideways drag turns about the vertical
    EXPECT_NEAR(turned.x, 0.0f, 1e-6);
}

TEST_F(tick_fixture, the_open_menu_takes_the_tick) {
    fake.mode = mode_menu;
    int ticks = 0;
    bool move = false;
    s.world.menu_tick = [&](const input_tables& c, bool& moving) {
        ++ticks;
        // Compares addresses: the menu must get the live tables, not a copy.
        EXPECT_EQ(&c, &controls);
        moving = move;
        return move;
    };
    hold(button_cir, true);  // opens nothing: the menu is open
    process_input_tick(s);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(fake.redraws.empty());
    move = true;
    process_input_tick(s);
    EXPECT_EQ(fake.redraws, (std::vector<bool>{true}));
    // Then one still frame once the cursor rests.
    move = false;
    process_input_tick(s);
    EXPECT_EQ(fake.redraws, (std::vector<bool>{true, false}));
    EXPECT_EQ(fake.mode, mode_menu);
}
