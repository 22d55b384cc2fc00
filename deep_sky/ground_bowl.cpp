/*
 * Builds the bowl's quads once and, for each view, picks those worth drawing. Every quad gets an
 * enclosing ball, kept in the same order as the vertices, and the balls are tested against the
 * planes derived from the two matrices.
 */
#include "deep_sky/ground_bowl.h"

#include <cmath>

#include "deep_sky/view_volume.h"

namespace {

constexpr double to_radians = 3.14159265358979323846 / 180.0;

std::vector<float> make_ground_bowl() {
    std::vector<float> xyz;
    // 18 rings of 72 quads, 4 corners of 3 floats: 15552 floats.
    xyz.reserve(18 * 72 * 4 * 3);
    const auto vertex = [&](int alpha, int beta) {
        const double al = alpha * to_radians, be = beta * to_radians;
        xyz.push_back(static_cast<float>(std::sin(al) * std::cos(be)));
        xyz.push_back(static_cast<float>(std::sin(al) * std::sin(be)));
        xyz.push_back(static_cast<float>(-std::cos(al)));
    };
    for (int a = 0; a < 90; a += 5)
        for (int b = 0; b < 360; b += 5) {
            // Neighbouring quads repeat their shared corners, so each quad stands alone in the
            // array. At a = 0 two corners meet at the nadir.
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

bool ball_in_view(const double* modelview, const double* projection, const vec3d& centre,
                  double radius) {
    return !ball_outside(view_planes_of(modelview, projection), centre, radius);
}

vertex_runs ground_quads_in_view(const double* modelview, const double* projection) {
    // Built on the first call and kept. Ball i covers vertices 4i to 4i + 3, that is 12 floats, so
    // its index gives the quad's first vertex.
    static const std::vector<view_ball> balls = [] {
        const std::vector<float>& q = ground_bowl_quads();
        std::vector<view_ball> out;
        for (std::size_t i = 0; 12 * (i + 1) <= q.size(); ++i)
            out.push_back(ball_around(q, {4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3}));
        return out;
    }();
    const view_planes planes = view_planes_of(modelview, projection);
    vertex_runs runs;
    for (std::size_t i = 0; i < balls.size(); ++i) {
        if (ball_outside(planes, balls[i].centre, balls[i].radius)) continue;
        const auto first = static_cast<std::int32_t>(4 * i);
        // Extends the last run when this quad follows it directly: quads 0, 1 and 3 give the runs
        // (0, 8) and (12, 4).
        if (!runs.first.empty() && runs.first.back() + runs.count.back() == first) {
            runs.count.back() += 4;
        } else {
            runs.first.push_back(first);
            runs.count.push_back(4);
        }
    }
    return runs;
}
