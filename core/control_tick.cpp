/*
 * Answers the control-tick interface without touching any state: the setters drop their arguments,
 * and the functions with a result return a constant, whatever the lever or the position.
 */
#include "core/control_tick.h"

// Not built yet: each call does nothing.
void control_tick() {}
void trackball_begin(int x, int y) {
    (void)x;
    (void)y;
}
quatf trackball_drag_rotation(int x, int y) {
    (void)x;
    (void)y;
    // A value-initialised quaternion, so the result does not depend on x and y.
    return quatf{};
}
float navigation_speed_factor() {
    return 1.0f;
}
void set_trackball_velocity(const vec3f& velocity) {
    (void)velocity;
}
void set_surface_lever_velocities(float azimuth, float altitude) {
    (void)azimuth;
    (void)altitude;
}
void set_zoom_lever_velocity(bool surface, float velocity) {
    (void)surface;
    (void)velocity;
}
float zoom_lever_friction(bool surface) {
    (void)surface;
    // The same friction for the space lever and the surface lever.
    return 10.0f;
}
