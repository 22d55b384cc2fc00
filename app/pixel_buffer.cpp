#include "app/pixel_buffer.h"

// Not built yet: each call does nothing.
void probe_pbuffer() {}
