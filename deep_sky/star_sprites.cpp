#include "deep_sky/star_sprites.h"

// Not built yet: each call does nothing.
void build_star_sprite_lists() {}
void create_star_texture() {}
void project_stars_in_space(const view_state&, float) {}
void draw_stars(const view_state&, int) {}
