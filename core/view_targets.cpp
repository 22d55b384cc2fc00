#include "core/view_targets.h"

void update_target_position() {}
void set_body_display_defaults(bool) {}
void set_galactic_center_viewpoint(const vec3d&) {}
void select_target(int) {}
bool current_target_is_planet() { return false; }
int current_target_planet() { return 2; }
void update_view_anchor() {}
