/*
 * Computes the numbers behind drags, zoom, wheel and picking from plain arguments; the one value
 * that outlives a call is last_drag_rotation, which inverse_drag_rotation reads. The drag
 * functions compare the state since the press with that of the previous move and derive a velocity
 * from the difference. For picking, pick_ray_direction supplies the unit direction that
 * ray_sphere_hit relies on.
 */
#include "app/mouse_math.h"

#include <algorithm>
#include <cmath>

#include "foundation/math3d.h"

quatf last_drag_rotation{};

quatf inverse_drag_rotation() {
    const quatf q = last_drag_rotation;
    return quatf_div_scalar(quatf{q.w, -q.x, -q.y, -q.z},
                            q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
}

namespace {

double dot(const vec3d& a, const vec3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

quatf multiply(const quatf& a, const quatf& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

quatf conjugate(const quatf& q) {
    return {q.w, -q.x, -q.y, -q.z};
}

float vector_length(const quatf& q) {
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
}

float safe_acos(float w) {
    return std::acos(std::clamp(w, -1.0f, 1.0f));
}

}  // namespace

quatf shape_drag_rotation(quatf q, bool space_view, float speed_factor) {
    const float axis = vector_length(q);
    if (!(axis >= 1e-10f)) return quatf{};
    if (!space_view) return q;
    // q and -q are the same turn; a w that is not negative picks the shorter way round.
    if (q.w < 0) q = {-q.w, -q.x, -q.y, -q.z};
    // acos(w) is half the turn: 20 degrees with a speed factor of 0.5 gives h = -5 degrees, a turn
    // of 10 degrees the other way.
    const float h = -speed_factor * (q.w >= 1 ? 0.0f : safe_acos(q.w));
    const float s = std::sin(h) / axis;
    return {std::cos(h), s * q.x, s * q.y, s * q.z};
}

vec3f drag_angular_velocity(quatf previous, quatf current, float dt_seconds) {
    if (!(dt_seconds > 0)) return {};
    // For unit quaternions the conjugate is the inverse, so this is the turn made since the
    // previous move.
    quatf step = multiply(current, conjugate(previous));
    if (step.w < 0) step = {-step.w, -step.x, -step.y, -step.z};
    const float axis = vector_length(step);
    if (!(axis >= 1e-10f)) return {};
    const float k = safe_acos(step.w) / axis / dt_seconds;
    return {step.x * k, step.y * k, step.z * k};
}

surface_drag_result surface_drag(float start_azimuth, float start_altitude, float field_of_view,
                                 int viewport_width, int viewport_height, int dx, int dy,
                                 float last_offset_x, float last_offset_y, float dt_seconds) {
    surface_drag_result r;
    // Degrees per pixel: a 45 degree field and a shorter side of 1000 pixels give 0.05, so 100
    // pixels turn the view by 5 degrees.
    const float f = field_of_view *
                    (0.001f * static_cast<float>(std::min(viewport_width, viewport_height))) /
                    45.0f * 0.05f;
    r.offset_x = f * static_cast<float>(dx);
    r.offset_y = f * static_cast<float>(dy);
    float azimuth = std::fmod(start_azimuth + r.offset_x, 360.0f);
    if (azimuth < 0) azimuth += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which has to wrap to 0.
    if (azimuth >= 360.0f) azimuth = 0;
    r.azimuth = azimuth;
    r.altitude = std::clamp(start_altitude + r.offset_y, 0.0f, 90.0f);
    const float dt = std::max(dt_seconds, 0.001f);
    r.velocity_azimuth = (r.offset_x - last_offset_x) / dt;
    r.velocity_altitude = (r.offset_y - last_offset_y) / dt;
    return r;
}

// The factor is at least 1, so the result keeps the sign of start: from 10, a drag of 1 gives 5
// and a drag of -1 gives 20.
double zoom_drag_value(double start, double drag) {
    const double factor = std::fabs(drag) + 1;
    return drag > 0 ? start / factor : start * factor;
}

float wheel_zoom_speed(float speed_setting, int wheel_delta) {
    const float a = speed_setting * 0.7f * 20.0f;
    // Only the sign of the wheel delta counts, not its size.
    return wheel_delta < 0 ? -a : a;
}

float drag_interval_seconds(double previous_ms, double now_ms) {
    return static_cast<float>(std::max((now_ms - previous_ms) / 1000.0, 0.001));
}

vec3d pick_ray_direction(int x, int y, int width, int height, const view_frustum& frustum,
                         const vec3d& right, const vec3d& up, const vec3d& forward) {
    const double u = width > 0 ? static_cast<double>(x) / width : 0.5;
    const double v = height > 0 ? static_cast<double>(y) / height : 0.5;
    const double px = frustum.left + (frustum.right - frustum.left) * u;
    // Client y grows downwards, so v = 0 maps to the top edge.
    const double py = frustum.top - (frustum.top - frustum.bottom) * v;
    const double pz = frustum.near;
    vec3d d{px * right.x + py * up.x + pz * forward.x, px * right.y + py * up.y + pz * forward.y,
            px * right.z + py * up.z + pz * forward.z};
    const double length = std::sqrt(dot(d, d));
    if (length > 0) d = {d.x / length, d.y / length, d.z / length};
    return d;
}

bool ray_sphere_hit(const vec3d& direction, const vec3d& centre, double r, vec3d& hit) {
    const double x = dot(direction, centre);
    // Squared radius less the squared distance from the centre to the ray's line: a centre 4
    // straight ahead with r = 1 gives x = 4, z = 1 and t = 3. A tangent ray, z = 0, counts as a
    // miss.
    const double z = x * x - dot(centre, centre) + r * r;
    if (!(z > 0)) return false;
    const double t = x - std::sqrt(z);
    if (!(t > 0)) return false;
    hit = {direction.x * t, direction.y * t, direction.z * t};
    return true;
}
