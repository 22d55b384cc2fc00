#include "deep_sky/celestial_grids.h"

// Not built yet: each call does nothing.
void build_grid_sphere_list() {}
void draw_grid_labels(int mode, float size) {
    (void)mode;
    (void)size;
}
void clear_milky_way_texture() {}
void select_milky_way_texture() {}
void draw_milky_way_background(const view_state&) {}
void draw_equatorial_grid(const view_state&) {}
void draw_galactic_grid(const view_state&) {}
