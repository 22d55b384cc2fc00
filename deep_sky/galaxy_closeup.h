#pragma once
// Close-up model of NGC 4486: the halo's glow (column density through a sphere of 102000 pc,
// an additive mesh facing the eye) and two NFW point clouds. Drawn by the nearby galaxies in
// place of the galaxy's picture when it is large on the screen.
#include "deep_sky/galaxy_halo.h"

// Seeds the random stream with 1234 and fills the two point sets.
void build_halo_models();
const halo_point_set& halo_set_a();
const halo_point_set& halo_set_b();

struct view_state;
// The modelview is translated to the galaxy (relative to the effective camera). GL thread.
void draw_closeup_galaxy(const view_state& state);
void draw_halo_points(const view_state& state, float apparent_radius);
