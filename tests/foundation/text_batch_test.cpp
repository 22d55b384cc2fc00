#include "foundation/text_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "foundation/gl_texture.h"

namespace {

// A square bitmap of `ink` pixels a side inside the margin, value 200, one marked corner.
glyph_coverage square_coverage(int ink, int padding, float left = 0.0f, float bottom = 0.0f) {
    glyph_coverage c;
    c.width = c.height = ink + 2 * padding;
    c.pixels.assign(static_cast<std::size_t>(c.width) * c.height, 0);
    for (int y = padding; y < padding + ink; ++y)
        for (int x = padding; x < padding + ink; ++x)
            c.pixels[static_cast<std::size_t>(y) * c.width + x] = 200;
    c.pixels[static_cast<std::size_t>(padding) * c.width + padding] = 7;
    c.pixels_per_em = atlas_pixels_per_em;
    c.padding = padding;
    c.left = left;
    c.bottom = bottom;
    return c;
}

TEST(glyph_atlas, tiles_keep_apart_and_hold_their_ink) {
    glyph_atlas atlas;
    atlas.page_size = 256;
    atlas.max_pages = 2;
    std::vector<glyph_tile> tiles;
    // Sizes that do not divide the step: each tile still starts on a multiple of it.
    for (int ink : {30, 64, 5, 47, 64, 64, 20}) {
        glyph_tile t;
        ASSERT_TRUE(add_to_atlas(atlas, square_coverage(ink, atlas_padding), t));
        tiles.push_back(t);
    }
    const int step = 1 << (atlas_mipmap_levels - 1);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const glyph_tile& a = tiles[i];
        ASSERT_GE(a.page, 0);
        const glyph_atlas_page& page = atlas.pages[static_cast<std::size_t>(a.page)];
        // The quad's corner is the ink's corner less the margin; the marked pixel is there.
        const int x = static_cast<int>(a.u0 * 256 + 0.5f), y = static_cast<int>(a.v0 * 256 + 0.5f);
        const int origin_x = x - (atlas_padding - atlas_quad_margin);
        const int origin_y = y - (atlas_padding - atlas_quad_margin);
        EXPECT_EQ(origin_x % step, 0);
        EXPECT_EQ(origin_y % step, 0);
        const int mark = (origin_y + atlas_padding) * 256 + origin_x + atlas_padding;
        EXPECT_EQ(page.pixels[static_cast<std::size_t>(mark)], 7);
        EXPECT_NEAR(a.left, (atlas_padding - atlas_quad_margin) / 64.0f, 1e-6);
        EXPECT_NEAR(a.right - a.left, (a.u1 - a.u0) * 256 / 64.0f, 1e-5);
        for (std::size_t j = 0; j < i; ++j) {
            const glyph_tile& b = tiles[j];
            if (a.page != b.page) continue;
            const bool apart = a.u0 >= b.u1 || b.u0 >= a.u1 || a.v0 >= b.v1 || b.v0 >= a.v1;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
    EXPECT_EQ(atlas.pages.size(), 2u);
    // Both pages full: the glyph is refused (and drawn from its outline instead).
    glyph_tile more;
    for (int i = 0; i < 16 && add_to_atlas(atlas, square_coverage(64, atlas_padding), more);)
        ++i;
    EXPECT_FALSE(add_to_atlas(atlas, square_coverage(64, atlas_padding), more));
    EXPECT_FALSE(add_to_atlas(atlas, square_coverage(300, 0), more));  // larger than a page
    glyph_tile blank;
    EXPECT_TRUE(add_to_atlas(atlas, glyph_coverage{}, blank));
    EXPECT_EQ(blank.page, -1);
    reset_glyph_atlas(atlas);
    EXPECT_TRUE(atlas.pages.empty());
}

TEST(glyph_atlas, halving_averages_each_square_of_four) {
    const std::vector<std::uint8_t> level{0, 255, 10, 20, 255, 255, 30, 40,
                                          1, 2, 100, 100, 3, 4, 100, 101};
    EXPECT_EQ(halved_level(level.data(), 4, 4, 1).pixels,
              (std::vector<std::uint8_t>{191, 25, 3, 100}));
    const std::uint8_t nine = 9;
    EXPECT_EQ(halved_level(&nine, 1, 1, 1).pixels, (std::vector<std::uint8_t>{9}));
}

// Glyphs of fixed shapes: A and i have ink, x has neither ink nor mesh, m only a mesh.
struct fixed_glyph {
    float advance;
    int ink;  // pixels a side, 0 for none
    bool mesh;
};
const std::map<char32_t, fixed_glyph> fixed_glyphs{
    {U'A', {1.0f, 40, false}}, {U'i', {0.5f, 10, false}}, {U' ', {0.5f, 0, false}},
    {U'x', {0.75f, -1, false}}, {U'm', {1.25f, -1, true}}};

bool fixed_metrics(glyph_cache&, char32_t code, glyph_metrics& out) {
    const auto found = fixed_glyphs.find(code);
    if (found == fixed_glyphs.end()) return false;
    out = {0.8f, 0.5f, found->second.advance};
    return true;
}
bool fixed_mesh(glyph_cache&, char32_t code, glyph_mesh& out) {
    const auto found = fixed_glyphs.find(code);
    if (found == fixed_glyphs.end() || !found->second.mesh) return false;
    out.triangles = {0, 0, 1, 0, 0, 1};
    return true;
}
bool fixed_coverage(glyph_cache&, char32_t code, int, int padding, glyph_coverage& out) {
    const auto found = fixed_glyphs.find(code);
    if (found == fixed_glyphs.end() || found->second.ink < 0) return false;
    if (found->second.ink == 0) {
        out = {};
        return true;
    }
    out = square_coverage(found->second.ink, padding, -padding / 64.0f, -padding / 64.0f);
    return true;
}
const glyph_source fixed_source{fixed_metrics, nullptr, fixed_mesh, fixed_coverage};

class text_batching : public testing::Test {
  protected:
    text_drawer saved_drawer = text_font.drawer;
    const glyph_source* saved_single = text_font.single_byte.source;
    glyph_atlas atlas;
    text_batch batch;
    void SetUp() override {
        text_font.single_byte.glyphs.clear();
        text_font.single_byte.source = &fixed_source;
        batch.atlas = &atlas;
        batch.frame.origin = {10, 20, -5};
        batch.frame.x_axis = {2, 0, 0};
        batch.frame.y_axis = {0, 0, 2};  // text standing in the x-z plane
    }
    void TearDown() override {
        text_font.drawer = saved_drawer;
        text_font.single_byte.glyphs.clear();
        text_font.single_byte.source = saved_single;
    }
    // The lower-left corner of quad q.
    vec3d corner(std::size_t q) const {
        const float* v = &batch.quads[q * 12];
        return {v[0], v[1], v[2]};
    }
};

TEST_F(text_batching, glyphs_become_quads_along_the_frame) {
    batch.colour = {0.1f, 0.2f, 0.3f, 0.4f};
    const std::uint64_t before = batched_glyph_count();
    const text_frame start = batch.frame;
    {
        const batched_text into(batch);
        draw_text_default("Ai x m^i");
    }
    EXPECT_EQ(text_font.drawer.draw_glyph, saved_drawer.draw_glyph);  // given back
    EXPECT_EQ(batched_glyph_count() - before, 7u);
    // A, i and the superscript i have ink; the spaces have none; x is left out but keeps its
    // place; m comes from its mesh.
    ASSERT_EQ(batch.quads.size(), 3u * 12u);
    ASSERT_EQ(batch.quad_texcoords.size(), 3u * 8u);
    ASSERT_EQ(batch.quad_colours.size(), 3u * 16u);
    ASSERT_EQ(batch.triangles.size(), 9u);
    const float margin = atlas_quad_margin / 64.0f;
    const vec3d a = corner(0), i = corner(1), sup = corner(2);
    EXPECT_NEAR(a.x, 10 - 2 * margin, 1e-5);
    EXPECT_NEAR(a.y, 20, 1e-6);
    EXPECT_NEAR(a.z, -5 - 2 * margin, 1e-5);
    EXPECT_NEAR(i.x - a.x, 2 * 1.0, 1e-5);  // one advance of A, doubled by the frame
    // m starts after "Ai x " = 1 + 0.5 + 0.5 + 0.75 + 0.5 em.
    EXPECT_NEAR(batch.triangles[0], 10 + 2 * 3.25, 1e-5);
    // The superscript: after m, raised by (1 - 0.6) of the black box, at 0.6 of the size.
    const double scale = text_font.superscript_scale;
    EXPECT_NEAR(sup.x, 10 + 2 * (3.25 + 1.25) - 2 * scale * margin, 1e-5);
    EXPECT_NEAR(sup.z, -5 + 2 * (1 - scale) * 0.5 - 2 * scale * margin, 1e-5);
    const float* sup_top = &batch.quads[2 * 12 + 6];  // the third corner: upper right
    EXPECT_NEAR(sup_top[2] - sup.z, 2 * scale * (10 / 64.0 + 2 * margin), 1e-5);
    for (std::size_t k = 0; k < batch.quad_colours.size(); k += 4)
        EXPECT_FLOAT_EQ(batch.quad_colours[k + 3], 0.4f);
    ASSERT_EQ(batch.runs.size(), 1u);
    EXPECT_EQ(batch.runs[0].page, 0);
    EXPECT_EQ(batch.runs[0].count, 12u);

    // Laid out once in the plain frame, then placed: the same corners as drawn in place.
    text_batch laid_out;
    laid_out.atlas = &atlas;
    laid_out.colour = batch.colour;
    {
        const batched_text into(laid_out);
        draw_text_default("Ai x m^i");
    }
    text_batch placed;
    append_text_batch(placed, laid_out, start);
    append_text_batch(placed, laid_out, start);  // a second label runs on in the same run
    ASSERT_EQ(placed.quads.size(), 2 * batch.quads.size());
    for (std::size_t k = 0; k < batch.quads.size(); ++k) {
        EXPECT_NEAR(placed.quads[k], batch.quads[k], 1e-5) << k;
        EXPECT_NEAR(placed.quads[k + batch.quads.size()], batch.quads[k], 1e-5) << k;
    }
    EXPECT_EQ(placed.quad_texcoords.size(), 2 * batch.quad_texcoords.size());
    ASSERT_EQ(placed.runs.size(), 1u);
    EXPECT_EQ(placed.runs[0].count, 24u);
    ASSERT_EQ(placed.triangles.size(), 18u);
    EXPECT_NEAR(placed.triangles[0], batch.triangles[0], 1e-5);

    clear_text_batch(batch);
    EXPECT_TRUE(batch.quads.empty() && batch.runs.empty() && batch.triangles.empty());
}

TEST_F(text_batching, a_frame_moves_and_scales_like_the_matrix_it_stands_for) {
    text_frame f;
    f.origin = {1, 1, 1};
    scale_text_frame(f, 3);
    translate_text_frame(f, 1, -1);  // in the scaled frame: 3 units each way
    EXPECT_DOUBLE_EQ(f.origin.x, 4);
    EXPECT_DOUBLE_EQ(f.origin.y, -2);
    EXPECT_DOUBLE_EQ(f.origin.z, 1);
    EXPECT_DOUBLE_EQ(f.x_axis.x, 3);
    EXPECT_DOUBLE_EQ(f.y_axis.y, 3);
}

}  // namespace
