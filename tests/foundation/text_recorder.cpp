/*
 * Replaces fonts and drawing with fixed glyph sizes and a list of marks. use_fixed_font points
 * both glyph caches at the fixed source and installs a drawer whose callbacks reach the recorder
 * through the context pointer. Moves and scales change the current frame, push and pop save and
 * restore it, and each glyph or symbol is stored where that frame puts it. The drawer keeps only
 * the recorder's address, so the recorder must outlive its use.
 */
#include "text_recorder.h"

// Shared by all fonts on the fixed metrics and not reset here, so compare it with its value before
// the step under test.
int fixed_metrics_calls = 0;

float fixed_advance(char32_t code) {
    if (code == U'i' || (code >= U'0' && code <= U'9')) return 0.5f;
    if (code == U'm') return 2.0f;
    if (code == U'.' || code == U'\'') return 0.25f;
    if (code >= 0xFF61 && code <= 0xFF9F) return 0.5f;
    return 1.0f;
}

namespace {

bool fixed_metrics(glyph_cache&, char32_t code, glyph_metrics& out) {
    // Counted before the '#' check, so a failed lookup counts too.
    ++fixed_metrics_calls;
    if (code == U'#') return false;
    out.advance = fixed_advance(code);
    out.black_box_width = 0.8f * out.advance;
    out.black_box_height = 0.7f;
    return true;
}

bool no_list(glyph_cache&, char32_t, std::uint32_t) {
    return false;
}

text_recorder& rec(void* context) {
    return *static_cast<text_recorder*>(context);
}

void r_translate(void* c, float x, float y) {
    auto& f = rec(c).now;
    // Offsets are in the current scaled units: at sx = 2, a move of 3 shifts the origin by 6.
    f.x += f.sx * x;
    f.y += f.sy * y;
}

void r_scale(void* c, float sx, float sy) {
    auto& f = rec(c).now;
    f.sx *= sx;
    f.sy *= sy;
}

void r_push(void* c) {
    rec(c).stack.push_back(rec(c).now);
}

void r_pop(void* c) {
    auto& r = rec(c);
    if (r.stack.empty()) {
        // Popping an empty vector is undefined, so an extra pop is counted and the frame stays as
        // it was.
        ++r.unbalanced_pops;
        return;
    }
    r.now = r.stack.back();
    r.stack.pop_back();
}

void r_glyph(void* c, glyph_cache& cache, char32_t code, const glyph& g) {
    auto& r = rec(c);
    recorded_mark m;
    m.code = code;
    m.double_byte = cache.script == glyph_script::japanese;
    m.x = r.now.x;
    m.y = r.now.y;
    m.scale = r.now.sx;
    m.colour = r.colour;
    r.marks.push_back(m);
    // The origin moves on after the mark is stored, as a GL glyph list would do: 'm' at scale 0.5
    // moves it by 2 x 0.5 = 1.
    r.now.x += r.now.sx * g.advance;
}

void r_set_colour(void* c, const text_colour& colour) {
    rec(c).colour = colour;
}
text_colour r_colour(void* c) {
    return rec(c).colour;
}

void r_symbol(text_recorder& r, recorded_mark::kind_type kind, float cx, float cy, float radius) {
    recorded_mark m;
    m.kind = kind;
    m.x = r.now.x + r.now.sx * cx;
    m.y = r.now.y + r.now.sy * cy;
    m.scale = r.now.sx;
    m.radius = r.now.sx * radius;
    m.colour = r.colour;
    r.marks.push_back(m);
}

void r_disc(void* c, float cx, float cy, float radius, int) {
    r_symbol(rec(c), recorded_mark::disc_mark, cx, cy, radius);
}

// Only the outer radius is recorded; the inner one is dropped.
void r_ring(void* c, float cx, float cy, float, float outer, int) {
    r_symbol(rec(c), recorded_mark::ring_mark, cx, cy, outer);
}

}  // namespace

const glyph_source fixed_glyph_source{fixed_metrics, no_list};

text_drawer text_recorder::drawer() {
    text_drawer d;
    d.context = this;
    d.translate = r_translate;
    d.scale = r_scale;
    d.push = r_push;
    d.pop = r_pop;
    d.draw_glyph = r_glyph;
    d.set_colour = r_set_colour;
    d.current_colour = r_colour;
    d.draw_disc = r_disc;
    d.draw_ring = r_ring;
    return d;
}

std::vector<recorded_mark> text_recorder::glyphs() const {
    std::vector<recorded_mark> out;
    for (const auto& m : marks)
        if (m.kind == recorded_mark::glyph_mark) out.push_back(m);
    return out;
}

void use_fixed_font(outline_font& font, text_recorder& recorder) {
    for (glyph_cache* cache : {&font.single_byte, &font.double_byte}) {
        // Entries found through an earlier source would keep their old metrics, so both lists are
        // emptied before the source changes.
        cache->glyphs.clear();
        cache->missing.clear();
        cache->source = &fixed_glyph_source;
    }
    font.drawer = recorder.drawer();
}
