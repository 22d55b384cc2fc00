#pragma once
// Replicated settings: setters and appliers. Start-up calls these now; their bodies come with that
// work.
#include "foundation/math_types.h"

void restore_base_orientation(const quatd& orientation);
void camera_changed();
void send_surface_view_angles_now();
void set_surface_field_of_view(float degrees);
void change_view_distance(double distance_pc);
