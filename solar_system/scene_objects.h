#pragma once
// The scene object list and the Oort cloud. Start-up calls these now; their bodies come with that
// work.

void build_oort_cloud();
void create_oort_cloud_label();

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_solar_system_objects(const view_state& state);
