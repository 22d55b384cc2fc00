#include "core/start_time.h"

#include <cmath>

double start_julian_date(double now_jd, double time_zone_hours) {
    const double local = now_jd + time_zone_hours / 24.0;
    // Julian days begin at noon: local midnight is the last x.5 at or before the local date.
    const double local_midnight = std::floor(local + 0.5) - 0.5;
    return local_midnight + 20.0 / 24.0 - time_zone_hours / 24.0;
}
