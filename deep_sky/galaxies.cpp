#include "deep_sky/galaxies.h"

#include "core/display_settings.h"
#include "deep_sky/galaxy_model.h"

// Not built yet: each call does nothing.
void read_nearby_galaxies() {}
void read_sdss_galaxies() {}
void read_sdss_quasars() {}
void build_galaxy_sprite_lists() {}
void draw_quasars(const view_state&) {}
// With no nearby galaxies yet, the back-to-front order holds our galaxy alone.
void draw_nearby_galaxies(const view_state& state) {
    if (settings.galaxy_display_bits.load() & 0x01) draw_our_galaxy(state);
}
void draw_sdss_galaxies(const view_state&) {}
long long nearby_galaxy_count() {
    return 0;
}
long long sdss_galaxy_count() {
    return 0;
}
