#include "deep_sky/constellations.h"

// Not built yet: each call does nothing.
void read_constellations() {}
void read_constellation_figures() {}
void draw_constellation_lines(const view_state&) {}
void draw_constellation_boundaries(const view_state&) {}
void draw_constellation_figures(const view_state&) {}
void draw_constellation_names(const view_state&) {}
