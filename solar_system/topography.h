#pragma once
// Planetary topography of the Earth and Mars. `body` is the planet number of
// core/body_numbers.h (planet_earth, planet_mars); other planets have no relief.
#include <string>

#include "core/body_numbers.h"

bool read_topography(int body, const std::string& path);
void set_relief_scale_from_setting(int body);
void set_topography_longitude_offset(int body, double degrees);

struct view_frustum;
// Whether a relief file was read for the body.
bool topography_loaded(int body);
// The relief in the body's unit-sphere model-view; nothing without tiles.
void draw_topography(int body, const view_frustum& frustum);
// Levels 4 and above of the tiles under a texture rectangle get their own texture.
void assign_topography_detail_texture(int body, int longitude_cell, int latitude_cell,
                                      int longitude_cells, int latitude_cells, float u0, float v0,
                                      float du, float dv, unsigned texture);
void set_topography_default_texture(int body, unsigned texture);
