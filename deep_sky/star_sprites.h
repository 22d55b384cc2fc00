#pragma once
// Star colours, sprites and point projection. Start-up calls these now; their bodies come with that
// work.

void build_star_sprite_lists();
void create_star_texture();
