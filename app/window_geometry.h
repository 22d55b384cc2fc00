#pragma once
// Where the main window goes: the requested picture (inner rectangle), the window around it
// (outer rectangle) and the margins between them, all in screen pixels.

struct window_geometry {
    // inner rectangle: right and bottom inclusive
    int inner_left = 0, inner_top = 0, inner_right = 0, inner_bottom = 0;
    int inner_width = 1, inner_height = 1;
    // outer rectangle
    int x = 0, y = 0, width = 1, height = 1;
    int margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
};

struct window_geometry_request {
    int win_x = 0, win_y = 0, win_w = 768, win_h = 768;
    int mgn_w = 0, mgn_h = 0;
    int screen_width = 1, screen_height = 1;
    // What a standalone window adds to its client area (0 in network mode).
    int extra_width = 0, extra_height = 0;
};

// Every rectangle stays on the screen and is at least one pixel wide and high, even when the
// requested window lies beyond the screen's edge.
window_geometry compute_window_geometry_from(const window_geometry_request& request);

// The network window hides the cursor over the picture but not over the black margins.
bool inside_inner_rectangle(const window_geometry& geometry, int client_x, int client_y);

extern window_geometry main_window_geometry;
