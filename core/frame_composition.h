#pragma once
// Frame composition: depth layers, stereo and overlays. Start-up calls these now; their bodies come
// with that work.

void render_frame();
void draw_window_size_label();
