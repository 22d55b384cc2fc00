#pragma once
// This machine's screen placement, the stereo eye set-up and the start orientation.
#include <cstdio>

#include "foundation/math_types.h"

extern quatd start_orientation;

bool read_camera_config(std::FILE* file);
// False when fewer than four numbers convert.
bool read_base_orientation(std::FILE* file);
