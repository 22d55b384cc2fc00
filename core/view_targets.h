#pragma once
// View targets and the body display flags. Start-up calls these now; their bodies come with that
// work.
#include "foundation/math_types.h"

void set_body_display_defaults(bool city_lights);
void set_galactic_center_viewpoint(const vec3d& position_pc);
void select_target(int target);
bool current_target_is_planet();
void update_view_anchor();
