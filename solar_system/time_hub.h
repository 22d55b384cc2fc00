#pragma once
// The simulated clock and the one place through which every date change reaches the solar
// system. Dates are Julian dates in days, UT.
//
// Locking: update_time and everything it writes (solar_system_state, the minor planets, the
// spacecraft, the target point) belong to scene_lock. Every caller of update_time,
// apply_pending_time and set_time_immediately holds it: the frame (which also holds it while
// it draws), the tick, and the listener when it applies a received command. set_pending_time
// and the time_state getters and setters need no lock.
#include <array>
#include <atomic>
#include <mutex>

#include "core/scene_lock.h"

struct time_state {
    std::atomic<double> current_jd{0.0};
    std::atomic<double> pending_jd{0.0};
    std::atomic<bool> pending{false};
    std::atomic<double> time_zone_hours{9.0};  // local = UT + hours / 24
};

extern time_state simulation_time;

double current_julian_date();
// Stores the date, then raises the flag: a frame never applies a half-written date.
void set_pending_time(double jd);
// The start of every frame that draws the 3-D view: applies a pending date (not forced) and
// refreshes the satellites' orbit lines. Returns whether a date was pending.
bool apply_pending_time();
// Sets the date at once with a forced recomputation and rebuilds the orbit lines.
void set_time_immediately(double jd);
// Today at 20:00 local time, as a UT Julian date, for a clock reading now_jd (UT).
double start_julian_date(double now_jd, double time_zone_hours);

// Recomputes orientations (when the date moved by 0.01 s or more, or the orientation force
// flag is raised), planet and satellite positions (when the date moved, or forced), the minor
// planets and spacecraft, and moves the target. force_orientations raises the orientation
// force flag first: landing, take-off and a new magnification need fresh frames at once.
void update_time(double jd, bool forced, bool force_orientations = false);
void raise_orientation_force_flag();

// The time steps: one field of the calendar date changes by `amount`.
enum class calendar_field { second, minute, hour, day, month, year };
struct time_step_entry {
    calendar_field field;
    int amount;
};
constexpr int time_step_count = 10;
extern const std::array<time_step_entry, time_step_count> time_step_table;
// jd moved by direction (+1 or -1) times step `index` on the calendar; overflowing fields carry
// (31 January + 1 month is 3 March, or 2 March in a leap year). An index outside the table
// leaves jd as it is.
double step_julian_date(double jd, int index, int direction);
