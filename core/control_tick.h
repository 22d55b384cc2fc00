#pragma once
// The 15 ms control tick, damped motion and the interaction modes. Start-up calls these now; their
// bodies come with that work.
#include "foundation/math_types.h"

void control_tick();
void trackball_begin(int x, int y);
quatf trackball_drag_rotation(int x, int y);
float navigation_speed_factor();
void set_trackball_velocity(const vec3f& velocity);
void set_surface_lever_velocities(float azimuth, float altitude);
void set_zoom_lever_velocity(bool surface, float velocity);
float zoom_lever_friction(bool surface);
