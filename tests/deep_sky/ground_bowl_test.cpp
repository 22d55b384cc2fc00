// The view tests that leave the ground's quads and its compass out: only what lies wholly
// outside the view volume is left out.
#include "deep_sky/ground_bowl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

struct view_matrices {
    double modelview[16] = {};
    double projection[16] = {};
};

// An eye in the horizon frame (+z up) looking at the azimuth 0 and the given altitude, through
// a frustum of the given vertical field and aspect 16:9. As in the sky pass it stands a tenth
// of the radius ahead of the centre along its line of sight.
view_matrices looking_at(double altitude_deg, double vertical_field_deg) {
    view_matrices v;
    const double a = altitude_deg * degree;
    const double f[3] = {std::cos(a), 0, std::sin(a)};
    const double u[3] = {-std::sin(a), 0, std::cos(a)};
    const double r[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2],
                         f[0] * u[1] - f[1] * u[0]};
    for (int c = 0; c < 3; ++c) {
        v.modelview[4 * c + 0] = r[c];
        v.modelview[4 * c + 1] = u[c];
        v.modelview[4 * c + 2] = -f[c];
    }
    v.modelview[14] = 0.1;  // minus the rotated eye position 0.1 f
    v.modelview[15] = 1;
    const double n = 0.01, far = 10;
    const double t = n * std::tan(vertical_field_deg / 2 * degree), rt = t * 16 / 9;
    v.projection[0] = n / rt;
    v.projection[5] = n / t;
    v.projection[10] = -(far + n) / (far - n);
    v.projection[11] = -1;
    v.projection[14] = -2 * far * n / (far - n);
    return v;
}

// Whether all four corners of quad q lie outside one plane of the view volume: then no part of
// it can be drawn. Worked out on the clip coordinates themselves.
bool quad_outside(const view_matrices& v, std::size_t q) {
    const std::vector<float>& xyz = ground_bowl_quads();
    double clip[4][4];
    for (int k = 0; k < 4; ++k) {
        const double p[4] = {xyz[12 * q + 3 * k], xyz[12 * q + 3 * k + 1],
                             xyz[12 * q + 3 * k + 2], 1};
        double eye[4] = {};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) eye[r] += v.modelview[4 * c + r] * p[c];
        for (int r = 0; r < 4; ++r) {
            clip[k][r] = 0;
            for (int c = 0; c < 4; ++c) clip[k][r] += v.projection[4 * c + r] * eye[c];
        }
    }
    for (int axis = 0; axis < 3; ++axis)
        for (const double sign : {1.0, -1.0}) {
            bool all_out = true;
            for (int k = 0; k < 4; ++k)
                all_out = all_out && clip[k][3] + sign * clip[k][axis] < 0;
            if (all_out) return true;
        }
    return false;
}

TEST(ground_bowl, quads_are_left_out_only_when_they_lie_outside_the_view) {
    const std::size_t quads = ground_bowl_quads().size() / 12;
    ASSERT_EQ(quads, 18u * 72u);
    const struct {
        const char* what;
        double altitude, field;
        std::size_t least_drawn, most_drawn;
    } rows[] = {
        {"the reference scene: 35 degrees up, 33.75 degrees high", 35, 33.75, 0, 0},
        {"the lower edge 0.6 degrees over the horizon", 17.5, 33.75, 0, 0},
        {"the lower edge 5 degrees under it", 12, 33.75, 1, quads / 4},
        {"low over the horizon", 8, 33.75, 1, quads / 4},
        {"straight down", -90, 30, 1, quads / 4},
        {"a wide field up high", 60, 150, 1, quads},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const view_matrices v = looking_at(row.altitude, row.field);
        const vertex_runs runs = ground_quads_in_view(v.modelview, v.projection);
        ASSERT_EQ(runs.first.size(), runs.count.size());
        std::vector<bool> drawn(quads, false);
        std::int32_t last_end = -1;
        for (std::size_t i = 0; i < runs.first.size(); ++i) {
            // In order, whole quads, each run apart from the one before.
            EXPECT_EQ(runs.first[i] % 4, 0);
            EXPECT_EQ(runs.count[i] % 4, 0);
            EXPECT_GT(runs.first[i], last_end);
            last_end = runs.first[i] + runs.count[i];
            for (std::int32_t k = runs.first[i]; k < last_end; k += 4)
                drawn[static_cast<std::size_t>(k / 4)] = true;
        }
        std::size_t count = 0;
        for (std::size_t q = 0; q < quads; ++q) {
            count += drawn[q];
            if (!drawn[q]) {
                EXPECT_TRUE(quad_outside(v, q)) << "quad " << q << " is in view";
            }
        }
        EXPECT_GE(count, row.least_drawn);
        EXPECT_LE(count, row.most_drawn);
    }
}

TEST(ground_bowl, a_ball_counts_while_any_of_it_may_reach_the_view) {
    const view_matrices v = looking_at(0, 30);
    const double edge = 15 * degree;  // about the view's lower edge, seen from the centre
    const struct {
        const char* what;
        vec3d centre;
        double radius;
        bool in_view;
    } rows[] = {
        {"ahead", {1, 0, 0}, 0.01, true},
        {"behind", {-1, 0, 0}, 0.5, false},
        {"under the lower edge", {std::cos(edge + 0.1), 0, -std::sin(edge + 0.1)}, 0.05, false},
        {"reaching over the lower edge", {std::cos(edge + 0.1), 0, -std::sin(edge + 0.1)}, 0.15,
         true},
        {"nearer than the near plane", {0.105, 0, 0}, 0.001, false},
        {"across the near plane", {0.11, 0, 0}, 0.005, true},
        {"broken numbers", {NAN, 0, 0}, 0.1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ball_in_view(v.modelview, v.projection, row.centre, row.radius), row.in_view);
    }
}

}  // namespace
