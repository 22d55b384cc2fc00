#pragma once
// The per-frame projection of the whole star table from plain frame numbers; the drawers that
// take a view state build the parameters and call these.
#include "deep_sky/star_brightness.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_colours.h"

// Writes direction, distance_squared, point_state, brightness and sprite_size of every star.
// A hidden star gets brightness and size 0, so nothing stale reaches its label.
void project_star_table_in_space(const star_projection_params& params);
void project_star_table_on_sphere(const star_projection_params& params);
