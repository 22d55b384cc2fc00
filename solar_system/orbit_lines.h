#pragma once
// Orbit lines of the planets, satellites and minor planets, and the distance circles, drawn as
// one pass of closed polylines by each depth layer.
#include <vector>

#include "foundation/math_types.h"
#include "solar_system/scene_objects.h"

struct view_state;

struct orbit_line {
    object_ref ref;             // kind 2, 3, 4 or 11
    int colour = 0;             // [Color] row
    float width = 1;            // line width factor
    std::vector<vec3d> points;  // parsecs; the strip closes on the first point
};

// Appended to at start-up, never shrunk.
extern std::vector<orbit_line> orbit_line_list;

constexpr int orbit_point_count = 200;

// Appends the line and returns its row.
int add_orbit_line(const orbit_line& line);

// 200 points at eccentric anomalies k 2 pi / 200; a line whose ref is not a planet or satellite
// (or a row out of range) is left empty.
void build_planet_orbit_points(orbit_line& line);
void build_satellite_orbit_points(orbit_line& line, double jd);

// Refreshes the satellites' orbit lines for jd (they follow their parents).
void update_satellite_orbits(double jd);
// Rebuilds every orbit line by its kind.
void rebuild_orbit_lines();

// Display test and fade of the object a line belongs to.
bool orbit_visible(const object_ref& ref);
float orbit_alpha(const object_ref& ref, const view_state& view);

// Line width in pixels for a width factor: factor / (pixel angle / 0.001); the factor itself
// when the pixel angle is not known.
float line_width_for(float width, float pixel_angle);

// Lighting off, blending on; every visible line whose fade reaches 0.05, relative to the
// effective camera.
void draw_orbit_lines(const view_state& state);
void draw_orbit_line(const orbit_line& line, const view_state& state);
