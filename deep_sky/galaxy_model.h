#pragma once
// Model of our galaxy seen from outside: rays cast each frame through the model of
// galaxy_structure.h, shaded on worker threads, drawn as a screen-space mesh (first the dust's
// transmission, then the emitted light), with four lists of model stars and the "Our Galaxy"
// label. The frame draws it in both depth layers; the nearby-galaxy drawer draws it from inside
// its back-to-front order instead when nearby galaxies are shown.

// Start-up: reads "ourgalaxy_model.dat" from the data directory (a missing file leaves the maps
// empty and the point lists bare; the old population and the dust are still drawn).
void read_galaxy_model();
// Releases the ray buffers (safe to call twice); the next draw makes them anew.
void free_galaxy_buffers();

// Worker threads used for the rays: 0 (the default) means one per processor, at most ten.
void set_galaxy_thread_count(int threads);

struct view_state;
// One depth layer; the current modelview is the frame's camera rotation (scaled), and positions
// are drawn relative to the effective camera. GL thread.
void draw_our_galaxy(const view_state& state);
void draw_our_galaxy_label(const view_state& state);
// Multiplies the current GL matrix by the galactic-to-scene rotation, so that following
// vertices may be given in galactic coordinates.
void apply_galactic_rotation();
// Depth of the Galactic centre in the eye space of the current modelview, for the nearby
// galaxies' back-to-front order: -(M (centre - camera)).z.
double our_galaxy_depth(const view_state& state);
