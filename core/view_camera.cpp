/*
 * Holds the shared viewing state and derives frustums, scales and the celestial sphere from it and
 * the configuration. The near frustum ends at MidZ, where the far one begins, unless the screen
 * file fixed both. View distance and sphere values are atomics and the view state is copied whole
 * under a lock, so other threads can read them during a frame.
 */
#include "core/view_camera.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>

#include "core/configuration.h"
#include "core/screen_geometry.h"
#include "foundation/math3d.h"
#include "foundation/units.h"

namespace {

constexpr double max_pitch = 1.6580627893946132;  // 95 degrees

std::atomic<double> distance_pc{3.0 * parsecs_per_au};

// Radius 0: not fitted yet, the configured FarZ / 2 stands.
std::atomic<float> sphere_radius{0.0f};
std::atomic<float> sphere_eye_offset{0.0f};

std::mutex view_copy_lock;
view_state view_copy;

vec3d minus(const vec3d& a, const vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
vec3d scaled(const vec3d& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}

}  // namespace

int view_mode = surface_view;
shared_float surface_azimuth{180.0f};
shared_float surface_altitude{22.5f};
shared_float surface_field_of_view{45.0f};
bool camera_moved = false;
camera_record current_camera;

void set_camera_orientation(const quatd& orientation, camera_record& camera) {
    const double n = std::sqrt(orientation.w * orientation.w + orientation.x * orientation.x +
                               orientation.y * orientation.y + orientation.z * orientation.z);
    // A zero or broken quaternion keeps the camera as it was.
    if (!(n > 0) || !std::isfinite(n)) return;
    // Normalised first, so that the axes derived from it have unit length. Orientation and axes
    // must change together, because camera_axes and set_camera_back_from read the stored axes.
    camera.orientation = quatd_div_scalar(orientation, n);
    quatd_to_axes(camera.orientation, camera.right, camera.up, camera.forward);
}

void set_camera_orientation(const quatd& orientation) {
    set_camera_orientation(orientation, current_camera);
}

quatd camera_orientation(const camera_record& camera) {
    return camera.orientation;
}

void camera_axes(const camera_record& camera, vec3d& right, vec3d& up, vec3d& forward) {
    right = camera.right;
    up = camera.up;
    forward = camera.forward;
}

void set_camera_scale(camera_record& camera, double scale) {
    camera.scale = scale;
}

// Uses the stored forward axis, so the orientation has to be set before; the point then lies the
// given distance straight ahead.
void set_camera_back_from(camera_record& camera, const vec3d& point, double distance) {
    camera.position = minus(point, scaled(camera.forward, distance));
}

double field_of_view_factor() {
    return config.screen_w / 180.0 * 2000.0;
}

double view_distance() {
    return distance_pc.load();
}

// Inverse to the distance: halving it doubles the scale. The distance must not be zero.
double view_scale(double distance) {
    return field_of_view_factor() / distance;
}

double view_scale() {
    return view_scale(view_distance());
}

void store_view_distance(double d) {
    distance_pc.store(d);
}

// ScreenW 180 at ScreenZ 200 with a shorter side of 900 pixels gives 0.2 / 200 = 0.001 radians. A
// zero-sized viewport counts as one pixel.
float pixel_angle(int width, int height) {
    const int shorter = std::max(1, std::min(width, height));
    return static_cast<float>(config.screen_w / shorter / config.screen_z);
}

view_frustum near_frustum(int width, int height) {
    if (custom_frustum_enabled()) return fixed_near_frustum();
    return compute_eye_frustum(width, height, config.near_z, config.mid_z,
                               config.eye_offset - config.screen_offset_x);
}

view_frustum far_frustum(int width, int height) {
    if (custom_frustum_enabled()) return fixed_far_frustum();
    return compute_eye_frustum(width, height, config.mid_z, config.far_z,
                               config.eye_offset - config.screen_offset_x);
}

// Reads the state's width and height, so these must be filled in first.
void set_near_frustum(view_state& state) {
    state.frustum = near_frustum(state.width, state.height);
    state.near_layer = true;
}

void set_far_frustum(view_state& state) {
    state.frustum = far_frustum(state.width, state.height);
    state.near_layer = false;
}

// Until a view state with a real size has been stored, the configured window size is used.
view_frustum current_near_frustum() {
    const view_state s = current_view_state();
    if (s.width > 0 && s.height > 0) return near_frustum(s.width, s.height);
    return near_frustum(config.win_w, config.win_h);
}

double sky_sphere_radius() {
    // Dividing by the view scale undoes it, so a sphere of this radius drawn at that scale lies at
    // half FarZ.
    return config.far_z * 0.5 / view_scale();
}

float fade_angle_factor() {
    return config.fade_angle_factor;
}
void set_fade_angle_factor(float f) {
    config.fade_angle_factor = f;
}
char eye_letter() {
    return config.eye_clr;
}
void set_eye_letter(char letter) {
    config.eye_clr = (letter == 'L' || letter == 'R') ? letter : 'C';
}
float eye_offset() {
    return config.eye_offset;
}
void set_eye_offset(float offset) {
    config.eye_offset = offset;
}
void set_screen_offset_x(float offset) {
    config.screen_offset_x = offset;
}

double near_planet_pitch(double distance, double radius) {
    // The negated comparisons also turn away NaN; from two radii outward there is no pitch.
    if (!(radius > 0) || !(distance >= 0) || !(distance < 2 * radius)) return 0;
    double t = 1;
    // Closer than this t stays 1, which also keeps the asin argument below from exceeding 1.
    if (distance >= 1.002 * radius) {
        // Angular radius of the 1.002 r sphere, normalised between d = 2r (0) and 1.002 r (1).
        const double far_angle = std::asin(1.002 / 2.0);
        t = (std::asin(1.002 * radius / distance) - far_angle) / (std::asin(1.0) - far_angle);
        t = std::clamp(t, 0.0, 1.0);
    }
    // Two parabolas meeting at t = 0.5 make the pitch start and stop smoothly: t = 0.25 gives
    // 0.125, about 12 degrees, and t = 0.5 gives 47.5.
    const double s = t <= 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    return s * max_pitch;
}

void set_current_view_state(const view_state& state) {
    std::lock_guard<std::mutex> hold(view_copy_lock);
    view_copy = state;
}

view_state current_view_state() {
    std::lock_guard<std::mutex> hold(view_copy_lock);
    return view_copy;
}

void set_surface_azimuth(double degrees) {
    surface_azimuth = static_cast<float>(degrees);
}

void set_surface_altitude(double degrees) {
    surface_altitude = static_cast<float>(degrees);
}

void set_field_of_view(float degrees) {
    // A field of 0 or less (or not a number, as a corrupt message may carry) has no sphere.
    if (!(degrees > 0) || !std::isfinite(degrees)) return;
    surface_field_of_view = degrees;
    // The fit uses FarZ as it is now; after a change of FarZ this has to be called again for the
    // sphere to follow.
    const sky_sphere_fit fit = fit_sky_sphere(degrees, half_far_distance());
    sphere_radius.store(fit.radius);
    sphere_eye_offset.store(fit.eye_offset);
}

// While no positive radius is stored the configured scale is returned, so storing 0 goes back to
// it.
float celestial_sphere_radius() {
    const float r = sphere_radius.load();
    return r > 0 ? r : config.sky_sphere_scale;
}

void set_celestial_sphere_radius(float radius) {
    sphere_radius.store(radius);
}

float sky_eye_offset() {
    return sphere_eye_offset.load();
}

float half_far_distance() {
    return config.far_z * 0.5f;
}

float celestial_sphere_ratio() {
    const float h = half_far_distance();
    // Without a positive FarZ the ratio is 1, which avoids dividing by zero.
    return h > 0 ? celestial_sphere_radius() / h : 1.0f;
}
