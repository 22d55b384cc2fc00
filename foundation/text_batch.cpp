/*
 * Provides the text drawer callbacks that write into arrays in memory instead of calling OpenGL.
 * The context pointer is the text_batch; moves, scales, push and pop alter its current frame, and
 * each vertex is transformed by that frame as it is appended, so later moves leave it alone.
 * Glyphs with an atlas tile become textured quads grouped into runs by page, the others triangles
 * or lines from their mesh. batched_text directs the global font here for a scope, and
 * append_text_batch copies a finished layout into another batch under a new frame.
 */
#include "foundation/text_batch.h"

#include <atomic>
#include <cmath>
#include <numbers>

namespace {

// A plain tally that orders no other memory, hence the relaxed accesses.
std::atomic<std::uint64_t> glyphs_batched{0};

text_batch& batch_of(void* context) {
    return *static_cast<text_batch*>(context);
}

vec3d at(const text_frame& f, double x, double y) {
    return {f.origin.x + x * f.x_axis.x + y * f.y_axis.x,
            f.origin.y + x * f.x_axis.y + y * f.y_axis.y,
            f.origin.z + x * f.x_axis.z + y * f.y_axis.z};
}

// Appends three position floats and four colour floats together, so that vertex i has its colour
// at 4 * i. The frame is applied in double and narrowed to float only here.
void put(std::vector<float>& vertices, std::vector<float>& colours, const text_batch& b,
         double x, double y) {
    const vec3d p = at(b.frame, x, y);
    vertices.insert(vertices.end(), {static_cast<float>(p.x), static_cast<float>(p.y),
                                     static_cast<float>(p.z)});
    colours.insert(colours.end(), b.colour.begin(), b.colour.end());
}

void put_triangle(text_batch& b, double x0, double y0, double x1, double y1, double x2,
                  double y2) {
    put(b.triangles, b.triangle_colours, b, x0, y0);
    put(b.triangles, b.triangle_colours, b, x1, y1);
    put(b.triangles, b.triangle_colours, b, x2, y2);
}

// The origin stays put and only the axes stretch, so later moves are scaled too: after a scale of
// 2, a translate by 3 shifts the origin by 6 units of the earlier axes.
void scale_axes(text_frame& f, double sx, double sy) {
    f.x_axis = {f.x_axis.x * sx, f.x_axis.y * sx, f.x_axis.z * sx};
    f.y_axis = {f.y_axis.x * sy, f.y_axis.y * sy, f.y_axis.z * sy};
}

void translate(void* context, float x, float y) {
    translate_text_frame(batch_of(context).frame, x, y);
}

void scale(void* context, float sx, float sy) {
    scale_axes(batch_of(context).frame, sx, sy);
}

void push(void* context) {
    text_batch& b = batch_of(context);
    b.stack.push_back(b.frame);
}

void pop(void* context) {
    text_batch& b = batch_of(context);
    // A pop without a matching push leaves the frame as it is.
    if (b.stack.empty()) return;
    b.frame = b.stack.back();
    b.stack.pop_back();
}

void put_quad_vertex(text_batch& b, double x, double y, float u, float v) {
    put(b.quads, b.quad_colours, b, x, y);
    b.quad_texcoords.insert(b.quad_texcoords.end(), {u, v});
}

void put_tile(text_batch& b, const glyph_tile& t) {
    // Vertex number of the tile's first corner, taken before the corners are added. Tiles on pages
    // 0, 0, 1 in an empty batch give the runs (page 0, first 0, count 8) and (page 1, first 8,
    // count 4).
    const std::size_t first = b.quads.size() / 3;
    if (b.runs.empty() || b.runs.back().page != t.page)
        b.runs.push_back({t.page, first, 0});
    put_quad_vertex(b, t.left, t.bottom, t.u0, t.v0);
    put_quad_vertex(b, t.right, t.bottom, t.u1, t.v0);
    put_quad_vertex(b, t.right, t.top, t.u1, t.v1);
    put_quad_vertex(b, t.left, t.top, t.u0, t.v1);
    b.runs.back().count += 4;
}

void draw_glyph(void* context, glyph_cache& cache, char32_t code, const glyph& g) {
    text_batch& b = batch_of(context);
    glyphs_batched.fetch_add(1, std::memory_order_relaxed);
    // Read before the lookups, which are handed the cache to work on, so the final move uses the
    // value g had on entry.
    float advance = g.advance;
    if (const glyph_tile* tile = b.atlas ? glyph_tile_of(cache, code, *b.atlas) : nullptr) {
        // A tile with a negative page adds no vertices and does not fall back to the mesh; only a
        // null tile, or a batch without an atlas, leads there.
        if (tile->page >= 0) put_tile(b, *tile);
    } else if (const glyph_mesh* mesh = glyph_mesh_of(cache, code)) {
        // Mesh points are x y pairs; the loop condition drops an odd value at the end.
        const std::vector<float>& t = mesh->triangles;
        for (std::size_t i = 0; i + 1 < t.size(); i += 2)
            put(b.triangles, b.triangle_colours, b, t[i], t[i + 1]);
        const std::vector<float>& l = mesh->lines;
        for (std::size_t i = 0; i + 1 < l.size(); i += 2)
            put(b.lines, b.line_colours, b, l[i], l[i + 1]);
    }
    translate(context, advance, 0.0f);  // a glyph left out keeps its place
}

void set_colour(void* context, const text_colour& c) {
    batch_of(context).colour = c;
}

text_colour current_colour(void* context) {
    return batch_of(context).colour;
}

double angle_of(int i, int steps) {
    return 2.0 * std::numbers::pi * i / steps;
}

// The triangle fan of gl_disc written out as separate triangles, each repeating the centre: 4
// steps give 12 vertices. The sine and cosine are narrowed to float before the multiplication, as
// they are there.
void disc(void* context, float cx, float cy, float radius, int steps) {
    text_batch& b = batch_of(context);
    if (steps <= 0) return;
    double px = cx + radius, py = cy;
    for (int i = 1; i <= steps; ++i) {
        const double a = angle_of(i, steps);
        const double x = cx + radius * static_cast<float>(std::cos(a));
        const double y = cy + radius * static_cast<float>(std::sin(a));
        put_triangle(b, cx, cy, px, py, x, y);
        px = x;
        py = y;
    }
}

void ring(void* context, float cx, float cy, float inner, float outer, int steps) {
    text_batch& b = batch_of(context);
    if (steps <= 0) return;
    // The strip outer0 inner0 outer1 inner1 ..., as separate triangles.
    double ox = cx + outer, oy = cy, ix = cx + inner, iy = cy;
    for (int i = 1; i <= steps; ++i) {
        const double a = angle_of(i, steps);
        const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        const double nox = cx + outer * c, noy = cy + outer * s;
        const double nix = cx + inner * c, niy = cy + inner * s;
        put_triangle(b, ox, oy, ix, iy, nox, noy);
        // The edge shared with the triangle before is taken in reverse, which keeps both wound the
        // same way, as OpenGL does within a strip.
        put_triangle(b, nox, noy, ix, iy, nix, niy);
        ox = nox;
        oy = noy;
        ix = nix;
        iy = niy;
    }
}

}  // namespace

// x and y are measured along the frame's own axes, so the distance moved depends on their current
// scale.
void translate_text_frame(text_frame& frame, double x, double y) {
    frame.origin = at(frame, x, y);
}

void scale_text_frame(text_frame& frame, double s) {
    scale_axes(frame, s, s);
}

std::uint64_t batched_glyph_count() {
    return glyphs_batched.load(std::memory_order_relaxed);
}

// The two batches must be different objects, because the arrays of one grow while those of the
// other are read. Only x and y of the laid-out vertices are used and z is dropped, which is why
// the layout has to be made in the plain frame. Colours and texture coordinates are copied
// unchanged.
void append_text_batch(text_batch& into, const text_batch& laid_out, const text_frame& frame) {
    const auto place = [&](const std::vector<float>& from, std::vector<float>& to) {
        const std::size_t at = to.size();
        to.resize(at + from.size());
        // Taken after the resize, which may move the array.
        float* out = to.data() + at;
        for (std::size_t i = 0; i + 2 < from.size(); i += 3) {
            const vec3d p = ::at(frame, from[i], from[i + 1]);
            out[i] = static_cast<float>(p.x);
            out[i + 1] = static_cast<float>(p.y);
            out[i + 2] = static_cast<float>(p.z);
        }
    };
    // Must be read before place enlarges the quads. The runs of the layout count from its own
    // first vertex, so with 8 vertices already present a run starting at 0 now starts at 8.
    const std::size_t first = into.quads.size() / 3;
    place(laid_out.quads, into.quads);
    into.quad_texcoords.insert(into.quad_texcoords.end(), laid_out.quad_texcoords.begin(),
                               laid_out.quad_texcoords.end());
    into.quad_colours.insert(into.quad_colours.end(), laid_out.quad_colours.begin(),
                             laid_out.quad_colours.end());
    for (text_batch_run run : laid_out.runs) {
        run.first += first;
        // A run that continues the last one on the same page extends it, which saves a draw call.
        if (!into.runs.empty() && into.runs.back().page == run.page &&
            into.runs.back().first + into.runs.back().count == run.first)
            into.runs.back().count += run.count;
        else
            into.runs.push_back(run);
    }
    place(laid_out.triangles, into.triangles);
    into.triangle_colours.insert(into.triangle_colours.end(), laid_out.triangle_colours.begin(),
                                 laid_out.triangle_colours.end());
    place(laid_out.lines, into.lines);
    into.line_colours.insert(into.line_colours.end(), laid_out.line_colours.begin(),
                             laid_out.line_colours.end());
}

// The atlas and the current colour are kept; a caller that wants white again must set it.
void clear_text_batch(text_batch& batch) {
    batch.quads.clear();
    batch.quad_texcoords.clear();
    batch.quad_colours.clear();
    batch.runs.clear();
    batch.triangles.clear();
    batch.triangle_colours.clear();
    batch.lines.clear();
    batch.line_colours.clear();
    batch.stack.clear();
    batch.frame = {};
}

text_drawer batch_text_drawer(text_batch& batch) {
    text_drawer d;
    // The drawer holds only this pointer, so the batch must outlive the drawer and stay at its
    // address.
    d.context = &batch;
    d.translate = translate;
    d.scale = scale;
    d.push = push;
    d.pop = pop;
    d.draw_glyph = draw_glyph;
    d.set_colour = set_colour;
    d.current_colour = current_colour;
    d.draw_disc = disc;
    d.draw_ring = ring;
    return d;
}

// The old drawer is saved before the body replaces it. Nested objects must end in reverse order of
// creation for the right one to come back.
batched_text::batched_text(text_batch& batch) : saved(text_font.drawer) {
    text_font.drawer = batch_text_drawer(batch);
}

batched_text::~batched_text() {
    text_font.drawer = saved;
}
