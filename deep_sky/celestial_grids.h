#pragma once
// The equatorial and Galactic coordinate grids on the sky sphere. Each grid is the one unit
// grid sphere (z its pole, x its zero meridian) turned into the scene. The rotations, widths
// and line segments are plain functions; the drawers below need a current GL context.
// The Milky Way background lives in milky_way.h.
#include <string>
#include <vector>

#include "deep_sky/milky_way.h"
#include "foundation/math_types.h"

enum class sky_grid : int { equatorial, galactic };

// The equatorial grid tilts by the obliquity of the planetary series (degrees), not by the
// catalogues' 23.43870583 that turns the stars: the two poles lie about 2 arcseconds apart.
inline constexpr double equatorial_grid_obliquity_deg = 23.439291111111114;

// The rotation from the grid's own axes to the scene (v_scene = M v_grid).
mat3d sky_grid_to_scene(sky_grid grid);

struct sky_grid_colour {
    float red = 0, green = 0, blue = 0, alpha = 0;
};
sky_grid_colour grid_colour(sky_grid grid);

// Radius of the grid sphere: the sky-sphere radius (parsecs) in the space view; just outside
// the unit sky sphere in the surface view, whose modelview is already scaled to it.
double sky_grid_radius(bool surface_view, double sky_radius_pc);

// Line width in pixels for 0.002 radians; 1 when the pixel angle is not a positive number.
float sky_grid_line_width(float pixel_angle);

struct grid_segment {
    vec3f from, to;
};
// The grid sphere as separate segments: 12 meridians every 30 degrees of longitude in
// 2-degree steps of polar angle, then 12 parallels every 15 degrees of polar angle (the first
// one at the pole) in 2-degree steps of longitude.
std::vector<grid_segment> grid_sphere_segments();

// "<h>^h" (the h a superscript of draw_text) and "<d>°".
std::string grid_hour_label(int hour);
std::string grid_declination_label(int degrees);

// Emits the grid sphere's lines (the GL set-up compiles them into grid_sphere_list).
void build_grid_sphere_list();
// The hour labels along the equator and the declination labels along the meridian of 0h, in
// the current colour, each anchored at its lower left corner, radius r, text scale s.
void draw_grid_labels(float radius, float scale);
// The GL set-up's call with a whole radius.
void draw_grid_labels(int radius, float scale);

// Multiplies the grid's rotation into the current GL matrix (no translation), so that what
// follows may be given in the grid's own axes; the Galactic one serves the background too.
void apply_sky_grid_rotation(sky_grid grid);

struct view_state;
// The far layer of the space view and the surface pass call these when their switches are on.
void draw_equatorial_grid(const view_state& state);
void draw_galactic_grid(const view_state& state);
