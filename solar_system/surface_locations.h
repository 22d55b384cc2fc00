#pragma once
// Surface locations and landmarks. Start-up calls these now; their bodies come with that work.

void build_surface_locations(int body, int rows);

// In the body's unit-sphere model-view: every marker and label of the body (2 the Earth,
// 3 Mars), and the landing point's cross and texts (with relief or, relief-free, only the
// coordinates). Empty until the landmarks come.
void draw_surface_locations(int body, bool english, float text_size);
void draw_landing_point_info(int body, double longitude, double latitude, float text_size);
void draw_landing_point_relief_free(int body, double longitude, double latitude, float text_size);
