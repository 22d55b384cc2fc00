/*
 * Checks how a requested picture rectangle, its margins and the screen size become the window's
 * final geometry. The helper builds a request for a 1280 x 1024 screen and
 * compute_window_geometry_from turns it into an inner rectangle for the picture and an outer one
 * that adds the margins. Both are cut to the screen. The result then decides, through
 * inside_inner_rectangle, where the cursor counts as over the picture.
 */
#include "app/window_geometry.h"

#include <gtest/gtest.h>

namespace {

window_geometry_request request(int x, int y, int w, int h, int mw = 0, int mh = 0) {
    window_geometry_request r;
    r.win_x = x;
    r.win_y = y;
    r.win_w = w;
    r.win_h = h;
    r.mgn_w = mw;
    r.mgn_h = mh;
    r.screen_width = 1280;
    r.screen_height = 1024;
    return r;
}

}  // namespace

TEST(window_geometry, table) {
    struct row {
        const char* what;
        window_geometry_request in;
        // The picture after clipping, in screen coordinates.
        int inner_left, inner_top, inner_width, inner_height;
        // The whole window: the picture plus the margins that still fit. For the second row, x =
        // 100 - 20 = 80 and width = 640 + 2 * 20 = 680.
        int x, y, width, height;
        // What is left of each margin on its side. In the clipped row the picture starts at 10, so
        // 10 of the 20 pixels fit on the left and none on the right.
        int margin_left, margin_top, margin_right, margin_bottom;
    };
    const row rows[] = {
        {"default on a larger screen", request(0, 0, 768, 768), 0, 0, 768, 768, 0, 0, 768, 768, 0,
         0, 0, 0},
        {"margins around a centred picture", request(100, 50, 640, 480, 20, 10), 100, 50, 640, 480,
         80, 40, 680, 500, 20, 10, 20, 10},
        {"margins clipped at the screen edges", request(10, 0, 1280, 1024, 20, 20), 10, 0, 1270,
         1024, 0, 0, 1280, 1024, 10, 0, 0, 0},
        {"negative origin keeps the right edge", request(-100, -50, 300, 200), 0, 0, 200, 150, 0, 0,
         200, 150, 0, 0, 0, 0},
        {"wider than the screen", request(0, 0, 5000, 5000), 0, 0, 1280, 1024, 0, 0, 1280, 1024, 0,
         0, 0, 0},
        // Placed wholly beyond the screen: one pixel stays, never a width of 0 or less.
        {"beyond the right and bottom edges", request(2000, 3000, 300, 200), 1279, 1023, 1, 1, 1279,
         1023, 1, 1, 0, 0, 0, 0},
        {"beyond the left edge", request(-900, 0, 300, 200), 0, 0, 1, 200, 0, 0, 1, 200, 0, 0, 0,
         0},
        {"zero size counts as one pixel", request(5, 5, 0, -3), 5, 5, 1, 1, 5, 5, 1, 1, 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const window_geometry g = compute_window_geometry_from(r.in);
        EXPECT_EQ(g.inner_left, r.inner_left);
        EXPECT_EQ(g.inner_top, r.inner_top);
        EXPECT_EQ(g.inner_width, r.inner_width);
        EXPECT_EQ(g.inner_height, r.inner_height);
        EXPECT_EQ(g.x, r.x);
        EXPECT_EQ(g.y, r.y);
        EXPECT_EQ(g.width, r.width);
        EXPECT_EQ(g.height, r.height);
        EXPECT_EQ(g.margin_left, r.margin_left);
        EXPECT_EQ(g.margin_top, r.margin_top);
        EXPECT_EQ(g.margin_right, r.margin_right);
        EXPECT_EQ(g.margin_bottom, r.margin_bottom);
        // inner_right is the last column of the picture, not the one after it, hence the + 1.
        EXPECT_EQ(g.inner_right - g.inner_left + 1, g.inner_width);
    }
}

TEST(window_geometry, standalone_frame_enlarges_the_window_not_the_picture_request) {
    window_geometry_request r = request(0, 0, 640, 480);
    // The extra height goes to the window alone: 480 + 22 = 502, while the width stays as
    // requested.
    r.extra_height = 22;
    const window_geometry g = compute_window_geometry_from(r);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 502);
}

TEST(window_geometry, cursor_hidden_only_over_the_picture) {
    const window_geometry g = compute_window_geometry_from(request(100, 50, 640, 480, 20, 10));
    // Points are relative to the window, not the screen. The picture starts at its margins (20,
    // 10) and its last pixel is (20 + 640 - 1, 10 + 480 - 1) = (659, 489).
    EXPECT_TRUE(inside_inner_rectangle(g, 20, 10));
    EXPECT_TRUE(inside_inner_rectangle(g, 659, 489));
    EXPECT_FALSE(inside_inner_rectangle(g, 19, 100));   // left margin
    EXPECT_FALSE(inside_inner_rectangle(g, 660, 100));  // right margin
    EXPECT_FALSE(inside_inner_rectangle(g, 100, 490));  // bottom margin
}
