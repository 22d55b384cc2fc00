#include "core/start_time.h"

#include <cmath>

double julian_date_of_unix_seconds(double seconds) {
    // The Unix epoch, 1970-01-01 00:00 UT, is JD 2440587.5 (Meeus, Astronomical Algorithms,
    // ch. 7; days of 86400 s).
    return 2440587.5 + seconds / 86400.0;
}

double start_julian_date(double now_jd, double time_zone_hours) {
    const double local = now_jd + time_zone_hours / 24.0;
    // Julian days begin at noon: local midnight is the last x.5 at or before the local date.
    const double local_midnight = std::floor(local + 0.5) - 0.5;
    return local_midnight + 20.0 / 24.0 - time_zone_hours / 24.0;
}
