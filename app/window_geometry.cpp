/*
 * Turns a requested window into rectangles that fit the screen. The inner one is clipped first,
 * the outer one grows from it by the wanted margins and is clipped again, and the margins kept are
 * what is left between the two.
 */
#include "app/window_geometry.h"

#include <algorithm>

window_geometry main_window_geometry;

window_geometry compute_window_geometry_from(const window_geometry_request& request) {
    const int screen_w = std::max(request.screen_width, 1);
    const int screen_h = std::max(request.screen_height, 1);
    const int win_w = std::max(request.win_w, 1) + std::max(request.extra_width, 0);
    const int win_h = std::max(request.win_h, 1) + std::max(request.extra_height, 0);
    const int mgn_w = std::max(request.mgn_w, 0);
    const int mgn_h = std::max(request.mgn_h, 0);
    window_geometry g;
    // A window placed past the right or bottom edge keeps one pixel on the screen.
    g.inner_left = std::clamp(request.win_x, 0, screen_w - 1);
    g.inner_top = std::clamp(request.win_y, 0, screen_h - 1);
    const long right = static_cast<long>(request.win_x) + win_w - 1;
    const long bottom = static_cast<long>(request.win_y) + win_h - 1;
    // The part beyond an edge is cut off, not moved in: on a 1920 screen, x 1900 and width 768
    // give right 2667, cut to 1919, and an inner width of 20.
    g.inner_right = static_cast<int>(std::clamp<long>(right, g.inner_left, screen_w - 1));
    g.inner_bottom = static_cast<int>(std::clamp<long>(bottom, g.inner_top, screen_h - 1));
    g.inner_width = g.inner_right - g.inner_left + 1;
    g.inner_height = g.inner_bottom - g.inner_top + 1;
    const int outer_left = std::max(g.inner_left - mgn_w, 0);
    const int outer_top = std::max(g.inner_top - mgn_h, 0);
    const int outer_right =
        static_cast<int>(std::min<long>(static_cast<long>(g.inner_right) + mgn_w, screen_w - 1));
    const int outer_bottom =
        static_cast<int>(std::min<long>(static_cast<long>(g.inner_bottom) + mgn_h, screen_h - 1));
    g.x = outer_left;
    g.y = outer_top;
    g.width = outer_right - outer_left + 1;
    g.height = outer_bottom - outer_top + 1;
    g.margin_left = g.inner_left - outer_left;
    g.margin_top = g.inner_top - outer_top;
    // In that example a requested margin of 10 keeps 10 on the left but 0 on the right, as the
    // screen ends there.
    g.margin_right = outer_right - g.inner_right;
    g.margin_bottom = outer_bottom - g.inner_bottom;
    return g;
}

// Half-open on both axes: margin 10 and width 20 accept 10 to 29.
bool inside_inner_rectangle(const window_geometry& g, int client_x, int client_y) {
    return g.margin_left <= client_x && client_x < g.margin_left + g.inner_width &&
           g.margin_top <= client_y && client_y < g.margin_top + g.inner_height;
}
