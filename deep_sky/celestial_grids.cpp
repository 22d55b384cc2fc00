#include "deep_sky/celestial_grids.h"

// Not built yet: each call does nothing.
void build_grid_sphere_list() {}
void draw_grid_labels(int mode, float size) {
    (void)mode;
    (void)size;
}
void clear_milky_way_texture() {}
void select_milky_way_texture() {}
