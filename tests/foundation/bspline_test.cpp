// B-spline curves: evaluation against Bezier curves and the direct sum of basis functions, and
// the curves that cannot be evaluated.
#include "foundation/bspline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

bspline_curve curve(int order, const std::vector<float>& knots, const std::vector<float>& xy) {
    bspline_curve c;
    init_bspline_curve(c, order);
    set_bspline_knots(c, static_cast<int>(knots.size()), knots.data());
    set_bspline_points(c, static_cast<int>(xy.size() / 2), xy.data());
    return c;
}

TEST(bspline, clamped_cubic_is_the_bezier_curve_of_its_points) {
    // With knots 0,0,0,0,1,1,1,1 the B-spline is the cubic Bezier curve:
    // B(t) = (1-t)^3 P0 + 3(1-t)^2 t P1 + 3(1-t) t^2 P2 + t^3 P3.
    const std::vector<float> xy = {0, 0, 1, 3, 3, 3, 4, 0};
    const bspline_curve c = curve(4, {0, 0, 0, 0, 1, 1, 1, 1}, xy);
    ASSERT_TRUE(bspline_usable(c));
    for (double t : {0.0, 0.25, 0.5, 0.9}) {
        const double u = 1 - t;
        const double b[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
        double x = 0, y = 0;
        for (int j = 0; j < 4; ++j) x += b[j] * xy[2 * j], y += b[j] * xy[2 * j + 1];
        const plane_point p = bspline_eval(c, t);
        EXPECT_NEAR(p.x, x, 1e-9) << t;
        EXPECT_NEAR(p.y, y, 1e-9) << t;
    }
    // 5 samples per control point across the spans (t0 .. t1 in 15 steps), then one just before
    // t1, next to the last point.
    const std::vector<plane_point> samples = sample_bspline(c);
    ASSERT_EQ(samples.size(), 16u);
    EXPECT_NEAR(samples.back().x, 4.0, 1e-3);
    EXPECT_NEAR(samples.back().y, 0.0, 1e-3);
}

TEST(bspline, uniform_quadratic_passes_the_midpoints_of_its_legs) {
    // Uniform quadratic B-spline: at a knot the curve is the midpoint of two control points.
    const bspline_curve c = curve(3, {0, 1, 2, 3, 4, 5}, {0, 0, 2, 2, 4, 0});
    ASSERT_TRUE(bspline_usable(c));
    const plane_point start = bspline_eval(c, 2.0);
    EXPECT_NEAR(start.x, 1.0, 1e-12);
    EXPECT_NEAR(start.y, 1.0, 1e-12);
    const plane_point end = bspline_eval(c, 3.0);  // the end of the only span
    EXPECT_NEAR(end.x, 3.0, 1e-12);
    EXPECT_NEAR(end.y, 1.0, 1e-12);
}

// The basis function of control point i of order p straight from its definition (0 / 0 = 0),
// evaluated recursively and independently of the program's span-wise recursion.
double direct_basis(const std::vector<double>& k, int i, int p, double t) {
    if (p == 1) return k[i] <= t && t < k[i + 1] ? 1.0 : 0.0;
    double v = 0;
    if (k[i + p - 1] != k[i])
        v += (t - k[i]) / (k[i + p - 1] - k[i]) * direct_basis(k, i, p - 1, t);
    if (k[i + p] != k[i + 1])
        v += (k[i + p] - t) / (k[i + p] - k[i + 1]) * direct_basis(k, i + 1, p - 1, t);
    return v;
}

TEST(bspline, evaluation_matches_the_direct_sum_of_basis_functions) {
    const struct {
        const char* what;
        int order;
        std::vector<float> knots;
    } rows[] = {
        {"order 1, steps", 1, {0, 1, 2, 3, 4}},
        {"order 2, uneven polyline", 2, {0, 0, 0.5, 2, 3, 3}},
        {"order 3, uniform", 3, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"order 3, clamped with a double knot", 3, {0, 0, 0, 1, 1, 2, 3, 3, 3}},
        {"order 4, Bezier pieces with triple inner knots", 4, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
        {"order 4, uneven knots", 4, {-1, 0, 0.3, 0.4, 1.7, 2, 2.5, 4, 4.5}},
        {"order 5, clamped", 5, {0, 0, 0, 0, 0, 0.5, 1, 1, 1, 1, 1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const int m = static_cast<int>(r.knots.size()) - r.order;
        std::vector<float> xy;
        for (int j = 0; j < m; ++j) {
            xy.push_back(static_cast<float>(j * 1.5 + (j % 2)));
            xy.push_back(static_cast<float>(j * j % 7) - 2.0f);
        }
        const bspline_curve c = curve(r.order, r.knots, xy);
        ASSERT_TRUE(bspline_usable(c));
        const std::vector<double> knots(r.knots.begin(), r.knots.end());
        const double t0 = r.knots[r.order - 1], t1 = r.knots[r.knots.size() - r.order];
        for (int s = 0; s < 40; ++s) {
            const double t = t0 + (t1 - t0) * s / 40.0;
            double x = 0, y = 0, w = 0;
            for (int j = 0; j < m; ++j) {
                const double b = direct_basis(knots, j, r.order, t);
                x += b * xy[2 * j];
                y += b * xy[2 * j + 1];
                w += b;
            }
            ASSERT_GT(w, 0.5) << t;
            const plane_point p = bspline_eval(c, t);
            EXPECT_NEAR(p.x, x / w, 1e-9) << t;
            EXPECT_NEAR(p.y, y / w, 1e-9) << t;
        }
        // Samples stay finite and end next to the curve's end.
        const std::vector<plane_point> samples = sample_bspline(c);
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(5 * m - 5 + 1));
        for (const plane_point& p : samples) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST(bspline, curves_that_cannot_be_evaluated) {
    const struct {
        const char* what;
        bspline_curve c;
    } rows[] = {
        {"order 0", curve(0, {0, 1}, {0, 0, 1, 1})},
        {"fewer knots than twice the order", curve(3, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 2, 2})},
        {"knots beyond the control points", curve(2, {0, 0, 1, 2, 3, 3}, {0, 0, 1, 1})},
        {"one control point", curve(1, {0, 1}, {0, 0})},
        {"one knot too few", curve(2, {0, 0, 1}, {0, 0, 1, 1})},
        {"one knot too many", curve(2, {0, 0, 1, 1, 1}, {0, 0, 1, 1})},
        {"fewer control points than the order", curve(4, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1})},
        {"no knots", curve(3, {}, {0, 0, 1, 1, 2, 2})},
    };
    for (const auto& r : rows) {
        EXPECT_FALSE(bspline_usable(r.c)) << r.what;
        EXPECT_TRUE(sample_bspline(r.c).empty()) << r.what;
        const plane_point p = bspline_eval(r.c, 0.5);  // reads no point beyond the lists
        EXPECT_EQ(p.x, 0.0) << r.what;
        EXPECT_EQ(p.y, 0.0) << r.what;
    }
}

}  // namespace
