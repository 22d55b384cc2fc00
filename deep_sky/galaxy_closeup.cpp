#include "deep_sky/galaxy_closeup.h"

// Not built yet: each call does nothing.
void build_halo_models() {}
