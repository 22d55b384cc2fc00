#pragma once
// Grids and the Milky Way background. Start-up calls these now; their bodies come with that work.

void build_grid_sphere_list();
void draw_grid_labels(int mode, float size);
void clear_milky_way_texture();
void select_milky_way_texture();
