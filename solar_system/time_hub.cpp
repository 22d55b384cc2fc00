#include "solar_system/time_hub.h"

// Not built yet: each call does nothing.
void set_current_julian_date(double julian_date) {
    (void)julian_date;
}
void set_pending_time(double julian_date) {
    (void)julian_date;
}
void update_time(bool force) {
    (void)force;
}
void init_planet_elements() {}
