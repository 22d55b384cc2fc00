#include "core/view_camera.h"

namespace {

// IAU 2012 astronomical unit over the parsec (648000 / pi au).
constexpr double parsecs_per_au = 1.0 / 206264.80624709636;

}  // namespace

int view_mode = surface_view;
float surface_azimuth = 180.0f;
float surface_altitude = 22.5f;
float surface_field_of_view = 45.0f;
double view_distance = 3.0 * parsecs_per_au;
bool camera_moved = false;
camera_record current_camera;
vec3d view_anchor;

void set_camera_orientation(const quatd& orientation) {
    current_camera.orientation = orientation;
}

view_frustum current_near_frustum() {
    return view_frustum{-1, -1, 1, 1, 1, 1000};
}
