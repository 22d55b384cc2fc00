#include "presentation/camera_path.h"

// Not built yet: each call does nothing.
void reset_path_intervals() {}
