#pragma once
// The clock the program starts at: today at 20:00 local time.

// 20:00 of the local date at now_jd (UT), local time being UT + time_zone_hours, as a Julian
// date in UT.
double start_julian_date(double now_jd, double time_zone_hours);
