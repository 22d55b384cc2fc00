/*
 * Gives the replicated setters and the routines for remote commands, settings, blobs and target
 * points empty bodies, so callers can link and run against them while no argument is examined and
 * no state changes.
 */
#include "core/replicated_settings.h"

#include "core/node_messages.h"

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

void run_remote_command(int) {}
void apply_remote_setting(int, int) {}
void apply_int_setting(int, std::int32_t) {}
void apply_float_setting(int, float) {}
void apply_double_setting(int, double) {}
void apply_blob(int, const std::uint8_t*, std::size_t) {}
void set_body_display_flags(int, int) {}
void set_free_target_point(double, double, double) {}
