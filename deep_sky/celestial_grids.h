#pragma once
// Grids and the Milky Way background. Start-up calls these now; their bodies come with that work.

void build_grid_sphere_list();
void draw_grid_labels(int mode, float size);
void clear_milky_way_texture();
void select_milky_way_texture();

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_milky_way_background(const view_state& state);
void draw_equatorial_grid(const view_state& state);
void draw_galactic_grid(const view_state& state);
