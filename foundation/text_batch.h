#pragma once
// Text gathered into vertex arrays instead of drawn glyph by glyph: a label's glyphs, discs and
// rings become triangles (or line segments for outline faces) in the caller's frame, with their
// colour, so that a whole layer of labels is one draw. The pictures are those of the display
// lists: the same tessellation, in the same order.
#include <cstdint>
#include <vector>

#include "foundation/math_types.h"
#include "foundation/outline_font.h"

// Where the em square of the text lies: origin + x * x_axis + y * y_axis.
struct text_frame {
    vec3d origin{0, 0, 0};
    vec3d x_axis{1, 0, 0};
    vec3d y_axis{0, 1, 0};
};

void translate_text_frame(text_frame& frame, double x, double y);
void scale_text_frame(text_frame& frame, double s);

// Consecutive quad triangles on one atlas page.
struct text_batch_run {
    int page = 0;
    std::size_t first = 0;  // vertex
    std::size_t count = 0;
};

struct text_batch {
    glyph_atlas* atlas = &label_atlas();
    std::vector<float> quads;  // x y z per vertex, four corners a glyph (a GL quad)
    std::vector<float> quad_texcoords;  // u v per vertex
    std::vector<float> quad_colours;  // r g b a per vertex
    std::vector<text_batch_run> runs;
    std::vector<float> triangles;  // x y z per vertex: glyphs left out of the atlas, discs
    std::vector<float> triangle_colours;  // r g b a per vertex
    std::vector<float> lines;
    std::vector<float> line_colours;
    text_frame frame;
    std::vector<text_frame> stack;
    text_colour colour{1.0f, 1.0f, 1.0f, 1.0f};
};

void clear_text_batch(text_batch& batch);
// Appends `laid_out`, drawn in the plain frame (origin 0, unit axes), as if drawn in `frame`:
// text laid out once is placed anew each frame without walking its glyphs.
void append_text_batch(text_batch& into, const text_batch& laid_out, const text_frame& frame);
// Glyphs put into any batch since the start (spaces and glyphs left out included), for checks.
std::uint64_t batched_glyph_count();
text_drawer batch_text_drawer(text_batch& batch);

// While it lives, text drawn with the global font goes into the batch.
struct batched_text {
    explicit batched_text(text_batch& batch);
    ~batched_text();
    batched_text(const batched_text&) = delete;
    batched_text& operator=(const batched_text&) = delete;
    text_drawer saved;
};

// Draws the batch with the current modelview (GL context current): the triangles, the glyph
// quads from the atlas's pages (uploading what changed), then the lines; the caller sets
// blending.
void draw_text_batch(const text_batch& batch);
