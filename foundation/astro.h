#pragma once
// Unit constants, sexagesimal angles and Julian dates. Scene coordinates are parsecs, body sizes
// kilometres; dates are proleptic Gregorian and Julian dates are days (a day begins at noon).
#include <cstdint>

// Equatorial direction (J2000), both angles in degrees.
struct equatorial_direction {
    float ra_deg = 0;
    float dec_deg = 0;
};

struct astro_unit_constants {
    double au_m = 0;  // metres in one astronomical unit
    double ly_m = 0;  // metres in one Julian light year
    double pc_m = 0;  // metres in one parsec
    float au_km = 0;
    float au_km_inv = 0;
    float ly_km = 0;
    float ly_km_inv = 0;
    float pc_km = 0;
    float pc_km_inv = 0;
    float au_in_pc = 0;  // one astronomical unit in parsecs
    float pc_in_au = 0;
    float pc_in_ly = 0;
    float ly_in_pc = 0;
    equatorial_direction galactic_centre;
    equatorial_direction galactic_north_pole;
};

// Computes the block; the derived fields are filled after pc_m, in declaration order.
astro_unit_constants init_astro_unit_constants();

// The one shared block, built on first use so that no static-initialisation order matters.
const astro_unit_constants& astro_units();

// A signed sexagesimal angle. degrees carries its own sign; the sign of an angle between -1 and
// 0 degrees lives only in the flag.
struct dms_angle {
    bool negative = false;
    std::int16_t degrees = 0;
    std::int16_t minutes = 0;
    float seconds = 0;
};

// Writes the angle in decimal degrees into the declination of the pair; ra is left alone.
void dms_to_degrees(const dms_angle& angle, equatorial_direction& pair);

struct calendar_time {
    std::int32_t year = 2000;  // astronomical numbering: year 0 precedes year 1
    std::uint8_t month = 1;    // 1..12
    std::uint8_t day = 1;      // 1..31
    std::uint8_t hour = 12;    // 0..23
    std::uint8_t minute = 0;   // 0..59
    double second = 0;
};

bool is_leap_year(std::int64_t year);

// Day, hour, minute and second may lie outside their ranges and simply add; months outside
// 1..12 move the year.
double julian_date_from_calendar(int year, int month, int day, int hour, int minute, double second);
double calendar_to_julian_date(const calendar_time& time);

// The calendar date of a Julian date, rounded to the millisecond (so whole minutes stay whole).
// Works before year 1 too; a non-finite date gives 1 January of year 1, 0 h, and dates beyond
// about 270 million years either side are clamped there.
calendar_time calendar_from_julian_date(double jd);

// The system clock's UTC, milliseconds included.
double julian_date_now();

// The calendar time now, shifted by a time-zone offset in hours (local time from UT).
calendar_time calendar_now_with_offset(double hours);
