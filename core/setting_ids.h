#pragma once
// The byte settings of node message type 2: one table of their ids and names, from which the
// codec, the senders, the trace and the appliers take them. A display machine applies every id
// the table marks as received; 28 and 39 are never sent, 31 and 36 serve only the controller.
#include <array>

//  X(name, id, received)
#define CELVAN_BYTE_SETTINGS(X)           \
    X(stereo_mode, 0, true)               \
    X(step_panel_kind, 1, true)           \
    X(presentation_program, 2, true)      \
    X(current_target, 3, true)            \
    X(eclipse_bits, 4, true)              \
    X(star_display_bits, 5, true)         \
    X(constellation_display_bits, 6, true) \
    X(galaxy_display_bits, 7, true)       \
    X(star_mark_mode, 8, true)            \
    X(atmosphere_mode, 9, true)           \
    X(magnification_index, 10, true)      \
    X(topography_index, 11, true)         \
    X(landing_mode, 12, true)             \
    X(oort_cloud_shown, 13, true)         \
    X(virgo_mark, 14, true)               \
    X(milky_way_mode, 15, true)           \
    X(equatorial_grid_shown, 16, true)    \
    X(ecliptic_shown, 17, true)           \
    X(horizontal_grid_shown, 18, true)    \
    X(galactic_grid_shown, 19, true)      \
    X(scale_line_bits, 20, true)          \
    X(ngc_shown, 21, true)                \
    X(headlight_on, 22, true)             \
    X(surface_pointer_shown, 23, true)    \
    X(ui_language, 24, true)              \
    X(date_shown, 25, true)               \
    X(time_step, 26, true)                \
    X(realtime_mode, 27, true)            \
    X(chart_index, 29, true)              \
    X(orbit_camera_mode, 30, true)        \
    X(path_playback_start, 31, false)     \
    X(subtitles_shown, 32, true)          \
    X(title_shown, 33, true)              \
    X(version_info_shown, 34, true)       \
    X(debug_info_shown, 35, true)         \
    X(view_info_shown, 36, false)         \
    X(key_help_shown, 37, true)           \
    X(right_eye_only, 38, true)           \
    X(path_info_shown, 40, true)          \
    X(sequence_mode, 41, true)            \
    X(title_mode, 42, true)               \
    X(title_page, 43, true)               \
    X(menu_cursor, 44, true)

enum byte_setting_id : int {
#define CELVAN_BYTE_SETTING_ENUM(name, id, received) byte_##name = id,
    CELVAN_BYTE_SETTINGS(CELVAN_BYTE_SETTING_ENUM)
#undef CELVAN_BYTE_SETTING_ENUM
};

inline constexpr int last_byte_setting_id = byte_menu_cursor;
inline constexpr int menu_cursor_setting_id = byte_menu_cursor;

struct byte_setting_entry {
    const char* name = nullptr;  // nullptr: no setting has this id
    bool received = false;       // applied by a display machine
};

inline constexpr std::array<byte_setting_entry, last_byte_setting_id + 1> byte_setting_table = [] {
    std::array<byte_setting_entry, last_byte_setting_id + 1> table{};
#define CELVAN_BYTE_SETTING_ROW(name, id, received) table[id] = {#name, received};
    CELVAN_BYTE_SETTINGS(CELVAN_BYTE_SETTING_ROW)
#undef CELVAN_BYTE_SETTING_ROW
    return table;
}();

// The setting's name, or nullptr for an id outside the table or without a setting.
constexpr const char* byte_setting_name(int id) {
    if (id < 0 || id > last_byte_setting_id) return nullptr;
    return byte_setting_table[static_cast<std::size_t>(id)].name;
}

// Whether a display machine applies this id when it receives it.
constexpr bool byte_setting_received(int id) {
    if (id < 0 || id > last_byte_setting_id) return false;
    return byte_setting_table[static_cast<std::size_t>(id)].received;
}
