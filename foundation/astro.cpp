/*
 * Supplies the shared unit constants and converts between calendar times and Julian dates. Both
 * directions go through whole day counts from the start of year 1, with floor division so that
 * earlier dates work too. The clock functions build on these: the current UTC becomes a Julian
 * date, and a zone offset is added as a fraction of a day before converting back.
 */
#include "foundation/astro.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "foundation/units.h"

namespace {

// Row 1 is for leap years; the column is the month less one.
constexpr int days_before_month[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
constexpr int month_length[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

constexpr std::int64_t ms_per_day = 86400000;
constexpr double jd_of_year_1 = 1721425.5;  // 1 January of year 1, 0 h
// About 270 million years: keeps day counts in milliseconds inside 64 bits.
constexpr double day_limit = 1e11;

// C++ division rounds towards zero, so -1 / 4 is 0 where a day count needs -1. Year 0 already
// depends on this, as its y - 1 is -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

astro_unit_constants init_astro_unit_constants() {
    astro_unit_constants c;
    // The block is filled from the one set of unit constants.
    c.au_m = km_per_au * 1000.0;
    c.ly_m = km_per_light_year * 1000.0;
    c.pc_m = km_per_parsec * 1000.0;
    c.au_km = static_cast<float>(c.au_m * 0.001);
    // The inverse is taken from the already rounded float, not from the double.
    c.au_km_inv = 1.0f / c.au_km;
    c.ly_km = static_cast<float>(c.ly_m * 0.001);
    c.ly_km_inv = 1.0f / c.ly_km;
    c.pc_km = static_cast<float>(c.pc_m * 0.001);
    c.pc_km_inv = 1.0f / c.pc_km;
    c.au_in_pc = static_cast<float>(c.au_m / c.pc_m);
    c.pc_in_au = static_cast<float>(c.pc_m / c.au_m);
    c.pc_in_ly = static_cast<float>(c.pc_m / c.ly_m);
    c.ly_in_pc = static_cast<float>(c.ly_m / c.pc_m);

    c.galactic_centre.ra_deg = 266.41684f;
    // Gives -29 - 0 - 28.069 / 3600, about -29.0078 degrees.
    dms_to_degrees(dms_angle{true, -29, 0, 28.069f}, c.galactic_centre);
    c.galactic_north_pole.ra_deg = 192.85f;
    dms_to_degrees(dms_angle{false, 27, 8, 0.0f}, c.galactic_north_pole);
    return c;
}

const astro_unit_constants& astro_units() {
    // The language runs this initialisation once, even when several threads make the first call
    // together.
    static const astro_unit_constants constants = init_astro_unit_constants();
    return constants;
}

void dms_to_degrees(const dms_angle& angle, equatorial_direction& pair) {
    const float degrees = static_cast<float>(angle.degrees);
    const float minutes = static_cast<float>(angle.minutes) * (1.0f / 60.0f);
    const float seconds = angle.seconds * (1.0f / 3600.0f);
    // With the flag set, minutes and seconds must push further below zero, so they are subtracted:
    // flag set, 0 degrees, 30 minutes gives -0.5. The flag has to agree with the sign of nonzero
    // degrees.
    pair.dec_deg = angle.negative ? degrees - minutes - seconds : degrees + minutes + seconds;
}

bool is_leap_year(std::int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

double julian_date_from_calendar(int year, int month, int day, int hour, int minute,
                                 double second) {
    std::int64_t y = year;
    std::int64_t m = month;  // 64-bit so that negating INT_MIN is defined
    // Month 0 is December of the year before, -11 is January of that year and -12 December two
    // years back. Going up, 13 is January of the next year. The table index below needs the result
    // in 1..12.
    if (m <= 0) {
        y -= (-m) / 12 + 1;
        m = 12 - (-m) % 12;
    } else if (m >= 13) {
        y += (m - 13) / 12 + 1;
        m = (m - 13) % 12 + 1;
    }
    // Leap days are counted over the completed years only; the current year's comes from the
    // table. For 1 January 2000 at noon: 729635 + 499 - 19 + 4 + 1721425 + 0 + 1 = 2451545, then
    // -0.5 for the midnight start and +0.5 for noon gives 2451545.0.
    const std::int64_t y1 = y - 1;
    // Days since the Gregorian epoch; floor(365.25 y) = 365 y + floor(y / 4) for whole y.
    const std::int64_t days = 365 * y1 + floor_div(y1, 4) - floor_div(y1, 100) +
                              floor_div(y1, 400) + 1721425 +
                              days_before_month[is_leap_year(y) ? 1 : 0][m - 1] + day;
    const double seconds_of_day = hour * 3600.0 + minute * 60.0 + second;
    return static_cast<double>(days) - 0.5 + seconds_of_day / 86400.0;
}

double calendar_to_julian_date(const calendar_time& time) {
    return julian_date_from_calendar(time.year, time.month, time.day, time.hour, time.minute,
                                     time.second);
}

calendar_time calendar_from_julian_date(double jd) {
    double d = jd - jd_of_year_1;
    // Must precede the clamps, since NaN passes both comparisons unchanged and has no defined
    // rounding to an integer.
    if (!std::isfinite(d)) d = 0;
    // At the limit the product below is 8.64e18, under the 64-bit maximum of about 9.22e18.
    if (d > day_limit) d = day_limit;
    if (d < -day_limit) d = -day_limit;

    // Round to the millisecond before splitting: a truncated fraction turns 10:00 into
    // 09:59:59.99998 for about half of all whole minutes.
    const auto total_ms =
        static_cast<std::int64_t>(std::llround(d * static_cast<double>(ms_per_day)));
    // Floor keeps the time of day non-negative: -1 ms is day -1 with 86399999 ms, the last
    // millisecond of the day before.
    std::int64_t n = floor_div(total_ms, ms_per_day);
    const std::int64_t ms_of_day = total_ms - n * ms_per_day;

    // Peels off cycles of 400, 100, 4 and 1 years. After this floor n is 0..146096, so plain
    // division serves for the rest.
    const std::int64_t q400 = floor_div(n, 146097);
    n -= 146097 * q400;
    // Day 146096 gives q100 = 4, held at 3. It then leaves q4 = 24 and q1 = 4, again held at 3,
    // and n = 365: 31 December of year 400.
    std::int64_t q100 = n / 36524;
    if (q100 == 4) q100 = 3;  // the last day of a 400-year cycle
    n -= 36524 * q100;
    const std::int64_t q4 = n / 1461;
    n -= 1461 * q4;
    std::int64_t q1 = n / 365;
    if (q1 == 4) q1 = 3;  // the last day of a leap year
    n -= 365 * q1;

    calendar_time t;
    const std::int64_t year = 400 * q400 + 100 * q100 + 4 * q4 + q1 + 1;
    t.year = static_cast<std::int32_t>(year);
    const int leap = is_leap_year(year) ? 1 : 0;
    int month = 0;
    // What is left in n is the day of the month counted from zero.
    while (month < 11 && n >= month_length[leap][month]) {
        n -= month_length[leap][month];
        ++month;
    }
    t.month = static_cast<std::uint8_t>(month + 1);
    t.day = static_cast<std::uint8_t>(n + 1);
    t.hour = static_cast<std::uint8_t>(ms_of_day / 3600000);
    t.minute = static_cast<std::uint8_t>(ms_of_day % 3600000 / 60000);
    t.second = static_cast<double>(ms_of_day % 60000) / 1000.0;
    return t;
}

double julian_date_now() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Floor keeps the millisecond part in 0..999 for clock times before 1970 as well.
    const std::time_t seconds = static_cast<std::time_t>(floor_div(ms, 1000));
    const auto ms_part = static_cast<double>(ms - static_cast<std::int64_t>(seconds) * 1000);
    std::tm utc{};
    if (gmtime_r(&seconds, &utc) == nullptr) {
        // 2440587.5 is the Julian date of 1 January 1970, 0 h, the clock's epoch, so the result
        // needs no calendar fields.
        return 2440587.5 + static_cast<double>(ms) / static_cast<double>(ms_per_day);
    }
    return julian_date_from_calendar(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                                     utc.tm_min, utc.tm_sec + ms_part / 1000.0);
}

calendar_time calendar_now_with_offset(double hours) {
    return calendar_from_julian_date(julian_date_now() + hours / 24.0);
}
