#include "deep_sky/star_sprites.h"

// Not built yet: each call does nothing.
void build_star_sprite_lists() {}
void create_star_texture() {}
