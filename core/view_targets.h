#pragma once
// The selectable view targets and the current target point.

// Moves the current target point and the view anchor to the target's new position.
void update_target_position();

// Start-up and the mouse call these too; their bodies come with the view targets.
#include "foundation/math_types.h"

void set_body_display_defaults(bool city_lights);
void set_galactic_center_viewpoint(const vec3d& position_pc);
void select_target(int target);
bool current_target_is_planet();
// The planet of the current target (0 Mercury .. 8 Pluto); 2 (the Earth) when it is none.
int current_target_planet();
void update_view_anchor();
