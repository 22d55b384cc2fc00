#pragma once
// What the constellation layers draw, worked out without GL: the space view's fades, the
// always-shown figures and the stick figures' vertices. constellation_drawing.cpp draws them.
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/math_types.h"

// The space view's fade factor at view distance d (parsecs): 1 up to the fade start, falling
// linearly to 0 at the fade end and below 0 past it.
double constellation_fade(double view_distance_pc);

// How one layer is drawn: at all, with which alpha, on which sphere.
struct constellation_layer_look {
    bool drawn = false;
    float alpha = 0;
    double radius = 0;
};
// Boundaries, illustrations and names. In space: nothing with the anchor more than the fade end
// from the Sun or the fade spent, else the fade and the sky sphere's radius sky_radius. On the
// surface: full alpha on surface_radius.
constellation_layer_look faded_layer_look(bool in_space, double anchor_from_sun_pc,
                                          double view_distance_pc, double sky_radius,
                                          double surface_radius);

// UMa, Ori and Cen keep their stick figures at any distance.
bool constellation_always_shown(std::string_view abbreviation);
// The stick figure's alpha for the fade factor b; negative when the figure is left out.
float stick_figure_alpha(std::string_view abbreviation, double b);

// The surface view's spheres of the layers (of the celestial sphere's radius).
inline constexpr double boundary_sphere = 1.0015;
inline constexpr double illustration_sphere = 1.0015;
inline constexpr double name_sphere = 0.995;
inline constexpr double stick_figure_sphere = 1.001;

// One line strip per stick line, offsets from the camera c. A HIP number not in the catalogue
// is left out and the strip goes on to the next star. In space a star the frame's projection
// kept (point_state not 0) gives its pulled-in offset as it is. Every offset is then put on the
// sphere of radius r, except in space those already within it.
std::vector<std::vector<vec3d>> stick_figure_strips(
    const std::vector<std::vector<std::int32_t>>& lines, const vec3d& camera, double radius,
    bool in_space);
struct star_record;
// One vertex of those strips: of the star, or of omega Centauri for nullptr. False when it is
// left out (no direction from the camera).
bool stick_figure_vertex(const star_record* star, const vec3d& camera, double radius,
                         bool in_space, vec3d& vertex);

// 0.001 / pixel angle, 1 for a pixel angle that is not a positive number.
float constellation_line_width(float pixel_angle);

// Whether any point of a cap of the unit sphere (centre c, cosine of its radius) can fall in a
// view cone of half-angle half_angle (radians) along the unit vector forward, seen from eye, a
// point of the sphere's frame. An eye off the centre can see a point up to asin |eye| further
// out than the centre sees it; from near or outside the sphere everything counts as in view.
bool sky_cap_in_view(const vec3f& centre, float cos_radius, const vec3d& eye, const vec3d& forward,
                     double half_angle);
