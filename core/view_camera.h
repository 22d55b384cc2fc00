#pragma once
// The view parameters and the camera as the window's mouse handlers read and change them.
// A stand-in with the start values of the view until the view-state work replaces it.
#include "foundation/math_types.h"

struct camera_record {
    vec3d position;  // parsecs
    quatd orientation;
    double scale = 1;
    vec3d forward{0, 0, -1}, up{0, 1, 0}, right{1, 0, 0};
};

enum view_mode_kind : int { surface_view = 0, space_view = 1 };

extern int view_mode;
extern float surface_azimuth;        // degrees from the south
extern float surface_altitude;       // degrees
extern float surface_field_of_view;  // degrees
extern double view_distance;         // parsecs
extern bool camera_moved;
extern camera_record current_camera;
extern vec3d view_anchor;  // parsecs

void set_camera_orientation(const quatd& orientation);
view_frustum current_near_frustum();
