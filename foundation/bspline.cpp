#include "foundation/bspline.h"

#include <algorithm>
#include <cmath>

void init_bspline_curve(bspline_curve& curve, int order) {
    curve.order = order;
    curve.knots.clear();
    curve.points.clear();
}

void set_bspline_knots(bspline_curve& curve, int n, const float* knots) {
    curve.knots.assign(knots, knots + std::max(n, 0));
}

void set_bspline_points(bspline_curve& curve, int n, const float* xy) {
    curve.points.clear();
    for (int i = 0; i < n; ++i) curve.points.push_back({xy[2 * i], xy[2 * i + 1], 1.0});
}

bool bspline_usable(const bspline_curve& c) {
    const std::size_t order = c.order > 0 ? static_cast<std::size_t>(c.order) : 0;
    // Each control point needs its own basis function (nk = m + order) and the sampling step
    // divides by m - 1, so a single point or fewer points than the order give no curve.
    const std::size_t m = c.points.size();
    return order >= 1 && m >= 2 && m >= order && c.knots.size() == m + order;
}

plane_point bspline_eval(const bspline_curve& c, double t) {
    if (!bspline_usable(c)) return {};
    const int order = c.order;
    const int nk = static_cast<int>(c.knots.size());
    const std::vector<double>& k = c.knots;
    // The span order - 1 <= i < nk - order with k[i] <= t < k[i + 1]; outside, the nearest.
    int i = order - 1;
    if (t >= k[static_cast<std::size_t>(nk - order)]) {
        i = nk - order - 1;
    } else {
        for (int j = order - 1; j < nk - order; ++j)
            if (k[static_cast<std::size_t>(j)] <= t) i = j;
    }
    // Cox-de Boor: N[j - base] holds the basis function of control point j at the current order.
    const int base = i - order + 1;
    std::vector<double> n(static_cast<std::size_t>(order) + 1, 0.0);
    n[static_cast<std::size_t>(order - 1)] = 1.0;
    const auto knot = [&k](int j) { return k[static_cast<std::size_t>(j)]; };
    for (int p = 2; p <= order; ++p) {
        for (int j = i - p + 1; j <= i; ++j) {
            const auto a = static_cast<std::size_t>(j - base);
            double v = 0;
            const double d1 = knot(j + p - 1) - knot(j);
            if (d1 != 0) v += (t - knot(j)) / d1 * n[a];
            const double d2 = knot(j + p) - knot(j + 1);
            if (d2 != 0) v += (knot(j + p) - t) / d2 * n[a + 1];
            n[a] = v;
        }
    }
    double x = 0, y = 0, w = 0;
    for (int j = base; j <= i; ++j) {
        const double b = n[static_cast<std::size_t>(j - base)];
        const bspline_control_point& q = c.points[static_cast<std::size_t>(j)];
        x += b * q.x;
        y += b * q.y;
        w += b * q.w;
    }
    if (w == 0) return {x, y};
    return {x / w, y / w};
}

std::vector<plane_point> sample_bspline(const bspline_curve& c) {
    std::vector<plane_point> out;
    if (!bspline_usable(c)) return out;
    const int order = c.order;
    const std::size_t nk = c.knots.size();
    const double t0 = c.knots[static_cast<std::size_t>(order - 1)];
    const double t1 = c.knots[nk - static_cast<std::size_t>(order)];
    const std::size_t steps = 5 * c.points.size() - 5;
    const double h = (t1 - t0) / static_cast<double>(steps);
    // Counted steps: an increment too small to move t could not loop for ever.
    for (std::size_t s = 0; s < steps; ++s) {
        const double t = t0 + static_cast<double>(s) * h;
        if (!(t < t1)) break;
        out.push_back(bspline_eval(c, t));
    }
    out.push_back(bspline_eval(c, t1 - 1e-5 * std::fabs(t1)));
    return out;
}
