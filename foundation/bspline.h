#pragma once
// B-spline curves in the plane: Cox-de Boor evaluation and the sampling the constellation
// illustrations draw with.
#include <vector>

// Knots and control points (x, y, w); the files give w = 1.
struct bspline_control_point {
    double x = 0, y = 0, w = 1;
};
struct bspline_curve {
    int order = 0;
    std::vector<double> knots;
    std::vector<bspline_control_point> points;
};
struct plane_point {
    double x = 0, y = 0;
};

void init_bspline_curve(bspline_curve& curve, int order);
void set_bspline_knots(bspline_curve& curve, int n, const float* knots);
void set_bspline_points(bspline_curve& curve, int n, const float* xy);
// True when the curve can be evaluated: order >= 1, nk = m + order knots for m control points,
// and m at least the order and at least two.
bool bspline_usable(const bspline_curve& curve);
// The point at t; t outside the spans is taken in the nearest span. The origin for a curve that
// is not usable.
plane_point bspline_eval(const bspline_curve& curve, double t);
// The samples an illustration draws: 5 per control point across the spans, and one just before
// the end. Empty for a curve that is not usable.
std::vector<plane_point> sample_bspline(const bspline_curve& curve);
