#include "deep_sky/galaxy_model.h"

// Not built yet: each call does nothing.
void read_galaxy_model() {}
void free_galaxy_buffers() {}
void draw_our_galaxy(const view_state&) {}
void draw_our_galaxy_label(const view_state&) {}
