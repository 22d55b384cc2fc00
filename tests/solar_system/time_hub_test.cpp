/*
 * Checks how a new date enters the solar system state. A setter leaves the date pending, the next
 * frame applies it under scene_lock, and the update recomputes positions and orientations only
 * when the date has moved far enough or a force flag asks for it. Stepping a date and choosing the
 * start date are tested first, as they need none of that state. Several later tests overwrite a
 * stored result with a marker and run an update: whether the marker survives shows if the
 * recomputation ran.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "core/display_settings.h"
#include "solar_fixture.h"
#include "solar_system/orientations.h"
#include "solar_system/satellites.h"

namespace {

class time_hub : public fresh_solar_system {};

// Julian dates count days, so this is one second as a fraction of a day.
constexpr double second = 1.0 / 86400.0;

TEST(time_steps, each_step_moves_its_calendar_field) {
    const double start = julian_date_from_calendar(2023, 1, 31, 12, 0, 0);
    // Indices 0 to 9 step by ten seconds, one minute, ten minutes, an hour, a day, a week, a
    // month, a year, ten years and a hundred years.
    const struct {
        int index;
        int year, month, day, hour, minute;
        double second;
    } forward[] = {
        {0, 2023, 1, 31, 12, 0, 10}, {1, 2023, 1, 31, 12, 1, 0}, {2, 2023, 1, 31, 12, 10, 0},
        {3, 2023, 1, 31, 13, 0, 0},  {4, 2023, 2, 1, 12, 0, 0},  {5, 2023, 2, 7, 12, 0, 0},
        {6, 2023, 3, 3, 12, 0, 0},  // 31 February carries into March
        {7, 2024, 1, 31, 12, 0, 0},  {8, 2033, 1, 31, 12, 0, 0}, {9, 2123, 1, 31, 12, 0, 0},
    };
    for (const auto& r : forward) {
        const double expected =
            julian_date_from_calendar(r.year, r.month, r.day, r.hour, r.minute, r.second);
        // Near 2.46 million days a double resolves about 40 microseconds, so a tolerance of one
        // millisecond absorbs rounding but still catches a step that is wrong by a second.
        EXPECT_NEAR(step_julian_date(start, r.index, +1), expected, 1e-3 * second) << r.index;
    }
    // In a leap year 31 February runs over by two days instead of three, which gives 2 March.
    EXPECT_NEAR(step_julian_date(julian_date_from_calendar(2024, 1, 31, 0, 0, 0), 6, +1),
                julian_date_from_calendar(2024, 3, 2, 0, 0, 0), 1e-3 * second);
    EXPECT_NEAR(step_julian_date(start, 6, -1), julian_date_from_calendar(2022, 12, 31, 12, 0, 0),
                1e-3 * second);
    EXPECT_NEAR(step_julian_date(start, 0, -1), start - 10 * second, 1e-3 * second);
    // An index outside the table must return the date untouched, hence the exact comparison.
    EXPECT_EQ(step_julian_date(start, 10, +1), start);
    EXPECT_EQ(step_julian_date(start, -1, +1), start);
    EXPECT_EQ(settings.time_step.load(), 2);  // ten minutes at start
}

TEST(start_time, today_at_twenty_hours_local) {
    // The local day can differ from the UT day: 16 h UT in zone +9 is already 01:00 on 2 January,
    // and 2 h UT in zone -5 is still 21:00 on 31 December.
    const struct {
        int hour_ut;    // on 2024-01-01
        double zone;    // hours
        int day_local;  // the local calendar day of that instant
    } rows[] = {{12, 9, 1}, {16, 9, 2}, {2, -5, 31}, {23, 0, 1}};
    for (const auto& r : rows) {
        const double now = julian_date_from_calendar(2024, 1, 1, r.hour_ut, 0, 0);
        const int month = r.day_local == 31 ? 12 : 1, year = r.day_local == 31 ? 2023 : 2024;
        const double expected =
            julian_date_from_calendar(year, month, r.day_local, 20, 0, 0) - r.zone / 24.0;
        EXPECT_NEAR(start_julian_date(now, r.zone), expected, 1e-3 * second) << r.hour_ut;
    }
}

TEST_F(time_hub, pending_time_is_applied_by_the_next_frame_only) {
    std::lock_guard<std::mutex> lock(scene_lock);
    EXPECT_FALSE(apply_pending_time());
    EXPECT_EQ(current_julian_date(), 0.0);
    EXPECT_EQ(solar_system.last_position_date, 0.0);

    // The setter is called while this thread holds scene_lock. That mutex is not recursive, so the
    // setter must not lock it.
    set_pending_time(2451545.0);
    EXPECT_EQ(current_julian_date(), 0.0);
    EXPECT_TRUE(apply_pending_time());
    EXPECT_EQ(current_julian_date(), 2451545.0);
    EXPECT_EQ(solar_system.last_position_date, 2451545.0);
    EXPECT_GT(norm(planet_position(2)), 0.0);
    EXPECT_FALSE(apply_pending_time());

    set_pending_time(2451546.0);
    set_pending_time(2451547.0);  // the later date wins
    EXPECT_TRUE(apply_pending_time());
    EXPECT_EQ(current_julian_date(), 2451547.0);
}

TEST_F(time_hub, changes_under_a_hundredth_of_a_second_recompute_nothing) {
    run_update(2451545.0, false);
    const vec3d earth = planet_position(2);
    const mat3d frame = planet_body_frame(2);
    run_update(2451545.0 + 0.009 * second, false);
    EXPECT_EQ(solar_system.last_position_date, 2451545.0);
    EXPECT_EQ(solar_system.last_orientation_date, 2451545.0);
    EXPECT_EQ(planet_position(2).x, earth.x);
    EXPECT_EQ(planet_body_frame(2).m[0][0], frame.m[0][0]);
    // The difference is taken from the last computed date, not the last requested one. Measured
    // from the previous request it would be 0.002 s, and nothing would be recomputed; small steps
    // therefore add up until they pass the limit.
    run_update(2451545.0 + 0.011 * second, false);
    EXPECT_EQ(solar_system.last_position_date, 2451545.0 + 0.011 * second);
    EXPECT_EQ(solar_system.last_orientation_date, 2451545.0 + 0.011 * second);
}

TEST_F(time_hub, forced_update_recomputes_positions_but_not_orientations) {
    run_update(2451545.0, false);
    const vec3d earth = planet_position(2);
    solar_system.planet_positions[2] = {};
    solar_system.planet_body_frames[2].m[0][0] = 42.0;
    run_update(2451545.0, true);
    EXPECT_EQ(planet_position(2).x, earth.x);
    EXPECT_EQ(planet_body_frame(2).m[0][0], 42.0);
}

TEST_F(time_hub, orientation_force_flag_recomputes_the_frames_at_the_same_date) {
    run_update(2451545.0, false);
    const double expected = planet_body_frame(2).m[0][0];
    solar_system.planet_body_frames[2].m[0][0] = 42.0;
    run_update(2451545.0, true, true);
    EXPECT_EQ(planet_body_frame(2).m[0][0], expected);
    solar_system.planet_body_frames[2].m[0][0] = 42.0;
    // The raised flag works even through an unforced update at the same date, and that update uses
    // it up, so later frames do not keep recomputing.
    raise_orientation_force_flag();
    run_update(2451545.0, false);
    EXPECT_EQ(planet_body_frame(2).m[0][0], expected);
    EXPECT_FALSE(solar_system.orientation_force);
}

// Every ordered comparison with NaN is false. The update must therefore skip when the difference
// is small, rather than recompute when it is large, or a NaN date would freeze the frames.
TEST_F(time_hub, a_nan_date_difference_recomputes_the_orientations) {
    run_update(2451545.0, false);
    solar_system.last_orientation_date = std::nan("");
    solar_system.planet_body_frames[2].m[0][0] = 42.0;
    run_update(2451545.0, false);
    EXPECT_NE(planet_body_frame(2).m[0][0], 42.0);
}

TEST_F(time_hub, set_time_immediately_recomputes_at_once) {
    std::lock_guard<std::mutex> lock(scene_lock);
    set_time_immediately(2460000.5);
    EXPECT_EQ(current_julian_date(), 2460000.5);
    EXPECT_EQ(solar_system.last_position_date, 2460000.5);
    EXPECT_EQ(solar_system.last_orientation_date, 2460000.5);
}

TEST_F(time_hub, setters_on_other_threads_hand_over_whole_dates) {
    // Writers on two threads; the frame applies under the lock whenever a date is pending.
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([w] {
            // The writers do not take scene_lock, so a date can arrive at any moment between or
            // during the frames below.
            for (int k = 0; k < 200; ++k) set_pending_time(2451545.0 + w * 1000 + k);
        });
    for (int k = 0; k < 100; ++k) {
        std::lock_guard<std::mutex> lock(scene_lock);
        apply_pending_time();
    }
    for (std::thread& t : writers) t.join();
    std::lock_guard<std::mutex> lock(scene_lock);
    apply_pending_time();
    const double jd = current_julian_date();
    // Each writer ends on k = 199, so whichever wrote last leaves one of these two dates. A value
    // mixed from two writes, or a lost final write, would show up as another number.
    EXPECT_TRUE(jd == 2451545.0 + 199 || jd == 2451545.0 + 1199) << jd;
    EXPECT_EQ(solar_system.last_position_date, jd);
}

}  // namespace
