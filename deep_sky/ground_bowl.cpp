#include "deep_sky/ground_bowl.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double to_radians = 3.14159265358979323846 / 180.0;

std::vector<float> make_ground_bowl() {
    std::vector<float> xyz;
    xyz.reserve(18 * 72 * 4 * 3);
    const auto vertex = [&](int alpha, int beta) {
        const double al = alpha * to_radians, be = beta * to_radians;
        xyz.push_back(static_cast<float>(std::sin(al) * std::cos(be)));
        xyz.push_back(static_cast<float>(std::sin(al) * std::sin(be)));
        xyz.push_back(static_cast<float>(-std::cos(al)));
    };
    for (int a = 0; a < 90; a += 5)
        for (int b = 0; b < 360; b += 5) {
            vertex(a, b);
            vertex(a + 5, b);
            vertex(a + 5, b + 5);
            vertex(a, b + 5);
        }
    return xyz;
}

}  // namespace

const std::vector<float>& ground_bowl_quads() {
    static const std::vector<float> quads = make_ground_bowl();
    return quads;
}

namespace {

// The six planes of the view volume in object coordinates, each (a, b, c, d) with a point in
// view only where a x + b y + c z + d >= 0 for all six: w +- x, w +- y, w +- z of
// clip = P * MV (column-major, element (r, c) at [4 c + r]).
struct view_planes {
    double n[6][4];
};

view_planes planes_of(const double* mv, const double* pr) {
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += pr[4 * k + r] * mv[4 * c + k];
            m[r][c] = s;
        }
    view_planes p;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
            for (int c = 0; c < 4; ++c)
                p.n[2 * axis + side][c] = m[3][c] + (side == 0 ? 1.0 : -1.0) * m[axis][c];
    return p;
}

// Whether a plane's largest value over a body is a clear miss; a margin for the rounding of
// the matrices, and broken numbers never count as one.
bool clearly_outside(const double* n, double largest) {
    const double size = std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2]) + std::fabs(n[3]);
    return std::isfinite(largest) && std::isfinite(size) && largest < -1e-9 * size;
}

}  // namespace

bool ball_in_view(const double* modelview, const double* projection, const vec3d& centre,
                  double radius) {
    const view_planes p = planes_of(modelview, projection);
    for (const double* n : p.n) {
        const double largest = n[0] * centre.x + n[1] * centre.y + n[2] * centre.z + n[3] +
                               std::fabs(radius) * std::hypot(n[0], n[1], n[2]);
        if (clearly_outside(n, largest)) return false;
    }
    return true;
}

vertex_runs ground_quads_in_view(const double* modelview, const double* projection) {
    // Each quad's ball: the centre of its corners and the farthest corner (the two triangles lie
    // in their hull).
    struct quad_ball {
        vec3d centre;
        double radius;
    };
    static const std::vector<quad_ball> balls = [] {
        const std::vector<float>& q = ground_bowl_quads();
        std::vector<quad_ball> out;
        for (std::size_t i = 0; i + 12 <= q.size(); i += 12) {
            vec3d c{};
            for (int k = 0; k < 4; ++k) {
                c.x += q[i + 3 * k] / 4.0;
                c.y += q[i + 3 * k + 1] / 4.0;
                c.z += q[i + 3 * k + 2] / 4.0;
            }
            double r = 0;
            for (int k = 0; k < 4; ++k)
                r = std::max(r, std::hypot(q[i + 3 * k] - c.x, q[i + 3 * k + 1] - c.y,
                                           q[i + 3 * k + 2] - c.z));
            out.push_back({c, r * (1 + 1e-6)});
        }
        return out;
    }();
    const view_planes p = planes_of(modelview, projection);
    vertex_runs runs;
    for (std::size_t i = 0; i < balls.size(); ++i) {
        bool in_view = true;
        for (const double* n : p.n) {
            const vec3d& c = balls[i].centre;
            const double largest = n[0] * c.x + n[1] * c.y + n[2] * c.z + n[3] +
                                   balls[i].radius * std::hypot(n[0], n[1], n[2]);
            if (clearly_outside(n, largest)) {
                in_view = false;
                break;
            }
        }
        if (!in_view) continue;
        const auto first = static_cast<std::int32_t>(4 * i);
        if (!runs.first.empty() && runs.first.back() + runs.count.back() == first) {
            runs.count.back() += 4;
        } else {
            runs.first.push_back(first);
            runs.count.push_back(4);
        }
    }
    return runs;
}
