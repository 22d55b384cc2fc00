#pragma once
// Text in the 3-D view: outline glyphs, one em high, drawn from two caches (a Latin face for
// ASCII and half-width katakana, a Japanese face for every other character), and plain text
// with ruby readings {base|reading}, ^superscript, _subscript, accents \" \' and the sign \c.
// Text is UTF-8; one multi-byte character is one character everywhere.
#include "foundation/glyph_atlas.h"
#include "platform/glyph_outlines.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

struct glyph {
    std::uint32_t display_list = 0;
    float black_box_width = 0.0f;
    float black_box_height = 0.0f;
    float advance = 0.0f;
    float height = 1.0f;
    bool list_failed = false;  // remembered, so a broken outline is not rebuilt every frame
    glyph_mesh mesh;           // the same shape as geometry, made on first batched use
    bool mesh_made = false;
    bool mesh_failed = false;
    glyph_tile tile;           // its coverage in the label atlas, made on first batched use
    bool tile_made = false;
    bool tile_failed = false;
};

struct glyph_cache;

// Where a cache takes its glyphs from: the system's fonts by default; tests give fixed metrics.
struct glyph_source {
    bool (*metrics)(glyph_cache& cache, char32_t code, glyph_metrics& out) = nullptr;
    // Compiles the glyph into the given display list; needs a current GL context.
    bool (*build_list)(glyph_cache& cache, char32_t code, std::uint32_t list) = nullptr;
    // The glyph as triangles or line segments; no GL needed.
    bool (*build_mesh)(glyph_cache& cache, char32_t code, glyph_mesh& out) = nullptr;
    // The glyph's ink as coverage at the given size and margin; no GL needed.
    bool (*coverage)(glyph_cache& cache, char32_t code, int pixels_per_em, int padding,
                     glyph_coverage& out) = nullptr;
};

const glyph_source& system_glyph_source();

struct glyph_cache {
    std::map<char32_t, glyph> glyphs;
    std::set<char32_t> missing;  // characters no face could make; not tried again
    std::string face_name;
    glyph_script script = glyph_script::latin;
    std::uint8_t character_set = 1;
    bool polygons = true;  // false draws the outlines as lines
    const glyph_source* source = &system_glyph_source();
    std::unique_ptr<glyph_faces> faces;  // opened on first use from the face name

    glyph_cache(std::string_view name, glyph_script script);
};

// Face names longer than this are cut, on a character boundary.
constexpr std::size_t max_face_name_chars = 31;

// Sets the face and forgets every glyph made from the old one.
void set_face_name(glyph_cache& cache, std::string_view name);

// The glyph of a character, its metrics made on first use (no GL needed); nullptr when it
// cannot be made. The cache owns it; its list, mesh and tile are filled in on first use.
glyph* find_glyph(glyph_cache& cache, char32_t code);
bool make_glyph(glyph_cache& cache, char32_t code);
inline bool make_glyph_sbcs(glyph_cache& cache, char32_t code) {
    return make_glyph(cache, code);
}
inline bool make_glyph_dbcs(glyph_cache& cache, char32_t code) {
    return make_glyph(cache, code);
}
inline bool ensure_glyph_sbcs(glyph_cache& cache, char32_t code) {
    return make_glyph(cache, code);
}
// Black box of a glyph; width and height are left as they are when it cannot be made.
void glyph_black_box(glyph_cache& cache, char32_t code, float& width, float& height);
// Compiles the glyph's display list if it has none yet (GL context current); 0 when it cannot.
std::uint32_t glyph_display_list(glyph_cache& cache, char32_t code);
// The glyph's geometry, made on first use; nullptr when it cannot be made.
const glyph_mesh* glyph_mesh_of(glyph_cache& cache, char32_t code);
// The glyph's tile in the atlas, added on first use; nullptr when it cannot be made there.
const glyph_tile* glyph_tile_of(glyph_cache& cache, char32_t code, glyph_atlas& atlas);

using text_colour = std::array<float, 4>;

// What text drawing asks of the graphics: OpenGL's model-view matrix and colour in the program,
// a recorder in tests. Every function gets `context`.
struct text_drawer {
    void* context = nullptr;
    void (*translate)(void* context, float x, float y) = nullptr;
    void (*scale)(void* context, float sx, float sy) = nullptr;
    void (*push)(void* context) = nullptr;
    void (*pop)(void* context) = nullptr;
    // Draws the glyph at the origin and moves the origin right by its advance.
    void (*draw_glyph)(void* context, glyph_cache& cache, char32_t code, const glyph& g) = nullptr;
    void (*set_colour)(void* context, const text_colour& rgba) = nullptr;
    text_colour (*current_colour)(void* context) = nullptr;
    // Filled disc, and a ring between two radii, each from `steps` segments.
    void (*draw_disc)(void* context, float cx, float cy, float radius, int steps) = nullptr;
    void (*draw_ring)(void* context, float cx, float cy, float inner, float outer,
                      int steps) = nullptr;
};

// Draws with OpenGL in the current context.
text_drawer gl_text_drawer();

// Draws one glyph of the cache with the global font's drawer, moving the origin by its
// advance; nothing when it cannot be made.
void draw_glyph_dbcs(glyph_cache& cache, char32_t code);

struct outline_font {
    glyph_cache single_byte{"Arial Black", glyph_script::latin};
    glyph_cache double_byte{"ＭＳ ゴシック", glyph_script::japanese};
    bool ruby_enabled = true;
    float ruby_scale = 0.3f;
    float superscript_scale = 0.6f;
    float subscript_scale = 0.6f;
    int ui_language =
        2;  // copied from the configuration: 0 Japanese with ruby, 1 Japanese, 2 English
    text_drawer drawer = gl_text_drawer();
};

extern outline_font text_font;

// ASCII and half-width katakana come from the single-byte face.
bool is_single_byte_character(char32_t code);
glyph_cache& cache_for(outline_font& font, char32_t code);

// Text ends at its end or at a NUL, whichever comes first.
void draw_text(outline_font& font, std::string_view text, float spacing);
void draw_text_default(std::string_view text);
void print_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Walks the text as draw_text does: width is the distance drawing moves (without spacing),
// height 1 once anything is drawn, the count the number of items spacing follows.
int measure_text(outline_font& font, std::string_view text, float& width, float& height);

void center_text_origin(std::string_view text);
void right_align_text_origin(std::string_view text);
void draw_text_fitted(outline_font& font, float width, std::string_view text);
// Alignment 2 centres, 3 right-aligns, anything else draws from the origin.
void draw_text_aligned(int alignment, bool new_line, std::string_view text);

struct bilingual_text {
    std::string english;
    std::string japanese;
};

const std::string& choose_text(const bilingual_text& pair);
void draw_bilingual_text(const bilingual_text& pair);
void draw_bilingual_text_centred(const bilingual_text& pair);
void draw_bilingual_line_centred(const bilingual_text& pair);
