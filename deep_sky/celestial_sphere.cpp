#include "deep_sky/celestial_sphere.h"
void render_celestial_sphere(const view_state&) {}
