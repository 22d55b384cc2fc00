/*
 * Tests the conversions between calendar fields and Julian dates, along with the derived unit
 * constants and the turning of a signed degree, minute and second angle into degrees. Most date
 * tests convert fields to a day number and back, so the two directions check each other, while a
 * table of known dates pins both to outside values. Further tests cover fields outside their
 * ranges, leap years, cycle ends, rounding to the millisecond and non-finite input. The last one
 * compares the current time with the system clock.
 */
#include "foundation/astro.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <limits>

namespace {

// One instant in both forms. Julian days begin at noon, so a midnight row ends in .5 and a noon
// row is whole: 1900-01-01 0h is 2415020.5 and 2000-01-01 12h is 2451545.0.
struct date_row {
    int year, month, day, hour, minute;
    double second;
    double jd;
};

// Published Julian dates (Meeus, Astronomical Algorithms, ch. 7; IAU epochs), proleptic Gregorian.
const date_row known_dates[] = {
    {2000, 1, 1, 12, 0, 0, 2451545.0},         // J2000.0
    {1, 1, 1, 0, 0, 0, 1721425.5},             // first day of the era
    {1957, 10, 4, 19, 28, 34, 2436116.31150},  // Sputnik 1 launch, UT
    {1987, 1, 27, 0, 0, 0, 2446822.5},
    {1987, 6, 19, 12, 0, 0, 2446966.0},
    {1988, 6, 19, 12, 0, 0, 2447332.0},
    {1900, 1, 1, 0, 0, 0, 2415020.5},
    {1600, 12, 31, 0, 0, 0, 2305812.5},
    {1858, 11, 17, 0, 0, 0, 2400000.5},  // MJD 0
    {1970, 1, 1, 0, 0, 0, 2440587.5},    // Unix epoch
    {2000, 2, 29, 0, 0, 0, 2451603.5},
    {-4713, 11, 24, 12, 0, 0, 0.0},  // JD 0 in the proleptic Gregorian calendar
};

// The tolerance applies to the seconds alone and the other fields must match exactly. A time that
// slips from 12:00:00 to 11:59:59.99998 therefore fails on hour and minute, however wide the
// tolerance is.
void expect_calendar(const calendar_time& t, int year, int month, int day, int hour, int minute,
                     double second, double second_tolerance = 1e-9) {
    EXPECT_EQ(t.year, year);
    EXPECT_EQ(t.month, month);
    EXPECT_EQ(t.day, day);
    EXPECT_EQ(t.hour, hour);
    EXPECT_EQ(t.minute, minute);
    EXPECT_NEAR(t.second, second, second_tolerance);
}

}  // namespace

TEST(astro_units, derived_constants_match_published_values) {
    const astro_unit_constants& c = astro_units();
    EXPECT_NEAR(c.pc_m, 3.0856775814913673e16, 1e3);  // IAU 2015 B2
    // A light year is the distance light covers in a Julian year of 365.25 days, here in metres,
    // about 9.4607e15.
    EXPECT_DOUBLE_EQ(c.ly_m, 365.25 * 86400.0 * 299792458.0);
    // Floats of this size lie 1/64 apart, so 0.02 leaves room for about one rounding step.
    EXPECT_NEAR(c.pc_in_au, 206264.806f, 0.02f);
    EXPECT_NEAR(c.pc_in_ly, 3.26156378f, 1e-6f);
    EXPECT_NEAR(c.ly_in_pc, 0.306601394f, 1e-7f);
    EXPECT_NEAR(c.au_in_pc, 4.84813681e-6f, 1e-13f);
    EXPECT_NEAR(c.au_km, 1.4959787e8f, 10.0f);
    EXPECT_FLOAT_EQ(c.au_km_inv * c.au_km, 1.0f);
    EXPECT_FLOAT_EQ(c.pc_km_inv * c.pc_km, 1.0f);
    EXPECT_FLOAT_EQ(c.ly_km_inv * c.ly_km, 1.0f);
    EXPECT_FLOAT_EQ(c.galactic_centre.ra_deg, 266.41684f);
    EXPECT_NEAR(c.galactic_centre.dec_deg, -29.0078f, 1e-4f);
    EXPECT_FLOAT_EQ(c.galactic_north_pole.ra_deg, 192.85f);
    EXPECT_NEAR(c.galactic_north_pole.dec_deg, 27.13333f, 1e-4f);
    EXPECT_EQ(&astro_units(), &c);  // one shared block
}

// In the first row both the degrees field and the flag are negative, and the result must still be
// negative: -(29 + 0/60 + 28.069/3600) = -29.0077969. The two signs must not cancel.
TEST(dms_to_degrees, sign_flag_and_fields) {
    struct row {
        dms_angle angle;
        float degrees;
    } rows[] = {
        {{true, -29, 0, 28.069f}, -29.0077969f},
        {{false, 27, 8, 0.0f}, 27.1333333f},
        {{true, 0, 30, 0.0f}, -0.5f},  // the sign lives only in the flag
        {{true, 0, 0, 36.0f}, -0.01f},
        {{false, 0, 0, 0.0f}, 0.0f},
        {{false, 359, 59, 59.0f}, 359.9997222f},
    };
    for (const row& r : rows) {
        // The right ascension starts at an arbitrary value so that the check below can show the
        // conversion writes only the declination.
        equatorial_direction pair{123.0f, 0.0f};
        dms_to_degrees(r.angle, pair);
        // Floats just under 360 are about 3.1e-5 apart, so for the 359.9997 row this tolerance
        // accepts no neighbouring float. Near 29 it allows about ten steps.
        EXPECT_NEAR(pair.dec_deg, r.degrees, 2e-5f);
        EXPECT_EQ(pair.ra_deg, 123.0f);
    }
}

TEST(julian_date, known_dates_both_ways) {
    for (const date_row& r : known_dates) {
        SCOPED_TRACE(testing::Message() << r.year << "-" << r.month << "-" << r.day);
        // 1e-5 of a day is 0.864 seconds. The Sputnik row needs some slack because its day number
        // is rounded to five places: .31150 stands for 19:28:33.6, which is also why the way back
        // allows half a second.
        EXPECT_NEAR(julian_date_from_calendar(r.year, r.month, r.day, r.hour, r.minute, r.second),
                    r.jd, 1e-5);
        expect_calendar(calendar_from_julian_date(r.jd), r.year, r.month, r.day, r.hour, r.minute,
                        r.second, 0.5);
    }
    // The exact Sputnik time comes back to the second.
    const double sputnik = julian_date_from_calendar(1957, 10, 4, 19, 28, 34);
    // A double near 2.4 million resolves about 40 microseconds of a day, so the tolerance of 1e-9
    // seconds holds only because the conversion back rounds to the millisecond.
    expect_calendar(calendar_from_julian_date(sputnik), 1957, 10, 4, 19, 28, 34.0, 1e-9);
}

TEST(julian_date, record_form_matches_field_form) {
    const calendar_time t{2024, 7, 15, 3, 45, 12.25};
    EXPECT_EQ(calendar_to_julian_date(t), julian_date_from_calendar(2024, 7, 15, 3, 45, 12.25));
}

// Months carry into years by floor division, also below zero. Month -12 of 2023, counted from
// month zero of year 0, is 2023 * 12 - 13 = 24263, which is 2021 * 12 + 11 and so December 2021.
// Division that rounds towards zero would go wrong for negative months.
TEST(julian_date, months_and_fields_outside_their_ranges_normalise) {
    struct row {
        int year, month, day, hour, minute;
        double second;
        int same_year, same_month, same_day;
    } rows[] = {
        {2023, 0, 15, 0, 0, 0, 2022, 12, 15},  // month 0 is December before
        {2023, 13, 15, 0, 0, 0, 2024, 1, 15},
        {2023, 14, 3, 0, 0, 0, 2024, 2, 3},
        {2023, -12, 1, 0, 0, 0, 2021, 12, 1},  // December two years back
        {2023, -11, 1, 0, 0, 0, 2022, 1, 1},
        {2023, -1, 1, 0, 0, 0, 2022, 11, 1},
        {2023, 25, 1, 0, 0, 0, 2025, 1, 1},
        {2023, 1, 32, 0, 0, 0, 2023, 2, 1},  // days simply add
        {2023, 3, 0, 0, 0, 0, 2023, 2, 28},
        {2024, 3, 0, 0, 0, 0, 2024, 2, 29},
        {2023, 1, 1, 48, 0, 0, 2023, 1, 3},  // hours, minutes and seconds add too
        {2023, 1, 2, 0, -1440, 0, 2023, 1, 1},
        {2023, 1, 1, 0, 0, 86400.0 * 31, 2023, 2, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.year << " " << r.month << " " << r.day);
        // Exact equality is fair because each row's time fields add up to whole days, such as
        // -1440 minutes for one day back.
        EXPECT_EQ(julian_date_from_calendar(r.year, r.month, r.day, r.hour, r.minute, r.second),
                  julian_date_from_calendar(r.same_year, r.same_month, r.same_day, 0, 0, 0));
    }
}

// Taking 1 from INT_MIN overflows an int, so the month arithmetic needs a wider type. The
// comparison at the end would expose a result that wrapped round to the wrong side.
TEST(julian_date, extreme_months_stay_defined) {
    const double low = julian_date_from_calendar(2000, INT_MIN, 1, 0, 0, 0);
    const double high = julian_date_from_calendar(2000, INT_MAX, 1, 0, 0, 0);
    EXPECT_TRUE(std::isfinite(low));
    EXPECT_TRUE(std::isfinite(high));
    EXPECT_LT(low, high);
}

TEST(julian_date, leap_years) {
    struct row {
        long long year;
        bool leap;
    } rows[] = {{2000, true}, {1900, false}, {2100, false}, {2024, true}, {2023, false},
                {0, true},    {-4, true},    {-100, false}, {-400, true}, {1600, true}};
    // Year 0 exists here and negative years follow the same rule: -400 is divisible by 400 and is
    // a leap year, -100 is not.
    for (const row& r : rows) EXPECT_EQ(is_leap_year(r.year), r.leap) << r.year;

    // 2100-02-28 plus one day is 1 March; 2000-02-29 exists; so does 29 February of year 0.
    const double feb28_2100 = julian_date_from_calendar(2100, 2, 28, 0, 0, 0);
    expect_calendar(calendar_from_julian_date(feb28_2100 + 1), 2100, 3, 1, 0, 0, 0);
    expect_calendar(calendar_from_julian_date(julian_date_from_calendar(2000, 2, 29, 6, 0, 0)),
                    2000, 2, 29, 6, 0, 0);
    expect_calendar(calendar_from_julian_date(julian_date_from_calendar(0, 2, 29, 0, 0, 0)), 0, 2,
                    29, 0, 0, 0);
    // 1900 has no 29 February, so the extra day runs on into March instead of being rejected.
    EXPECT_EQ(julian_date_from_calendar(1900, 2, 29, 0, 0, 0),
              julian_date_from_calendar(1900, 3, 1, 0, 0, 0));
}

TEST(julian_date, ends_of_years_and_cycles_convert_back) {
    // 31 December of each 400-year cycle end, of plain century years and of ordinary years,
    // at the first and the last moment of the day.
    for (int year : {400, 800, 1200, 1600, 2000, 2400, 100, 1900, 2100, 1999, 2004, 0, -400}) {
        SCOPED_TRACE(year);
        // A 400-year cycle has 146097 days, one more than four centuries of 36524. Plain division
        // would put its last day in a fifth century, and the last day of a four-year cycle in a
        // fifth year, so these dates are where a conversion breaks first.
        const double start = julian_date_from_calendar(year, 12, 31, 0, 0, 0);
        expect_calendar(calendar_from_julian_date(start), year, 12, 31, 0, 0, 0);
        expect_calendar(calendar_from_julian_date(start + 86399.5 / 86400.0), year, 12, 31, 23, 59,
                        59.5, 1e-6);
        expect_calendar(calendar_from_julian_date(start + 1), year + 1, 1, 1, 0, 0, 0);
    }
}

TEST(julian_date, every_whole_minute_comes_back_whole) {
    // Truncating the day fraction turned about half of all whole minutes into xx:59.99998.
    for (int day : {1, 2, 3}) {
        for (int minute_of_day = 0; minute_of_day < 1440; ++minute_of_day) {
            const int hour = minute_of_day / 60;
            const int minute = minute_of_day % 60;
            // Most minutes are not exact binary fractions of a day, so the stored value may lie
            // some microseconds before the minute it means. The seconds must still come back as
            // exactly 0.
            const double jd = julian_date_from_calendar(2026, 12, day, hour, minute, 0);
            const calendar_time t = calendar_from_julian_date(jd);
            ASSERT_EQ(t.day, day);
            ASSERT_EQ(t.hour, hour);
            ASSERT_EQ(t.minute, minute);
            ASSERT_EQ(t.second, 0.0);
        }
    }
}

// Rounding must happen before the time is split into fields. 59.9997 seconds rounds to 60.000, and
// the carry then runs through minute, hour, day, month and year.
TEST(julian_date, fractions_of_a_second_round_to_the_millisecond_with_carry) {
    const double base = julian_date_from_calendar(2026, 12, 31, 23, 59, 0);
    expect_calendar(calendar_from_julian_date(base + 59.9 / 86400.0), 2026, 12, 31, 23, 59, 59.9,
                    1e-9);
    expect_calendar(calendar_from_julian_date(base + 59.999 / 86400.0), 2026, 12, 31, 23, 59,
                    59.999, 1e-9);
    // Less than half a millisecond before midnight carries into the new year.
    expect_calendar(calendar_from_julian_date(base + 59.9997 / 86400.0), 2027, 1, 1, 0, 0, 0);
}

TEST(julian_date, non_finite_input_gives_a_valid_date) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double jd : {nan, inf, -inf, 1e300, -1e300}) {
        // Converting NaN, an infinity or a huge double to an integer type is undefined in C++, so
        // the input has to be limited first. The year is left unchecked here.
        const calendar_time t = calendar_from_julian_date(jd);
        EXPECT_GE(t.month, 1);
        EXPECT_LE(t.month, 12);
        EXPECT_GE(t.day, 1);
        EXPECT_LE(t.day, 31);
        EXPECT_LE(t.hour, 23);
        EXPECT_LE(t.minute, 59);
    }
    expect_calendar(calendar_from_julian_date(nan), 1, 1, 1, 0, 0, 0);
}

TEST(julian_date, now_follows_the_system_clock) {
    const double unix_days = static_cast<double>(std::time(nullptr)) / 86400.0;
    EXPECT_NEAR(julian_date_now(), 2440587.5 + unix_days, 5.0 / 86400.0);

    const double before = julian_date_now();
    const calendar_time tokyo = calendar_now_with_offset(9);
    const double after = julian_date_now();
    // Taking the nine hours off again gives UTC, which must lie between the two readings around
    // the call. The 2 ms of slack covers the rounding of the calendar form to whole milliseconds.
    const double shifted = calendar_to_julian_date(tokyo) - 9.0 / 24.0;
    EXPECT_GE(shifted, before - 0.002 / 86400.0);
    EXPECT_LE(shifted, after + 0.002 / 86400.0);
}
