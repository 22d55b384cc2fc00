#pragma once
// Screen-fixed overlays drawn over the 3-D view after the scene, and the panels of the
// interaction modes. Each reads the settings and the frame's view state and changes nothing;
// the texts come from presentation/overlay_texts.h. A GL context must be current.
struct view_state;

void draw_fps();
void draw_date(const view_state& v);
void draw_title_overlay();
void draw_version_info();
void draw_debug_info();
void draw_view_info(const view_state& v);
void draw_waiting_for_connection();
void draw_key_help();
void draw_step_indicator();
void load_orbit_modelview();
void draw_orbit_frame();
// Push, load_orbit_modelview, draw_orbit_frame, pop.
void draw_orbit_mode_frame();
