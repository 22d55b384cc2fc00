#pragma once
// Glyph coverage bitmaps packed into square texture pages, row by row (shelves), so that labels
// are drawn as one textured quad per glyph. Pages carry their own mipmaps, so small text is
// filtered from the same ink; the tiles keep a margin that the coarsest level still respects.
#include <cstdint>
#include <vector>

#include "platform/glyph_outlines.h"

// Where a glyph's quad lies, in em units from its origin, and its tile in the page.
struct glyph_tile {
    int page = -1;  // -1: no ink (nothing to draw)
    float left = 0, bottom = 0, right = 0, top = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct glyph_atlas_page {
    std::vector<std::uint8_t> pixels;  // size x size, rows from the bottom up
    int shelf_x = 0, shelf_y = 0, shelf_height = 0;
    bool changed = true;  // pixels not yet in the texture
    std::uint32_t texture = 0;
};

struct glyph_atlas {
    int page_size = 1024;
    int max_pages = 16;
    std::vector<glyph_atlas_page> pages;
    std::uint32_t generation = 0;  // counts resets: what was laid out before one is void
};

// Pixels per em a glyph is rendered at, and the empty margin around it; with the margin as
// large as the step to the coarsest mipmap level, neighbours never bleed into each other.
constexpr int atlas_pixels_per_em = 64;
constexpr int atlas_padding = 16;
constexpr int atlas_mipmap_levels = 5;  // levels 0..4
// The quad reaches this far beyond the ink: what filtering spreads at the sizes labels are
// drawn; the rest of the margin only keeps the coarse levels apart and costs fill.
constexpr int atlas_quad_margin = 4;

// Copies the coverage into the atlas and fills the tile (page -1 for a glyph without ink).
// False when it does not fit: every page is full, or the bitmap is larger than a page; such a
// glyph is drawn from its outline instead.
bool add_to_atlas(glyph_atlas& atlas, const glyph_coverage& coverage, glyph_tile& out);

// Empties the atlas, for when its GL context is gone with the glyphs that used it (their
// textures go with the context, so none is deleted here).
void reset_glyph_atlas(glyph_atlas& atlas);

// The atlas the labels of the view share.
glyph_atlas& label_atlas();
