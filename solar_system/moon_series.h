#pragma once
// The geocentric Moon from a trigonometric lunar series.
#include "foundation/math_types.h"

// The Moon as the series gives it: ecliptic and mean equinox of date.
struct moon_ecliptic {
    double longitude_deg = 0;  // [0, 360)
    double latitude_deg = 0;
    double distance_km = 0;
};

// The series at a Julian date in ephemeris time (TT).
moon_ecliptic moon_ecliptic_of_date(double jd_et);

// Ephemeris time minus UT in days at a Julian date (UT): the linear model the series assumes.
double moon_series_delta_t_days(double jd);

// Geocentric position of the Moon in km, in the scene's ecliptic frame, for a Julian date (UT).
vec3d moon_position(double jd);
