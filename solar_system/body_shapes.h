#pragma once
// The sizes every body is drawn with: the shape table of the planets and dwarf planets and the
// table of size factors chosen by the magnification setting.
#include <array>

#include "foundation/math_types.h"

struct planet_shape_row {
    double radius_km = 0;  // equatorial
    double flattening = 0;
    int has_rings = 0;
    double ring_inner = 0;  // in equatorial radii
    double ring_outer = 0;
};

// Rows 0 Mercury .. 8 Pluto, 9 Sedna, 10 Eris.
constexpr int planet_shape_count = 11;
extern const std::array<planet_shape_row, planet_shape_count> planet_shape;

// Rows by magnification setting (0..3). Columns: 0 planets and the Moon in space view, 1 the Sun
// in space view, 2 the Moon's distance factor, 3 planets in surface view, 4 the Sun and the Moon in
// surface view.
constexpr int magnification_row_count = 4;
constexpr int magnification_column_count = 5;
using magnification_values = std::array<double, magnification_column_count>;
extern const std::array<magnification_values, magnification_row_count> size_magnification;

// The row for a setting value; a value out of range falls back to row 0.
const magnification_values& magnification_row(int row_index);
// The row of the setting in force.
const magnification_values& magnification_row();

// Table columns; an index out of range gives 0 (no rings).
double planet_equatorial_radius(int i);
double planet_flattening(int i);
bool planet_has_rings(int i);
void planet_ring_radii(int i, double& inner, double& outer);
// Outer edge of the ring mesh that is drawn, in equatorial radii (wider than the table's column
// for Saturn); 0 for a planet without rings.
double drawn_ring_outer_radius(int i);

// Drawn radius in km: the equatorial radius times column 0 (space view) or column 3 (surface
// view) of the given magnification row.
double body_radius(int i, bool surface_view, int row_index);
// The same with the magnification row in force.
double body_radius(int i, bool surface_view);

constexpr double sun_radius_km = 696000.0;
// The Sun's radius in parsecs, and its glow's ([Sun] GlareSize times that).
double sun_radius();
double sun_glare_radius();
double planet_distance_from_sun(int i);

// Brightness of a satellite drawn as a point: 1 while its apparent size h (rad) is at least the
// pixel angle p, else 500 h^2 / p^2 up to 1; 0 (not drawn) below 0.01.
float satellite_point_brightness(double h, double p);

// Fades of the bodies' labels and orbits, each in [0, 1]. camera is the effective camera
// position and view_distance the view distance, both in parsecs.
// 1 up to 30000 pc, then 1 - d / 500000 (0.94 at 30000), 0 from 500000 on.
float sun_fade(double view_distance);
// Fade out once the planet's orbit looks smaller than 10 degrees from the camera.
float planet_label_alpha(int i, const vec3d& camera);
// Also hidden until the view distance is past 0.035 AU.
float planet_orbit_alpha(int i, const vec3d& camera, double view_distance);
// The satellite's orbit around its parent seen under 10 degrees.
float satellite_label_alpha(int i, const vec3d& camera);
// Also hidden until the view distance is past 8 drawn radii of the parent.
float satellite_orbit_alpha(int i, const vec3d& camera, double view_distance);
