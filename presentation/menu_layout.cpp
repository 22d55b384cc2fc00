// The menu's layout: what draw_menu_stack places, without GL.
#include <algorithm>
#include <cmath>

#include "presentation/menu_drawing.h"

menu_level_look menu_level_look_at(int level, int open_count, float fade, float behind_alpha,
                                   float fading_rate) {
    menu_level_look look;
    const float f = fade, b = behind_alpha, r = fading_rate;
    if (level == open_count - 1) {
        look.alpha = f;
        // Runs from -1 at fade 0 to 0 at fade 1, so a new menu slides into place as it fades in.
        look.depth_shift = -(1 - f);
    } else if (level == open_count - 2) {
        // Starts at 1, the alpha this menu reached as the top one, and ends at b: with b = 0.5 it
        // is 0.75 at half fade.
        look.alpha = f * b + (1 - f);
    } else {
        // Each level deeper fades by 1 / FadingRate more; the alphas are used as they are.
        const float k = static_cast<float>(open_count - 2 - level);
        // For k = 1, b = 0.5 and r = 4 this goes from 0.5, where the branch above ends, to 0.375,
        // so a new fade starts without a jump.
        look.alpha = f * b * (1 - k / r) + (1 - f) * b * (1 - (k - 1) / r);
    }
    return look;
}

const std::string& menu_item_text(const menu_item_base& item, int ui_language) {
    return ui_language == 2 ? item.text_en : item.text_ja;
}

const std::string& menu_title_text(const menu& m, int ui_language) {
    return ui_language == 2 ? m.title_en : m.title_ja;
}

menu_panel_layout layout_menu_panel(const menu& m, int ui_language, const text_measure& measure) {
    menu_panel_layout layout;
    float title_width = 0, title_height = 0;
    measure(menu_title_text(m, ui_language), title_width, title_height);
    layout.title_height = 1.1f * title_height;
    float widest = title_width, rows_height = 0;
    for (const auto& item : m.items) {
        float w = 0, h = 0;
        measure(menu_item_text(*item, ui_language), w, h);
        // Room for the arrow of a child row.
        if (item->kind() == item_child) w += 1.1f;
        widest = std::max(widest, w);
        rows_height += h;
        if (item->kind() == item_check) layout.check_column = true;
    }
    const float check_width = layout.check_column ? 1.0f : 0.0f;
    layout.width = check_width + widest + 0.8f;
    // With a title and three rows of height 1 this is 5.4 and band_top is -2: the last row ends at
    // -5, leaving a 0.4 margin below it.
    layout.height = layout.title_height + 0.5f + rows_height + 0.8f;
    layout.band_top = -0.4f - layout.title_height - 0.5f;
    return layout;
}

rgb_color panel_gradient_colour(const menu_style& style, float y, float height) {
    // y is negative below the top edge, hence the absolute value; a height of 0 gives bg_color1
    // instead of a division by zero.
    const float t = height > 0 ? std::fabs(y) / height : 0.0f;
    const rgb_color& a = style.bg_color1;
    const rgb_color& b = style.bg_color2;
    return {a.red * (1 - t) + b.red * t, a.green * (1 - t) + b.green * t,
            a.blue * (1 - t) + b.blue * t};
}
