#include "presentation/screen_overlays.h"
void draw_fps() {}
void draw_date() {}
void draw_title_overlay() {}
void draw_version_info() {}
void draw_debug_info() {}
void draw_view_info() {}
void draw_waiting_for_connection() {}
void draw_key_help() {}
void draw_step_indicator() {}
void load_orbit_modelview() {}
void draw_orbit_frame() {}
