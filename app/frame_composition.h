#pragma once
// Frame composition: one frame of the live view with its far and near depth layers, the two
// anaglyph stereo modes and the screen-fixed overlays, drawn in a fixed order.
#include <atomic>
#include <cstdint>

#include "core/display_settings.h"
#include "core/frame_hook.h"
#include "core/view_camera.h"
#include "foundation/image_buffer.h"

// One frame into the current context; the caller swaps the buffers.
void render_frame();
void render_view(const view_state& state);
void render_scene(view_state state);
void render_space_view(const view_state& state);
void render_far_layer(view_state state);
void render_near_layer(view_state state);
void render_colour_anaglyph(const view_state& state);
void render_grey_anaglyph(const view_state& state);

// The grey anaglyph's read-backs over the current viewport (its origin included).
void capture_left_luminance();
void compose_grey_anaglyph();
// L = (299 R + 587 G + 114 B) / 1000 of an RGB pixel.
std::uint8_t luminance(const std::uint8_t* rgb);
// The two luminance buffers: [0] the last read-back, [1] the composed picture.
const image_buffer& anaglyph_buffer(int index);
void release_anaglyph_buffers();

// The modelview of the scene: the screen matrix, then world to eye of the start orientation
// and of the state's camera, without translation.
void load_scene_modelview(const view_state& state);
void draw_fade_quad(const view_frustum& frustum, float fade);
void draw_window_size_label();
