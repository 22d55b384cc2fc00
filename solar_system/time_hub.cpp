/*
 * Keeps the simulated date and carries a change of it through to the solar system. A date arrives
 * either through set_pending_time, to be picked up by apply_pending_time, or at once through
 * set_time_immediately; both routes end in update_time. That function refreshes orientations, then
 * body positions, then the target, which reads those positions. The calendar helpers only compute
 * dates and leave the clock alone.
 */
#include "solar_system/time_hub.h"

#include <cmath>

#include "core/view_targets.h"
#include "foundation/astro.h"
#include "solar_system/minor_planets.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"
#include "solar_system/spacecraft.h"
#include "solar_system/target_position.h"

time_state simulation_time;

namespace {

constexpr double min_orientation_change_days = 1.1574074074074074e-7;  // 0.01 s

}  // namespace

// The position in this table is the index taken by step_julian_date. Keep the entry count equal to
// time_step_count: missing entries would be zero-filled and step by nothing.
const std::array<time_step_entry, time_step_count> time_step_table = {{
    {calendar_field::second, 10},
    {calendar_field::minute, 1},
    {calendar_field::minute, 10},
    {calendar_field::hour, 1},
    {calendar_field::day, 1},
    {calendar_field::day, 7},
    {calendar_field::month, 1},
    {calendar_field::year, 1},
    {calendar_field::year, 10},
    {calendar_field::year, 100},
}};

double current_julian_date() {
    return simulation_time.current_jd.load();
}

void set_pending_time(double jd) {
    simulation_time.pending_jd.store(jd);
    simulation_time.pending.store(true);
}

bool apply_pending_time() {
    // The flag is cleared before the date is read. A date stored in between is then used now and
    // raises the flag again for the next call, whereas clearing afterwards could lose it.
    if (!simulation_time.pending.exchange(false)) return false;
    const double jd = simulation_time.pending_jd.load();
    simulation_time.current_jd.store(jd);
    update_time(jd, false);
    update_satellite_orbits(jd);
    return true;
}

void set_time_immediately(double jd) {
    simulation_time.current_jd.store(jd);
    update_time(jd, true);
    rebuild_orbit_lines();
}

double start_julian_date(double now_jd, double time_zone_hours) {
    const double shift = time_zone_hours / 24.0;
    // The shift finds the local calendar day, which may differ from the UT day: at UT + 9, 16:00
    // UT on 5 March is already 6 March, so the result is 6 March 11:00 UT.
    const calendar_time local = calendar_from_julian_date(now_jd + shift);
    return julian_date_from_calendar(local.year, local.month, local.day, 20, 0, 0.0) - shift;
}

void raise_orientation_force_flag() {
    solar_system.orientation_force = true;
}

void update_time(double jd, bool forced, bool force_orientations) {
    if (force_orientations) raise_orientation_force_flag();
    bool recompute = solar_system.orientation_force;
    if (recompute) {
        // The flag serves one update; lowering it here lets later calls go by the date again.
        solar_system.orientation_force = false;
    } else {
        // A NaN difference compares false and so recomputes.
        recompute =
            !(std::fabs(jd - solar_system.last_orientation_date) < min_orientation_change_days);
    }
    if (recompute) {
        update_planet_orientations(jd);
        update_satellite_orientations(jd);
        // Stored only after a recomputation, so steps shorter than 0.01 s add up until they pass
        // the threshold.
        solar_system.last_orientation_date = jd;
    }
    update_solar_system(jd, forced);
    update_minor_planet_positions(jd);
    update_spacecraft_positions(jd);
    // Must come last, since the target point is copied from the positions updated above.
    update_target_position();
}


double step_julian_date(double jd, int index, int direction) {
    if (index < 0 || index >= time_step_count) return jd;
    const time_step_entry& step = time_step_table[index];
    const calendar_time t = calendar_from_julian_date(jd);
    int year = t.year, month = t.month, day = t.day, hour = t.hour, minute = t.minute;
    double second = t.second;
    // A direction of 0 counts as forward.
    const int amount = step.amount * (direction < 0 ? -1 : 1);
    switch (step.field) {
        case calendar_field::second:
            second += amount;
            break;
        case calendar_field::minute:
            minute += amount;
            break;
        case calendar_field::hour:
            hour += amount;
            break;
        case calendar_field::day:
            day += amount;
            break;
        case calendar_field::month:
            month += amount;
            break;
        case calendar_field::year:
            year += amount;
            break;
    }
    // Fields may be out of range here, such as minute 65 after 55 + 10; the conversion carries
    // them into the next field.
    return julian_date_from_calendar(year, month, day, hour, minute, second);
}
