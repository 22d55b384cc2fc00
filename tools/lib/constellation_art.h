#pragma once
// The pieces of the illustration builder that need no tracer: the art list
// ("constellationsart.fab": a picture and three pixels tied to HIP stars per constellation), the
// drawing plane and matrix that put those pixels on their stars, the traced outlines as
// B-spline curves, and the figure records of "cnst_illust.dat".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/math_types.h"

struct art_anchor {
    double x = 0, y = 0;  // pixels, from the picture's left and top edges
    std::int32_t hip = 0;
};

struct art_entry {
    std::string abbreviation;
    std::string picture;  // file name beside the list
    std::array<art_anchor, 3> anchors;
};

// "Ori orion.png 59 11 27913 329 477 27366 421 91 22449"; false for a comment, a blank line or
// a line without its eleven fields.
bool parse_art_line(std::string_view line, art_entry& entry);

struct art_point {
    double x = 0, y = 0;
};

// Plane coordinates of a picture point: the picture's width is one unit, its centre the origin,
// y up. x and y in pixels from the left and the top edge.
art_point picture_to_plane(double x, double y, int width, int height);

// The figure's drawing plane at depth z and the matrix M (row-major) that turns plane points
// (x, y, z) into equatorial directions.
struct art_plane {
    float z = 1;
    std::array<float, 9> m{};
};

// M with M (x_i, y_i, z) along star i for the three anchors (plane points) and the stars'
// equatorial unit vectors: the picture is laid affinely on the plane through the three star
// tips and seen from the sphere's centre. False when the anchors lie on one line, or the stars'
// plane passes so near the centre (stars near one great circle) that the figure would spread
// over half the sky.
bool solve_art_plane(const std::array<art_point, 3>& anchors, const std::array<vec3d, 3>& stars,
                     art_plane& plane);

// The equatorial direction that the file's reader gives a plane point: M (x, y, z), normalised.
vec3d art_plane_direction(const art_plane& plane, const art_point& p);

// One closed traced outline: a start point, then cubic Bezier pieces (two controls and an end
// each), the last ending at the start.
struct bezier_piece {
    art_point c1, c2, end;
};
struct traced_outline {
    art_point start;
    std::vector<bezier_piece> pieces;
};

// A B-spline curve of the file: order k + 1, knots and control points in plane coordinates.
struct art_bspline {
    std::int32_t k = 3;
    std::vector<float> knots;
    std::vector<art_point> points;
};

// The Bezier chain as one cubic B-spline: control points start, then the three of each piece;
// knots 0,0,0,0, 1,1,1, 2,2,2, ..., n,n,n,n (triple inner knots keep each piece a Bezier
// curve). Empty points for an outline without pieces.
art_bspline outline_to_bspline(const traced_outline& outline);

// One figure record of "cnst_illust.dat": abbreviation, z, M, one B-spline chunk, end chunk.
void append_art_figure(std::string& out, const std::string& abbreviation, const art_plane& plane,
                       const std::vector<art_bspline>& curves);
