#pragma once
// The arithmetic of the mouse handlers, free of windows and globals so that its guards can be
// tested: drag rotations, inertia, the surface drag, the zoom drag and picking a planet point.
#include "foundation/math_types.h"

// The rotation of the last mouse drag; identity until the mouse code writes it.
extern quatf last_drag_rotation;
// Its inverse (conjugate over the squared norm); the identity for a zero quaternion.
quatf inverse_drag_rotation();

// The trackball's drag rotation as the camera uses it. A rotation whose axis is shorter than
// 1e-10 is the identity. In the space view the turn is scaled by -speed_factor (a nearby large
// target turns more slowly); w outside [-1, 1] from rounding is clamped before acos.
quatf shape_drag_rotation(quatf rotation, bool space_view, float speed_factor);

// Angular velocity (axis times angle per second) of the turn from `previous` to `current`;
// zero for a move without motion and when dt is not positive.
vec3f drag_angular_velocity(quatf previous, quatf current, float dt_seconds);

struct surface_drag_result {
    float azimuth = 0, altitude = 0;
    float offset_x = 0, offset_y = 0;  // f dx and f dy, kept for the next velocity
    float velocity_azimuth = 0, velocity_altitude = 0;
};

// dx, dy: pixels from the drag start; last_*: the previous offsets.
surface_drag_result surface_drag(float start_azimuth, float start_altitude, float field_of_view,
                                 int viewport_width, int viewport_height, int dx, int dy,
                                 float last_offset_x, float last_offset_y, float dt_seconds);

// Zoom drag: start / (|x| + 1) for x > 0, else start x (|x| + 1).
double zoom_drag_value(double start, double drag);

// Wheel: the velocity given to the zoom lever before its friction divides it.
float wheel_zoom_speed(float speed_setting, int wheel_delta);

// Seconds between two drag events in milliseconds, at least 1 ms.
float drag_interval_seconds(double previous_ms, double now_ms);

// The world direction of the ray through client pixel (x, y) of a width x height client,
// mapped onto the near-plane rectangle of the frustum and turned by the camera's axes.
vec3d pick_ray_direction(int x, int y, int width, int height, const view_frustum& frustum,
                         const vec3d& right, const vec3d& up, const vec3d& forward);

// Ray from the origin along unit `direction` against the sphere of radius r centred at
// `centre` (relative to the ray origin). True with the nearer hit in front of the ray's
// origin (t > 0); a sphere behind the camera is not hit.
bool ray_sphere_hit(const vec3d& direction, const vec3d& centre, double r, vec3d& hit);
