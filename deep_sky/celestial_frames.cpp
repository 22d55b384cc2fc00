#include "deep_sky/celestial_frames.h"

// Not built yet: each call does nothing.
vec3d galactic_to_scene(const vec3d& galactic) { return galactic; }
void build_grid_sphere_list() {}
void draw_grid_labels(int mode, float size) { (void)mode; (void)size; }
void clear_milky_way_texture() {}
void select_milky_way_texture() {}
