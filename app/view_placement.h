#pragma once
// The camera placed for this frame: on the view anchor in the space or the surface view, and
// the view_state built from it with this machine's screen placement.
#include "core/view_camera.h"

void place_camera(view_state& out, int width, int height);
void build_view_state(double julian_date, const camera_record& camera, view_state& out, int width,
                      int height);
