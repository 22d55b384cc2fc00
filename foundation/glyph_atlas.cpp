/*
 * Packs glyph bitmaps into square pages, shelf by shelf: add_to_atlas rounds a bitmap up to a
 * tile, has place_on_page find its corner, copies the pixels and works out the quad and texture
 * coordinates. Only the last page is tried, so space left on earlier ones stays unused. The shelf
 * position lives in the page and moves on with each tile placed.
 */
#include "foundation/glyph_atlas.h"

#include <algorithm>

namespace {

bool place_on_page(glyph_atlas_page& page, int size, int w, int h, int& x, int& y) {
    // With size 1024, shelf_x 1008 and w 32 the tile would end at 1040, so a new shelf starts
    // above the tallest tile of the old one.
    if (page.shelf_x + w > size) {  // next shelf
        page.shelf_y += page.shelf_height;
        page.shelf_x = 0;
        page.shelf_height = 0;
    }
    if (page.shelf_y + h > size || w > size) return false;
    x = page.shelf_x;
    y = page.shelf_y;
    page.shelf_x += w;
    page.shelf_height = std::max(page.shelf_height, h);
    return true;
}

glyph_atlas_page new_page(int size) {
    glyph_atlas_page page;
    page.pixels.assign(static_cast<std::size_t>(size) * size, 0);
    return page;
}

}  // namespace

bool add_to_atlas(glyph_atlas& atlas, const glyph_coverage& coverage, glyph_tile& out) {
    out = {};
    if (coverage.width <= 0 || coverage.height <= 0 || coverage.pixels_per_em <= 0) return true;
    const int size = atlas.page_size;
    // Tiles start on a multiple of the coarsest level's step so that its texels stay apart.
    constexpr int step = 1 << (atlas_mipmap_levels - 1);
    // A width of 45 rounds up to 48 with the step of 16.
    const int w = (coverage.width + step - 1) / step * step;
    const int h = (coverage.height + step - 1) / step * step;
    if (w > size || h > size) return false;
    int x = 0, y = 0;
    if (atlas.pages.empty() || !place_on_page(atlas.pages.back(), size, w, h, x, y)) {
        if (static_cast<int>(atlas.pages.size()) >= atlas.max_pages) return false;
        atlas.pages.push_back(new_page(size));
        if (!place_on_page(atlas.pages.back(), size, w, h, x, y)) return false;
    }
    glyph_atlas_page& page = atlas.pages.back();
    for (int row = 0; row < coverage.height; ++row)
        std::copy_n(coverage.pixels.begin() + static_cast<long>(row) * coverage.width,
                    coverage.width,
                    page.pixels.begin() + static_cast<long>(y + row) * size + x);
    page.changed = true;
    out.page = static_cast<int>(atlas.pages.size()) - 1;
    const float ppem = coverage.pixels_per_em;
    // Padding 16 less the margin 4 trims 12 pixels from each side; half the shorter side caps the
    // cut so that the quad cannot turn inside out.
    const int cut = std::max(0, std::min(coverage.padding - atlas_quad_margin,
                                         std::min(coverage.width, coverage.height) / 2));
    out.left = coverage.left + cut / ppem;
    out.bottom = coverage.bottom + cut / ppem;
    out.right = coverage.left + (coverage.width - cut) / ppem;
    out.top = coverage.bottom + (coverage.height - cut) / ppem;
    out.u0 = static_cast<float>(x + cut) / size;
    out.v0 = static_cast<float>(y + cut) / size;
    out.u1 = static_cast<float>(x + coverage.width - cut) / size;
    out.v1 = static_cast<float>(y + coverage.height - cut) / size;
    return true;
}

void reset_glyph_atlas(glyph_atlas& atlas) {
    atlas.pages.clear();
    // Tiles handed out earlier name pages that no longer exist; the new count lets their holders
    // notice.
    ++atlas.generation;
}

glyph_atlas& label_atlas() {
    static glyph_atlas atlas;
    return atlas;
}
