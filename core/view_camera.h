#pragma once
// The camera, the per-frame view record and the view parameters the drawers share.
// Scene coordinates are parsecs; screen quantities are in the units of the screen geometry.
//
// Locking: the camera and the view distance are written by the tick, the main thread and the
// listener, each under scene_lock (core/scene_lock.h); the frame holds it too, so the
// view_state it builds is one consistent snapshot.
#include <atomic>
#include <cmath>
#include <numbers>

#include "core/view_targets.h"
#include "foundation/math_types.h"

struct camera_record {
    vec3d position;  // parsecs
    quatd orientation;
    double scale = 1;  // screen units per parsec
    vec3d forward{0, 0, -1}, up{0, 1, 0}, right{1, 0, 0};
};

enum view_mode_kind : int { surface_view = 0, space_view = 1 };

// A float that one thread stores whole while others read it: a relaxed atomic that reads and
// assigns like a plain float.
struct shared_float {
    constexpr shared_float(float v = 0) : value(v) {}
    shared_float(const shared_float& other) : value(other.load()) {}
    shared_float& operator=(const shared_float& other) {
        store(other.load());
        return *this;
    }
    shared_float& operator=(float v) {
        store(v);
        return *this;
    }
    operator float() const { return load(); }
    float load() const { return value.load(std::memory_order_relaxed); }
    void store(float v) { value.store(v, std::memory_order_relaxed); }

    std::atomic<float> value;
};

extern int view_mode;
extern bool camera_moved;
extern camera_record current_camera;

struct view_state {
    mat3d rotation;  // world to eye, times the camera scale
    vec3d translation;
    double julian_date = 0;
    double view_distance = 0;  // parsecs
    double camera_scale = 1;
    float sky_sphere_scale = 0;
    float surface_field_of_view = 45;
    camera_record current_camera;    // pitched near a planet
    camera_record effective_camera;  // turned by this machine's screen orientation
    vec3d view_anchor;
    target_record target;
    int width = 0, height = 0;
    view_frustum frustum;
    int language = 0;
    float pixel_angle = 0;
    float text_size = 0;
    bool near_layer = true;
};

// Camera.
void set_camera_orientation(const quatd& orientation, camera_record& camera);
// The current camera's.
void set_camera_orientation(const quatd& orientation);
quatd camera_orientation(const camera_record& camera);
void camera_axes(const camera_record& camera, vec3d& right, vec3d& up, vec3d& forward);
void set_camera_scale(camera_record& camera, double scale);
// position = point - distance x forward.
void set_camera_back_from(camera_record& camera, const vec3d& point, double distance);

// The pitch (radians) that turns the view toward the horizon at distance d from the centre of a
// planet of radius r: 0 from 2r outward, 95 degrees from 1.002r inward.
double near_planet_pitch(double distance, double radius);

void set_current_view_state(const view_state& state);
view_state current_view_state();

// View parameters.
double field_of_view_factor();
double view_scale();
double view_scale(double distance);
double view_distance();
// Stores d as it is; set_view_distance (solar_system/target_position.h) checks and clamps it
// for the current target first.
void store_view_distance(double d);
float pixel_angle(int width, int height);
view_frustum near_frustum(int width, int height);
view_frustum far_frustum(int width, int height);
void set_near_frustum(view_state& state);
void set_far_frustum(view_state& state);
// The near frustum of the last frame's viewport (the mouse picks with it).
view_frustum current_near_frustum();
double sky_sphere_radius();
float fade_angle_factor();
void set_fade_angle_factor(float f);
char eye_letter();
void set_eye_letter(char letter);
float eye_offset();
void set_eye_offset(float offset);
void set_screen_offset_x(float offset);

// The sky from the surface: the line of sight, the field of view and the sky sphere it is
// drawn on. Written by the setters' threads, read by the frame.
extern shared_float surface_azimuth;        // degrees from the south through the east
extern shared_float surface_altitude;       // degrees
extern shared_float surface_field_of_view;  // degrees
void set_surface_azimuth(double degrees);
void set_surface_altitude(double degrees);

// The sky sphere of radius R, seen from an eye displaced by eye_offset along the line of sight
// (positive forward), so that a field of view f fills the fixed 45-degree frustum.
struct sky_sphere_fit {
    float radius = 0;
    float eye_offset = 0;
};
// For f in degrees and half_far = FarZ / 2; not clamped. A direction at f / 2 from the line of
// sight at the centre is seen under 22.5 degrees from the eye, and the point straight ahead
// stays at half_far.
inline sky_sphere_fit fit_sky_sphere(float field_of_view_degrees, float half_far) {
    const double x = field_of_view_degrees * 0.5 * std::numbers::pi / 180.0;
    const double tan_edge = std::tan(22.5 * std::numbers::pi / 180.0);
    const double r = half_far / (std::sin(x) / tan_edge + 1.0 - std::cos(x));
    return {static_cast<float>(r), static_cast<float>(r - half_far)};
}
// Stores the field of view and fits the sphere to it; a field that is not a positive number is
// refused and everything stays.
void set_field_of_view(float degrees);
// FarZ / 2 until a field of view has been set.
float celestial_sphere_radius();
void set_celestial_sphere_radius(float radius);
float sky_eye_offset();
float half_far_distance();
float celestial_sphere_ratio();  // celestial_sphere_radius / half_far_distance
