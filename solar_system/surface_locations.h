#pragma once
// Surface locations and landmarks of the Earth and Mars. `body` is the planet number of
// core/body_numbers.h (planet_earth, planet_mars).
#include "core/body_numbers.h"

void build_surface_locations(int body, int rows);

// In the body's unit-sphere model-view: every marker and label of the body (2 the Earth,
// 3 Mars), and the landing point's cross and texts (with relief or, relief-free, only the
// coordinates). Empty until the landmarks come.
void draw_surface_locations(int body, bool english, float text_size);
void draw_landing_point_info(int body, double longitude, double latitude, float text_size);
void draw_landing_point_relief_free(int body, double longitude, double latitude, float text_size);
