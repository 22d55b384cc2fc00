#include "solar_system/spacecraft.h"

// Not built yet: each call does nothing.
void load_spacecraft() {}
