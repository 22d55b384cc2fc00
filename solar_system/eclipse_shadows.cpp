#include "solar_system/eclipse_shadows.h"

// Not built yet: no shadows.
void draw_satellite_shadows(int, const view_state&, int) {}
void draw_earth_shadow_on_moon(const view_state&) {}
