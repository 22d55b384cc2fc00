#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/configuration.h"
#include "core/view_aids.h"

namespace {

// glFrustum(l, r, b, t, n, f), column-major.
void frustum(double l, double r, double b, double t, double n, double f, double m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = 0;
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1;
    m[14] = -2 * f * n / (f - n);
}

struct label_case {
    const char* what;
    vec3d point;  // eye space (identity modelview)
    double reach;
    bool shown;
    double extra = 0;  // eye units
};

TEST(label_culling, keeps_every_label_whose_ball_touches_the_view) {
    config = configuration{};
    config.screen_z = 200;
    double projection[16];
    // 90 degrees across, a 16:9 view.
    frustum(-1, 1, -0.5625, 0.5625, 1, 1000, projection);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const label_view view = make_label_view(identity, projection, {0, 0, 0});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // (-100, 0, -10) lies 90 / sqrt 2 = 63.6 beyond the left side, |p| = 100.5: a reach r
    // gives a ball of r x 100.5 / 200.
    const label_case cases[] = {
        {"ahead", {0, 0, -10}, 0, true},
        {"far to the left, small", {-100, 0, -10}, 100, false},
        {"far to the left, long enough to reach in", {-100, 0, -10}, 130, true},
        {"far to the right", {100, 0, -10}, 100, false},
        {"above the top", {0, 50, -10}, 10, false},
        {"below the bottom, reaching in", {0, -6, -10}, 10, true},
        {"below the bottom, short", {0, -6, -10}, 5, false},
        {"behind the eye", {0, 0, 10}, 1, false},
        {"just inside the left edge", {-9.9, 0, -10}, 0, true},
        {"not a number", {nan, 0, -10}, 1, true},
        {"far to the left, a body's radius reaching in", {-100, 0, -10}, 0, true, 64},
        {"far to the left, a body's radius short of it", {-100, 0, -10}, 0, false, 63},
    };
    for (const label_case& c : cases)
        EXPECT_EQ(label_may_show(view, c.point, c.reach, c.extra), c.shown) << c.what;
}

TEST(label_culling, follows_the_modelview_and_the_eye_point) {
    config = configuration{};
    config.screen_z = 200;
    double projection[16];
    frustum(-1, 1, -1, 1, 1, 1000, projection);
    // Moved 50 to the right: a point at x = -50 in the model is straight ahead.
    const double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 50, 0, -10, 1};
    const label_view view = make_label_view(moved, projection, {0, 0, 0});
    EXPECT_TRUE(label_may_show(view, {-50, 0, 0}, 0));
    EXPECT_FALSE(label_may_show(view, {50, 0, 0}, 10));
    // The ball grows with the distance from the reference eye, as the label's scale does.
    const label_view far_eye = make_label_view(moved, projection, {0, 0, -4000});
    EXPECT_TRUE(label_may_show(far_eye, {50, 0, 0}, 10));
}

}  // namespace
