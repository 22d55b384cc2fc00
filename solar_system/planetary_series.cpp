#include "solar_system/planetary_series.h"

// Not built yet: each call does nothing.
bool read_cf96(std::FILE* file) { (void)file; return false; }
