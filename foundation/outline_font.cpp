/*
 * Parses marked-up UTF-8 text into items and either sums their sizes or sends them to a drawer as
 * glyphs and origin moves. A character is routed to one of two caches, which ask a replaceable
 * source for metrics on first use and remember both glyphs and failures; meshes and atlas tiles
 * are added to the cached glyph later. Measuring and drawing share one parser and must treat items
 * alike, because centring, right alignment and fitting measure first and then draw. Drawing moves
 * the drawer's origin as it goes, so callers that need the old origin wrap the call in push and
 * pop. The functions without a font parameter work on the global font.
 */
#include "foundation/outline_font.h"

#include "foundation/text_encoding.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

outline_font text_font;

namespace {

// Opens the faces when a source first needs them, under the name and script the cache holds at
// that moment. Changing the name therefore has to drop the old faces, as set_face_name does.
glyph_faces& faces_of(glyph_cache& cache) {
    if (!cache.faces) cache.faces = std::make_unique<glyph_faces>(cache.face_name, cache.script);
    return *cache.faces;
}

bool system_metrics(glyph_cache& cache, char32_t code, glyph_metrics& out) {
    return glyph_outline_metrics(faces_of(cache), code, out);
}

bool system_build_list(glyph_cache& cache, char32_t code, std::uint32_t list) {
    return build_glyph_display_list(faces_of(cache), code, cache.polygons, list);
}

// The polygons flag is read when the shape is built, so a mesh already held by a glyph keeps its
// form if the flag changes afterwards.
bool system_build_mesh(glyph_cache& cache, char32_t code, glyph_mesh& out) {
    return build_glyph_mesh(faces_of(cache), code, cache.polygons, out);
}

bool system_coverage(glyph_cache& cache, char32_t code, int pixels_per_em, int padding,
                     glyph_coverage& out) {
    return render_glyph_coverage(faces_of(cache), code, pixels_per_em, padding, out);
}

const glyph_source system_source{system_metrics, system_build_list, system_build_mesh,
                                 system_coverage};

}  // namespace

const glyph_source& system_glyph_source() {
    return system_source;
}

glyph_cache::glyph_cache(std::string_view name, glyph_script script_) : script(script_) {
    face_name = utf8_prefix(name, max_face_name_chars);
}

// All three resets belong together: the faces so that faces_of reopens under the new name, the
// glyphs because their metrics and shapes came from the old face, and the missing set because the
// new face may have those characters. Pointers obtained earlier from find_glyph, glyph_mesh_of or
// glyph_tile_of dangle after this call.
void set_face_name(glyph_cache& cache, std::string_view name) {
    cache.face_name = utf8_prefix(name, max_face_name_chars);
    cache.faces.reset();
    cache.glyphs.clear();
    cache.missing.clear();
}

// Looks in the made glyphs first, then in the known failures, and only then asks the source. Map
// nodes do not move on insertion, so a returned pointer stays good while other glyphs are added,
// until the map is cleared.
glyph* find_glyph(glyph_cache& cache, char32_t code) {
    auto found = cache.glyphs.find(code);
    if (found != cache.glyphs.end()) return &found->second;
    // A cache without a usable source returns nullptr without recording the character as missing,
    // so it can still be made once a source is set.
    if (cache.missing.count(code) || !cache.source || !cache.source->metrics) return nullptr;
    glyph_metrics metrics;
    if (!cache.source->metrics(cache, code, metrics)) {
        cache.missing.insert(code);
        return nullptr;
    }
    // The height is not taken from the metrics: it keeps its default of 1, one em, which is what
    // line height and ruby placement build on.
    glyph g;
    g.black_box_width = metrics.black_box_width;
    g.black_box_height = metrics.black_box_height;
    g.advance = metrics.advance;
    return &cache.glyphs.emplace(code, g).first->second;
}

// Builds at most once per cached glyph: one of the two flags is set after the first try, and a
// failure is not retried until the glyph itself is forgotten.
const glyph_mesh* glyph_mesh_of(glyph_cache& cache, char32_t code) {
    glyph* found = find_glyph(cache, code);
    if (!found) return nullptr;
    glyph& g = *found;
    if (!g.mesh_made && !g.mesh_failed) {
        if (cache.source && cache.source->build_mesh && cache.source->build_mesh(cache, code, g.mesh))
            g.mesh_made = true;
        else
            g.mesh_failed = true;
    }
    return g.mesh_made ? &g.mesh : nullptr;
}

// The atlas is used only on the first try. The result is stored in the glyph without a note of
// which atlas it belongs to, so a cache has to be paired with one atlas. A refusal by the atlas
// counts as failure too, and is remembered like a failed rendering.
const glyph_tile* glyph_tile_of(glyph_cache& cache, char32_t code, glyph_atlas& atlas) {
    glyph* found = find_glyph(cache, code);
    if (!found) return nullptr;
    glyph& g = *found;
    if (!g.tile_made && !g.tile_failed) {
        glyph_coverage coverage;
        // Outline faces (lines) have no ink to fill.
        if (cache.polygons && cache.source && cache.source->coverage &&
            cache.source->coverage(cache, code, atlas_pixels_per_em, atlas_padding, coverage) &&
            add_to_atlas(atlas, coverage, g.tile))
            g.tile_made = true;
        else
            g.tile_failed = true;
    }
    return g.tile_made ? &g.tile : nullptr;
}

bool make_glyph(glyph_cache& cache, char32_t code) {
    return find_glyph(cache, code) != nullptr;
}

void glyph_black_box(glyph_cache& cache, char32_t code, float& width, float& height) {
    if (const glyph* g = find_glyph(cache, code)) {
        width = g->black_box_width;
        height = g->black_box_height;
    }
}

void draw_glyph_dbcs(glyph_cache& cache, char32_t code) {
    if (const glyph* g = find_glyph(cache, code))
        text_font.drawer.draw_glyph(text_font.drawer.context, cache, code, *g);
}

bool is_single_byte_character(char32_t code) {
    // For example U+FF71, a half-width katakana, is single-byte, while U+00E9 (e with acute) is
    // not and goes to the Japanese face.
    return code < 0x80 || (code >= 0xFF61 && code <= 0xFF9F);
}

glyph_cache& cache_for(outline_font& font, char32_t code) {
    return is_single_byte_character(code) ? font.single_byte : font.double_byte;
}

namespace {

// One step of the plain-text syntax. Drawing and measuring walk the same items, so what is
// measured is what is drawn.
enum class item_kind {
    end,
    character,
    accent_dots,        // \"x: two dots over the next character
    accent_apostrophe,  // \'x
    copyright,          // \c
    superscript,        // ^x
    subscript,          // _x
    group_open,         // {
    ruby,               // |reading}
    nothing,            // a backslash before any other character
};

// Which fields count depends on the kind; the default is the end of the text. The reading is a
// view into the parsed text, not a copy, so it must not outlive that text.
struct text_item {
    item_kind kind = item_kind::end;
    char32_t code = 0;
    bool has_code = false;
    std::string_view reading;
    bool reading_closed = false;
};

std::string_view until_nul(std::string_view text) {
    const auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// Reads the item at pos and moves pos past it. "{AB|xy}" gives group_open, A, B, then ruby with
// the reading "xy" and pos after the brace. The base is thus read as ordinary characters, and a
// closing brace with no bar before it is an ordinary character as well.
text_item next_item(std::string_view text, std::size_t& pos) {
    text_item item;
    if (pos >= text.size()) return item;
    const char c = text[pos];
    if (c == '\\' || c == '^' || c == '_') {
        if (pos + 1 >= text.size()) {  // a mark with nothing after it ends the text
            pos = text.size();
            return item;
        }
        std::size_t after = pos + 1;
        const char32_t next = utf8_decode(text, after);  // a multi-byte character is taken whole
        if (c == '^' || c == '_') {
            if (!is_single_byte_character(next)) {  // only Latin text has scripts
                item.kind = item_kind::character;
                item.code = static_cast<unsigned char>(c);
                item.has_code = true;
                // Only the mark is consumed, so the wide character after it comes back as the next
                // item and both are drawn at full size.
                ++pos;
                return item;
            }
            // A script covers exactly one character: "x^10" raises the 1 and leaves the 0 on the
            // line. That character is taken literally, so "^{" raises a brace and opens no group.
            pos = after;
            item.kind = c == '^' ? item_kind::superscript : item_kind::subscript;
            item.code = next;
            item.has_code = true;
            return item;
        }
        pos = after;
        if (next == U'"' || next == U'\'') {
            item.kind = next == U'"' ? item_kind::accent_dots : item_kind::accent_apostrophe;
            // Decodes through a copy of the position: the accent needs the next character's size,
            // but that character must still be returned by the following call to be drawn itself.
            std::size_t peek = pos;
            if (peek < text.size()) {
                item.code = utf8_decode(text, peek);
                item.has_code = true;
            }
        } else if (next == U'c' || next == U'C') {
            item.kind = item_kind::copyright;
        } else {
            // Both characters are swallowed, so a doubled backslash draws nothing, not a single
            // backslash.
            item.kind = item_kind::nothing;
        }
        return item;
    }
    if (c == '{') {
        ++pos;
        item.kind = item_kind::group_open;
        return item;
    }
    if (c == '|') {
        item.kind = item_kind::ruby;
        // The reading runs to the first closing brace. Searching bytes is enough, since an ASCII
        // byte cannot occur inside a multi-byte UTF-8 character. Marks in the reading stay
        // unparsed here and are handled when it is drawn.
        const auto close = text.find('}', pos + 1);
        if (close == std::string_view::npos) {
            item.reading = text.substr(pos + 1);
            pos = text.size();
        } else {
            item.reading = text.substr(pos + 1, close - pos - 1);
            item.reading_closed = true;
            pos = close + 1;
        }
        return item;
    }
    item.kind = item_kind::character;
    item.code = utf8_decode(text, pos);
    item.has_code = true;
    return item;
}

constexpr char32_t circle_code = U'○';

}  // namespace

// Adds up the same widths draw_text moves by, apart from spacing. With a script scale of 0.6,
// "x^2" measures the advance of x plus 0.6 times the box width of 2, and counts 2 items. Ruby
// readings add neither width nor count.
int measure_text(outline_font& font, std::string_view text, float& width, float& height) {
    text = until_nul(text);
    int count = 0;
    width = 0.0f;
    height = 0.0f;
    std::size_t pos = 0;
    // Called only when a glyph was found, matching draw_text, which puts spacing after drawn items
    // only. If the two differed, draw_text_fitted would divide the slack by the wrong number of
    // gaps.
    auto add = [&](float advance, float item_height) {
        width += advance;
        height = std::max(height, item_height);
        ++count;
    };
    for (;;) {
        const text_item item = next_item(text, pos);
        switch (item.kind) {
            case item_kind::end:
                return count;
            case item_kind::character:
                if (const glyph* g = find_glyph(cache_for(font, item.code), item.code))
                    add(g->advance, g->height);
                break;
            case item_kind::copyright:
                if (const glyph* g = find_glyph(font.double_byte, circle_code))
                    add(g->advance, g->height);
                break;
            case item_kind::superscript:
            case item_kind::subscript:
                if (const glyph* g = find_glyph(cache_for(font, item.code), item.code)) {
                    const float s = item.kind == item_kind::superscript ? font.superscript_scale
                                                                        : font.subscript_scale;
                    // Uses the scaled box width, not the advance, because that is how far
                    // draw_text moves after a script.
                    add(s * g->black_box_width, g->height);
                }
                break;
            case item_kind::ruby:
                if (!item.reading_closed) return count;
                break;
            case item_kind::accent_dots:  // stand over the next character, take no room
            case item_kind::accent_apostrophe:
            case item_kind::group_open:
            case item_kind::nothing:
                break;
        }
    }
}

// Leaves the origin after the last item and its spacing. The group width restarts only at an
// opening brace, so a reading without one spreads over everything since the last brace or the
// start; the largest height is kept for the whole call.
void draw_text(outline_font& font, std::string_view text, float spacing) {
    text = until_nul(text);
    const text_drawer& d = font.drawer;
    float group_width = 0.0f;
    float largest_height = 0.0f;
    std::size_t pos = 0;
    auto after_item = [&](float advance, float item_height) {
        // The drawer has already moved by the advance, so only spacing is added here, while the
        // group width needs both: two glyphs of advance 0.5 with spacing 0.1 make 1.2.
        d.translate(d.context, spacing, 0.0f);
        group_width += spacing + advance;
        largest_height = std::max(largest_height, item_height);
    };
    for (;;) {
        const text_item item = next_item(text, pos);
        switch (item.kind) {
            case item_kind::end:
                return;
            case item_kind::character: {
                glyph_cache& cache = cache_for(font, item.code);
                if (const glyph* g = find_glyph(cache, item.code)) {
                    d.draw_glyph(d.context, cache, item.code, *g);
                    after_item(g->advance, g->height);
                }
                break;
            }
            case item_kind::accent_dots:
            case item_kind::accent_apostrophe: {
                if (!item.has_code) break;
                float w = 0.0f, h = 0.0f;
                glyph_black_box(cache_for(font, item.code), item.code, w, h);
                const bool dots = item.kind == item_kind::accent_dots;
                d.push(d.context);
                // Full stops sit on the baseline and need lifting above the box, while an
                // apostrophe is already high in its em. For a box 0.7 high the dots rise by 0.8
                // and the apostrophe by 0.4.
                d.translate(d.context, 0.0f, dots ? h + 0.1f : h - 0.3f);
                draw_text_fitted(font, w, dots ? ".." : "'");
                d.pop(d.context);
                break;
            }
            case item_kind::copyright: {
                const glyph* circle = find_glyph(font.double_byte, circle_code);
                if (!circle) break;
                d.draw_glyph(d.context, font.double_byte, circle_code, *circle);
                if (const glyph* c = find_glyph(font.single_byte, U'c')) {
                    d.push(d.context);
                    // The origin is already past the circle, so this steps back into it to place
                    // the c. The pop then returns to the circle's right, leaving only spacing to
                    // add.
                    d.translate(d.context, -0.72f, 0.15f);
                    d.draw_glyph(d.context, font.single_byte, U'c', *c);
                    d.pop(d.context);
                }
                after_item(circle->advance, circle->height);
                break;
            }
            case item_kind::superscript:
            case item_kind::subscript: {
                glyph_cache& cache = cache_for(font, item.code);
                const glyph* g = find_glyph(cache, item.code);
                if (!g) break;
                const bool up = item.kind == item_kind::superscript;
                const float s = up ? font.superscript_scale : font.subscript_scale;
                d.push(d.context);
                // Lines up the tops: at scale 0.6 a box 0.7 high rises by 0.28, and its scaled
                // height of 0.42 ends at 0.7 again. This must come before the scaling, or the
                // offset would shrink too.
                if (up) d.translate(d.context, 0.0f, (1.0f - s) * g->black_box_height);
                d.scale(d.context, s, s);
                d.draw_glyph(d.context, cache, item.code, *g);
                d.pop(d.context);
                // The pop undid the move made by draw_glyph, so the step is made again here, in
                // unscaled units.
                d.translate(d.context, s * g->black_box_width, 0.0f);
                after_item(s * g->black_box_width, g->height);
                break;
            }
            case item_kind::group_open:
                group_width = 0.0f;
                break;
            case item_kind::ruby:
                if (font.ruby_enabled && font.ruby_scale > 0.0f) {
                    d.push(d.context);
                    d.translate(d.context, -group_width, largest_height);
                    d.scale(d.context, font.ruby_scale, font.ruby_scale);
                    // The reading is laid out in scaled units, so the width is divided by the
                    // scale: a group 1.2 wide at scale 0.3 gives 4.0, which appears as 1.2 again.
                    // The check for a positive scale above keeps this division valid.
                    draw_text_fitted(font, group_width / font.ruby_scale, item.reading);
                    d.pop(d.context);
                }
                if (!item.reading_closed) return;
                break;
            case item_kind::nothing:
                break;
        }
    }
}

void draw_text_default(std::string_view text) {
    draw_text(text_font, text, 0.0f);
}

// The finished string goes through the markup parser, so marks that arrive through the arguments
// take effect as well. A formatting error draws nothing.
void print_text(const char* format, ...) {
    std::vector<char> buffer(256);
    for (;;) {
        va_list args;
        // The argument list is used up by one formatting pass, so it is started afresh for each.
        // The count leaves out the terminator: 300 characters do not fit in 256, the buffer grows
        // to 301, and the second pass succeeds.
        va_start(args, format);
        const int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n < 0) return;
        if (static_cast<std::size_t>(n) < buffer.size()) break;
        buffer.resize(static_cast<std::size_t>(n) + 1);
    }
    draw_text_default(buffer.data());
}

// Moves the origin without saving it. It measures without spacing, so the text is centred only if
// drawn with zero spacing, as draw_text_default does.
void center_text_origin(std::string_view text) {
    float width = 0.0f, height = 0.0f;
    measure_text(text_font, text, width, height);
    const text_drawer& d = text_font.drawer;
    d.translate(d.context, -width / 2.0f, -height / 2.0f);
}

void right_align_text_origin(std::string_view text) {
    float width = 0.0f, height = 0.0f;
    measure_text(text_font, text, width, height);
    const text_drawer& d = text_font.drawer;
    d.translate(d.context, -width, 0.0f);
}

void draw_text_fitted(outline_font& font, float width, std::string_view text) {
    float measured = 0.0f, height = 0.0f;
    const int n = measure_text(font, text, measured, height);
    const float d = width - measured;
    if (n == 0) return;
    // One item has no gap to divide by, so it is centred with half the slack on either side, and
    // the origin ends exactly at the full width.
    if (n == 1) {
        font.drawer.translate(font.drawer.context, d / 2.0f, 0.0f);
        draw_text(font, text, d / 2.0f);
    } else {
        draw_text(font, text, d / static_cast<float>(n - 1));
    }
}

// The alignment move and the drawing are both undone by the pop, so a new line starts one em below
// the original origin whatever the alignment or length.
void draw_text_aligned(int alignment, bool new_line, std::string_view text) {
    const text_drawer& d = text_font.drawer;
    d.push(d.context);
    if (alignment == 2)
        center_text_origin(text);
    else if (alignment == 3)
        right_align_text_origin(text);
    draw_text_default(text);
    d.pop(d.context);
    if (new_line) d.translate(d.context, 0.0f, -1.0f);
}

// Any language value other than 2 selects Japanese. The result refers into the pair, so the pair
// must outlive it.
const std::string& choose_text(const bilingual_text& pair) {
    return text_font.ui_language == 2 ? pair.english : pair.japanese;
}

void draw_bilingual_text(const bilingual_text& pair) {
    draw_text_default(choose_text(pair));
}

// Leaves the origin where the drawing ended; draw_bilingual_line_centred wraps this in push and
// pop so that successive lines share one centre.
void draw_bilingual_text_centred(const bilingual_text& pair) {
    center_text_origin(choose_text(pair));
    draw_text_default(choose_text(pair));
}

void draw_bilingual_line_centred(const bilingual_text& pair) {
    const text_drawer& d = text_font.drawer;
    d.push(d.context);
    draw_bilingual_text_centred(pair);
    d.pop(d.context);
    d.translate(d.context, 0.0f, -1.0f);
}
