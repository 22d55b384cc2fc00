// Cost of outline text: making glyphs on first use, and drawing a label from cached glyphs.
#include "foundation/markup_layout.h"
#include "foundation/outline_font.h"
#include "foundation/text_encoding.h"
#include "platform/gl_offscreen.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The first 500 CJK ideographs the Japanese face has.
const std::vector<char32_t>& kanji_500() {
    // Built on the first call and kept, so both kanji benchmarks use one list and, by fetching it
    // before their loops, leave the search untimed.
    static const std::vector<char32_t> codes = [] {
        std::vector<char32_t> out;
        glyph_faces faces("IPAexGothic", glyph_script::japanese);
        glyph_metrics m;
        // Codes the face has no outline for are passed over, so the list may reach beyond 0x4FF3,
        // the 500th code, or end short of 500 at the range's limit.
        for (char32_t c = 0x4E00; out.size() < 500 && c < 0x9FFF; ++c)
            if (glyph_outline_metrics(faces, c, m)) out.push_back(c);
        return out;
    }();
    return codes;
}

// A failure is already reported to state here, so the caller only has to return.
bool open_context(gl_offscreen_context& context, benchmark::State& state) {
    std::string error;
    if (open_gl_offscreen(context, 256, 256, error)) return true;
    state.SkipWithError(("no GL context: " + error).c_str());
    return false;
}

// Makes one unit one pixel of the 256 x 256 context, with the origin at the lower left. The
// context must be open first.
void set_up_view() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 256, 0, 256, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Metrics only: what measuring a new text costs, no GL involved.
void kanji_metrics_500(benchmark::State& state) {
    const auto& codes = kanji_500();
    for (auto _ : state) {
        // A new font has no cached glyphs; one kept across passes would time mere lookups after
        // the first.
        outline_font font;
        for (char32_t c : codes) benchmark::DoNotOptimize(find_glyph(font.double_byte, c));
    }
    // Counts glyphs rather than passes: 10 passes over 500 codes are 5,000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(codes.size()));
}
BENCHMARK(kanji_metrics_500)->Unit(benchmark::kMillisecond);

// Outline, tessellation and display list for each glyph, the faces opened afresh each time.
void kanji_glyphs_500(benchmark::State& state) {
    gl_offscreen_context context;
    if (!open_context(context, state)) return;
    const auto& codes = kanji_500();
    for (auto _ : state) {
        outline_font font;
        for (char32_t c : codes) benchmark::DoNotOptimize(glyph_display_list(font.double_byte, c));
        glFinish();
        // Deleting the lists is clean-up, so the clock stops for it; glyphs without a list hold 0
        // and are passed over.
        state.PauseTiming();
        for (const auto& [code, g] : font.double_byte.glyphs)
            if (g.display_list) glDeleteLists(g.display_list, 1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(codes.size()));
}
BENCHMARK(kanji_glyphs_500)->Unit(benchmark::kMillisecond);

const std::string label =
    "Andromeda Galaxy M31 {銀河|ぎんが}アンドロメダ大星雲 2.5 Mly";  // 40 drawn

// With finish set, each pass waits until GL has drawn the label; without it, the time is mainly
// that of issuing the calls.
void draw_label(benchmark::State& state, bool finish) {
    gl_offscreen_context context;
    if (!open_context(context, state)) return;
    set_up_view();
    outline_font font;
    font.ruby_scale = 0.5f;
    // Set once for the whole run. The push and pop around each draw return to this matrix, so any
    // shift made while drawing cannot add up from pass to pass.
    glTranslatef(4, 100, 0);
    glScalef(6, 6, 1);
    glPushMatrix();
    draw_text(font, label, 0.0f);  // makes the glyphs
    glPopMatrix();
    // Keeps the work of the first draw out of the timed loop.
    glFinish();
    for (auto _ : state) {
        glPushMatrix();
        draw_text(font, label, 0.0f);
        glPopMatrix();
        if (finish) glFinish();
    }
    float w = 0, h = 0;
    // Only the returned count is reported; the width and height are required outputs that go
    // unused.
    state.counters["characters"] = static_cast<double>(measure_text(font, label, w, h));
}
void draw_label_40(benchmark::State& state) {
    draw_label(state, false);
}
void draw_label_40_finished(benchmark::State& state) {
    draw_label(state, true);
}
BENCHMARK(draw_label_40)->Unit(benchmark::kMicrosecond);
BENCHMARK(draw_label_40_finished)->Unit(benchmark::kMicrosecond);

void draw_markup_caption(benchmark::State& state) {
    gl_offscreen_context context;
    if (!open_context(context, state)) return;
    set_up_view();
    outline_font font;
    // Made once, outside the timing. The doubled backslashes are C++ escapes for single ones in
    // the markup, while \n\n is two real line breaks.
    text_object caption = make_text_object(
        "\\Center\\Size[1.2]{冥王星|めいおうせい}\n\n\\Kintou Pluto \\Cdot 2006 \\c IAU");
    glTranslatef(4, 100, 0);
    glScalef(6, 6, 1);
    // No draw comes before this loop, so the first pass also makes the caption's glyphs.
    for (auto _ : state) {
        glPushMatrix();
        draw_markup_centred(caption, 30.0f, font);
        glPopMatrix();
        glFinish();
    }
}
BENCHMARK(draw_markup_caption)->Unit(benchmark::kMicrosecond);

}  // namespace
