#pragma once
// 2-D Delaunay triangulation of scattered points: the incremental circumcircle (Bowyer-Watson)
// sweep over points in x order, which retires a triangle as soon as the sweep has passed its
// circumcircle. Used to mesh values sampled at irregular places (shadow and glint grids, the
// galaxy model's sample points).
//
// One run at a time per thread: the work list and the edge buffer are per-thread scratch space;
// the point list below is one global table for the drawing thread.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct delaunay_point {
    float x;
    float y;
};

// Vertex indices of one output triangle, counter-clockwise (x right, y up).
struct delaunay_triple {
    std::int32_t a;
    std::int32_t b;
    std::int32_t c;
};

// One entry of the work list.
struct delaunay_triangle {
    std::int32_t vertex[3];
    double centre_x;
    double centre_y;
    double radius;
    double radius_squared;
    double x_limit;  // centre x + 1.0001 radius: once the sweep passes it, the triangle is final
};

// Fills the centre, radius, squared radius and x limit of the triangle from its three vertices in
// points. False (and an infinite radius and x limit) when the vertices are collinear or coincide.
bool circumcircle(std::span<const delaunay_point> points, delaunay_triangle& triangle);

// Triangulates points and replaces output with the triangles, as indices into points; returns
// their count. The points should come sorted by x ascending (others are sorted internally).
// Fewer than three distinct points, or all of them on one line, give 0 triangles. Of equal
// points only the first is used; points with a non-finite coordinate are left out. The
// enclosing triangle is kept internally, so a caller needs no spare slots after its points.
int delaunay_triangulate(std::span<const delaunay_point> points,
                         std::vector<delaunay_triple>& output);

// The point list: a global table that sorts for the caller and names the triangles' corners by
// the caller's own point numbers (0, 1, 2, ... in the order of add_triangulation_point).
struct triangulation_point {
    std::int32_t index;  // number in insertion order
    float x;
    float y;
};

inline constexpr std::size_t triangulation_point_capacity = 10000;

void reset_triangulation_points();
// Appends {count, x, y}; ignored once triangulation_point_capacity points are held.
void add_triangulation_point(float x, float y);
std::size_t triangulation_point_count();
// Triangulates the held points; the triangles stay in triangulation_triangles() until the next
// run. Returns their count.
int triangulate_points();
const std::vector<delaunay_triple>& triangulation_triangles();
