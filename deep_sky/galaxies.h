#pragma once
// Nearby galaxies, SDSS galaxies and quasars. Start-up calls these now; their bodies come with that
// work.

void read_nearby_galaxies();
void read_sdss_galaxies();
void read_sdss_quasars();
void build_galaxy_sprite_lists();
