#pragma once
// Nearby galaxies, SDSS galaxies and quasars. Start-up calls these now; their bodies come with that
// work.

void read_nearby_galaxies();
void read_sdss_galaxies();
void read_sdss_quasars();
void build_galaxy_sprite_lists();
// Records read; the version panel shows them.
long long nearby_galaxy_count();
long long sdss_galaxy_count();

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_quasars(const view_state& state);
void draw_nearby_galaxies(const view_state& state);
void draw_sdss_galaxies(const view_state& state);
