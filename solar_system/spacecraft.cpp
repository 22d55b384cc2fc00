#include "solar_system/spacecraft.h"

void update_spacecraft_positions(double) {}
void load_spacecraft() {}
