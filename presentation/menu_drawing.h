#pragma once
// Drawing the in-scene menu stack inside the 3-D view: a cascade of translucent rounded panels,
// each deeper menu a little to the right, lower and nearer, the ones below the top faded.
// Geometry is in text rows. The layout is computed apart from the drawing, so that it is tested
// without a window.
#include <functional>
#include <string>
#include <string_view>

#include "core/configuration.h"
#include "presentation/menu_classes.h"

// Alpha and depth shift of the open menu at `level` (0 the Main Menu) of `open_count`, with the
// top menu's fade f, [Menu] BehindAlpha and FadingRate.
struct menu_level_look {
    float alpha = 1;
    float depth_shift = 0;
};
menu_level_look menu_level_look_at(int level, int open_count, float fade, float behind_alpha,
                                   float fading_rate);

// A row's or title's text in the language: English for language 2, Japanese otherwise.
const std::string& menu_item_text(const menu_item_base& item, int ui_language);
const std::string& menu_title_text(const menu& m, int ui_language);

// The panel of one menu: width, height, the title's height and the cursor band's top (for a
// cursor on row 0), and whether it has the check column.
struct menu_panel_layout {
    float width = 0, height = 0;
    float title_height = 0;
    float band_top = 0;
    bool check_column = false;
};
using text_measure = std::function<void(std::string_view text, float& width, float& height)>;
menu_panel_layout layout_menu_panel(const menu& m, int ui_language, const text_measure& measure);

// The panel gradient's colour at height y (0 the top edge, -height the bottom edge).
rgb_color panel_gradient_colour(const menu_style& style, float y, float height);

// GL drawing, in the current context.
// The whole stack; the frame calls it with (0.5, 0.5, 0) while the menu is open and visible.
void draw_menu_stack(float x, float y, float z);
void draw_menu(const menu& m, float x, float y, float z, float alpha, float panel_alpha);
void draw_menu_panel(float width, float height, float panel_alpha, int cursor, float band_top);
void draw_check_glyph(float size);
void draw_arrow_glyph(float size);
