#include "core/replicated_settings.h"

// Not built yet: each call does nothing.
void restore_base_orientation(const quatd& orientation) {
    (void)orientation;
}
void camera_changed() {}
void send_surface_view_angles_now() {}
void set_surface_field_of_view(float degrees) {
    (void)degrees;
}
void change_view_distance(double distance_pc) {
    (void)distance_pc;
}
