#pragma once
// The solar system's annotations made at start-up (the labels and orbit lines of the Sun,
// planets and satellites), the distance circles from 1 AU to 13.7 billion light years, and the
// grid of squares of side 10^i metres around the view anchor.
#include <string>

#include "foundation/math_types.h"

struct view_state;
struct orbit_line;

// Start-up: each appends its objects and labels to the object list.
void create_sun_label();
void create_planet_labels();
void create_satellite_labels();
void create_planet_orbits();
void create_satellite_orbits();
void create_distance_circles();

// Distance circles.
constexpr int distance_circle_count = 21;
enum distance_circle_plane : int { plane_galactic = 1, plane_ecliptic = 2 };
struct distance_circle {
    double radius = 0;  // parsecs
    const char* english = "";
    const char* japanese = "";
    int plane = plane_ecliptic;
    float caption_angle = 0;  // degrees
};
// Rows 0..20; a row out of range gives a circle of radius 0.
distance_circle distance_circle_row(int row);
// The caption's point on the circle, in the scene frame.
vec3d distance_circle_position(int row);
// 200 points of the circle of the line's row; empty for a row out of range.
void build_circle_points(orbit_line& line);
// Shown from one radius of view distance on, fully from 5 to 14, gone at 70.
float distance_circle_alpha(int row, const view_state& view);
float distance_circle_alpha(int row, double view_distance);

// The scale grid: squares of side 10^i metres (i = 0..26) that fit the view anchor's distance.
constexpr int scale_grid_square_count = 27;
struct scale_square {
    int exponent = 0;
    double side = 0;  // parsecs
    float alpha = 0;  // > 0 for every square listed
};
// The squares shown at distance D (parsecs) from the anchor; count gives how many of out are used.
int scale_grid_squares(double D, scale_square out[scale_grid_square_count]);
// Drawn by the near layer when the grid's bit of the scale-lines setting is set.
void draw_scale_grid(const view_state& state);
