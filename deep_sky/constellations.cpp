#include "deep_sky/constellations.h"

// Not built yet: each call does nothing.
void read_constellations() {}
void read_constellation_figures() {}
