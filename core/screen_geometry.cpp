#include "core/screen_geometry.h"

quatd start_orientation;

bool read_camera_config(std::FILE*) { return false; }
bool read_base_orientation(std::FILE*) { return false; }
