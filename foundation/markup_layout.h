#pragma once
// Measuring and drawing a parsed markup text with the outline font's glyphs. One unit is one
// line height at size 1; measured extents already include the size. A drawing starts at the
// origin and first moves up by the depth of the lines below the first, so the last line's
// baseline lies on the origin and the text extends up and to the right.
#include "foundation/markup_text.h"
#include "foundation/outline_font.h"

// Left-aligned, in a box of the measured size.
void draw_markup(text_object& object, outline_font& font);
// Every line centred between x = 0 and x = width.
void draw_markup_centred(text_object& object, float width, outline_font& font);
// Every line ending at x = width.
void draw_markup_right(text_object& object, float width, outline_font& font);

// Measures from the token at cursor to the end of the text or the close of the current group
// (the cursor is left on it); returns the number of lines. Cursor 0 gives the whole text.
int measure_markup_block(text_object& object, std::size_t& cursor, outline_font& font,
                         layout_extent& extent);

// The same walk for one line, from cursor to its end; returns the number of items that the
// spread alignment spaces apart.
int measure_markup_line(text_object& object, std::size_t& cursor, outline_font& font,
                        layout_extent& extent);

// Width, height and depth of the whole text.
layout_extent measure_markup(text_object& object, outline_font& font);
