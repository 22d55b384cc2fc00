#pragma once
// Nearby galaxies (class pictures back to front, with our galaxy and the close-up model of
// NGC 4486 at their depths), SDSS galaxies and quasars.
#include "deep_sky/galaxy_catalogues.h"
#include "foundation/data_files.h"

// "NBG.dat", then "nearby_galaxies_name.dat" when it opens; false when "NBG.dat" cannot be
// opened (the Andromeda and Virgo viewpoints then keep their built-in places).
bool read_nearby_galaxies(const directory_spec& directory);
bool read_nearby_galaxies();
bool read_sdss_galaxies(const directory_spec& directory);
bool read_sdss_galaxies();
bool read_sdss_quasars(const directory_spec& directory);
bool read_sdss_quasars();
void build_galaxy_sprite_lists();
void set_distant_galaxy_thinning(int thinning);

// Records read; the version panel shows them.
long long nearby_galaxy_count();
long long sdss_galaxy_count();
const nearby_galaxy_catalogue& nearby_galaxy_table();
const sdss_bins& sdss_galaxy_bins();
const sdss_bins& quasar_bins();
// The scene position of galaxy index; the origin for an index outside the table.
vec3d nearby_galaxy_position(int index);

struct view_state;
// Drawn in the frame; the modelview is the frame's camera rotation.
void draw_quasars(const view_state& state, float size = 1.7f);
void draw_nearby_galaxies(const view_state& state);
void draw_sdss_galaxies(const view_state& state, float size = 1.7f);
