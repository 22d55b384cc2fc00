#pragma once
// Where an eye-space point lands in the picture, and what is lit around a pixel: shared by the
// star render tests.
#include "foundation/image_buffer.h"
#include "foundation/math_types.h"

// Window pixel of an eye-space point through the frustum, or false when it is off screen.
bool window_point(const view_frustum& f, const vec3d& eye, int width, int height, int& x, int& y);
// The brightest channel in a square of the given radius around (x, y).
int peak_near(const image_buffer& image, int x, int y, int radius);
// Pixels of the box whose brightest channel exceeds the threshold; x0..x1, y0..y1 inclusive.
int lit_pixels(const image_buffer& image, int x0, int y0, int x1, int y1, int threshold);

struct view_state;
// The sky pass's view of a width x height frame in English: far frustum, text at the program's
// size.
view_state english_sky_view(int width, int height);

struct outline_font;
// Deletes the glyph display lists the font made in the current context and forgets its glyphs,
// so that a later context does not call list numbers that are not its own.
void forget_glyph_lists(outline_font& font);
