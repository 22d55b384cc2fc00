#pragma once
// The window menus as data: the main menu (Japanese 101, English 231), the time-step popup
// (230, 232) and the scale popup (268, 269). Each table lists its rows in order, every row
// with its nesting level (1 for a title of the menu bar), its command id and both texts; the
// "&" marks the mnemonic.
#include <cstddef>
#include <span>

enum class menu_row_kind { popup, item, separator };

struct menu_row {
    menu_row_kind kind;
    int level;
    int id;  // items only
    const char* english;   // nullptr: the row is in the Japanese menu only
    const char* japanese;
};

// Menu resource ids.
inline constexpr int menu_main_japanese = 101;
inline constexpr int menu_main_english = 231;
inline constexpr int menu_time_japanese = 230;
inline constexpr int menu_time_english = 232;
inline constexpr int menu_scale_japanese = 268;
inline constexpr int menu_scale_english = 269;

// The rows of the main menu, the time popup and the scale popup.
std::span<const menu_row> main_menu_rows();
std::span<const menu_row> time_popup_rows();
std::span<const menu_row> scale_popup_rows();

// The landing item, whose texts the configured landing name replaces.
inline constexpr int menu_id_land_at_home = 141;
