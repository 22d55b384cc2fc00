#include "deep_sky/celestial_sphere.h"
#include "core/view_camera.h"
void render_celestial_sphere(const view_state&) {}
