#pragma once
// The camera, the per-frame view record and the view parameters the drawers share.
// Scene coordinates are parsecs; screen quantities are in the units of the screen geometry.
//
// Locking: the camera and the view distance are written by the tick, the main thread and the
// listener, each under scene_lock (solar_system/time_hub.h); the frame holds it too, so the
// view_state it builds is one consistent snapshot.
#include "core/view_targets.h"
#include "foundation/math_types.h"

struct camera_record {
    vec3d position;  // parsecs
    quatd orientation;
    double scale = 1;  // screen units per parsec
    vec3d forward{0, 0, -1}, up{0, 1, 0}, right{1, 0, 0};
};

enum view_mode_kind : int { surface_view = 0, space_view = 1 };

extern int view_mode;
extern float surface_azimuth;        // degrees from the south
extern float surface_altitude;       // degrees
extern float surface_field_of_view;  // degrees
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

void place_camera(view_state& out, int width, int height);
void build_view_state(double julian_date, const camera_record& camera, view_state& out, int width,
                      int height);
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
// Stores d, at most 2e13 pc and, for a planet target, at least 0.0005 x its radius; a value
// that is not finite or not positive is refused (false) and the distance stays.
bool set_view_distance(double d);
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
