#pragma once
// Star colours, sprites and point projection. Start-up calls these now; their bodies come with that
// work.

void build_star_sprite_lists();
void create_star_texture();

struct view_state;
// Drawn in the frame; empty until that work comes.
void project_stars_in_space(const view_state& state, float factor);
void draw_stars(const view_state& state, int far_layer);
