#include "deep_sky/celestial_sphere.h"
void draw_celestial_sphere(const view_state&) {}
