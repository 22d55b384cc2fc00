#include "core/view_targets.h"

// Not built yet: each call does nothing.
void set_body_display_defaults(bool city_lights) {
    (void)city_lights;
}
void set_galactic_center_viewpoint(const vec3d& position_pc) {
    (void)position_pc;
}
void select_target(int target) {
    (void)target;
}
bool current_target_is_planet() {
    return false;
}
void update_view_anchor() {}
