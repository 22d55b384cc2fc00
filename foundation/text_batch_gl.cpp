// The OpenGL side of the text batch: the atlas pages as mipmapped alpha textures, and a few
// draws for a whole layer of labels.
#include <GL/gl.h>

#include <algorithm>

#include "foundation/gl_texture.h"
#include "foundation/text_batch.h"

namespace {

// Leaves the page's texture bound for the draw that follows, and sends pixels only when the page
// has changed.
void upload(glyph_atlas_page& page, int size) {
    if (page.texture == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        page.texture = name;
        // A new texture has no image yet, so the upload is forced whatever the flag said.
        page.changed = true;
    }
    glBindTexture(GL_TEXTURE_2D, page.texture);
    if (!page.changed) return;
    // Rows are packed bytes. With the default alignment of 4, a level 2 pixels wide would be read
    // as if its rows were 4 bytes apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, size, size, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 page.pixels.data());
    image_buffer level;
    const std::uint8_t* above = page.pixels.data();
    for (int l = 1, side = size; l < atlas_mipmap_levels && side > 1; ++l) {
        // Each level is halved from the one before. The new level is complete before it replaces
        // the old one, whose pixels above still points to; only then is above moved on.
        level = halved_level(above, side, side, 1);
        side = level.width;
        above = level.pixels.data();
        glTexImage2D(GL_TEXTURE_2D, l, GL_ALPHA, side, side, 0, GL_ALPHA, GL_UNSIGNED_BYTE, above);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // The chain may stop before 1 x 1, and without this limit OpenGL would treat the texture as
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, atlas_mipmap_levels - 1);
    // One level, filtered within it: labels stand still at one size, and the software
    // rasteriser samples a level for about half of what blending two costs.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Keeps filtering at a page's border from mixing in texels of the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    page.changed = false;
}

// Compares every later vertex with the first; a single vertex counts as one colour. The caller
// asks only when there are quads, so the first colour exists.
bool one_colour(const std::vector<float>& colours) {
    for (std::size_t i = 4; i + 3 < colours.size(); i += 4)
        if (!std::equal(colours.begin() + i, colours.begin() + i + 4, colours.begin())) return false;
    return true;
}

}  // namespace

void draw_text_batch(const text_batch& batch) {
    if (batch.triangles.empty() && batch.quads.empty() && batch.lines.empty()) return;
    // Saves the array pointers and enables, which glPushAttrib does not cover; the matching pop at
    // the end restores them for the caller.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    if (!batch.triangles.empty()) {
        glVertexPointer(3, GL_FLOAT, 0, batch.triangles.data());
        glColorPointer(4, GL_FLOAT, 0, batch.triangle_colours.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.triangles.size() / 3));
    }
    if (!batch.quads.empty() && batch.atlas) {
        glyph_atlas& atlas = *batch.atlas;
        // The current colour is saved as well, because the one-colour branch below overwrites it.
        glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
        glEnable(GL_TEXTURE_2D);
        // With an alpha texture this keeps the vertex colour and multiplies its alpha by the
        // glyph's coverage.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, batch.quads.data());
        if (one_colour(batch.quad_colours)) {
            // Most layers have one colour: a current colour is less for the rasteriser to carry.
            glDisableClientState(GL_COLOR_ARRAY);
            glColor4fv(batch.quad_colours.data());
        } else {
            glColorPointer(4, GL_FLOAT, 0, batch.quad_colours.data());
        }
        glTexCoordPointer(2, GL_FLOAT, 0, batch.quad_texcoords.data());
        for (const text_batch_run& run : batch.runs) {
            // A run whose page is not in the atlas is passed over, which keeps the index below in
            // range.
            if (run.page < 0 || run.page >= static_cast<int>(atlas.pages.size())) continue;
            // Several runs may use one page: the first upload clears the changed flag, and the
            // rest only bind.
            upload(atlas.pages[static_cast<std::size_t>(run.page)], atlas.page_size);
            glDrawArrays(GL_QUADS, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        }
        glPopAttrib();
    }
    if (!batch.lines.empty()) {
        // The one-colour branch may have switched this array off, and glPopAttrib does not bring
        // client state back.
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, batch.lines.data());
        glColorPointer(4, GL_FLOAT, 0, batch.line_colours.data());
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(batch.lines.size() / 3));
    }
    glPopClientAttrib();
}
