#include "solar_system/minor_planets.h"

void update_minor_planet_positions(double) {}
