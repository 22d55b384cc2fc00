#pragma once
// Time hub, time state and planetary positions. Start-up calls these now; their bodies come with
// that work.

void set_current_julian_date(double julian_date);
void set_pending_time(double julian_date);
void update_time(bool force);
void init_planet_elements();
