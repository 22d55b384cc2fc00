#include "solar_system/scene_objects.h"

// Not built yet: each call does nothing.
void build_oort_cloud() {}
void create_oort_cloud_label() {}
void draw_solar_system_objects(const view_state&) {}
