/*
 * Checks that the start time is 20:00 local time on the date the observer's own clock shows,
 * converted back to UT.
 */
#include "core/start_time.h"

#include <gtest/gtest.h>

#include "foundation/astro.h"

TEST(start_time, twenty_hours_local_of_the_local_date) {
    struct row {
        const char* what;
        int year, month, day, hour, minute;  // now, UT
        // Hours to add to UT for local time, negative in the west. At -5, 03:00 UT on 1 March is
        // 22:00 on 28 February, and 20:00 that evening is 01:00 UT on 1 March.
        double time_zone;
        int start_year, start_month, start_day, start_hour;  // expected start, UT
    };
    const row rows[] = {
        {"Japan, afternoon UT is late evening there", 2026, 12, 21, 13, 0, 9, 2026, 12, 21, 11},
        {"Japan, past local midnight", 2026, 12, 21, 20, 0, 9, 2026, 12, 22, 11},
        {"UT itself, just before midnight", 2026, 12, 31, 23, 59, 0, 2026, 12, 31, 20},
        {"west of Greenwich, still yesterday locally", 2026, 3, 1, 3, 0, -5, 2026, 3, 1, 1},
        {"half-hour zone across a month end", 2026, 4, 30, 19, 0, 5.5, 2026, 5, 1, 14},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const double now = julian_date_from_calendar(r.year, r.month, r.day, r.hour, r.minute, 0);
        const double start = start_julian_date(now, r.time_zone);
        const calendar_time c = calendar_from_julian_date(start);
        EXPECT_EQ(c.year, r.start_year);
        EXPECT_EQ(c.month, r.start_month);
        EXPECT_EQ(c.day, r.start_day);
        // 20:00 local, given back in UT (the half-hour zone ends at :30).
        const double hours = c.hour + c.minute / 60.0;
        // The 5.5 hour zone starts at 14:30 UT, and the hour column holds whole hours only, so its
        // half hour is added here.
        EXPECT_NEAR(hours, r.start_hour + (r.time_zone == 5.5 ? 0.5 : 0.0), 1e-6);
    }
}
