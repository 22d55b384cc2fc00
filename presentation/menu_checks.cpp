// What a check item changes, and the sync that gives every mark the state of the settings.
#include <atomic>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "app/replicated_settings.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "presentation/menu_tree.h"

namespace {

// The full-screen switch of the menu runs on the tick's thread; the window changes only on the
// main thread, which takes the request from here. -1: none.
std::atomic<int> full_screen_request{-1};

// Goes through set_menu_item_check, so a row that is absent or holds another kind of item is
// passed over.
void mark(int number, int row, bool on) {
    set_menu_item_check(in_scene_menu(number), row, on);
}

// The masks stand in row order from row 0: bits 5 with the masks 1, 2, 4, 8 marks rows 0 and 2 and
// clears rows 1 and 3.
void mark_bits(int number, int bits, std::initializer_list<int> masks) {
    int row = 0;
    for (int mask : masks) mark(number, row++, (bits & mask) != 0);
}

void select_value(int number, int value) {
    if (menu_option* o = in_scene_option_menu(number)) o->select_value(value);
}

// Group 0 fills the planets menu, 1 the satellites, 2 the minor planets and 3 the TNOs.
int body_bits(int group) {
    return body_display_flags_value(group);
}

}  // namespace

// A later request overwrites one not yet taken, so only the last wish counts.
void request_full_screen(bool on) {
    full_screen_request.store(on ? 1 : 0);
}

// Reading and resetting are one atomic step: a request is handed out once, and one stored by the
// other thread meanwhile is not wiped out.
int take_full_screen_request() {
    return full_screen_request.exchange(-1);
}

// Answers false until it is replaced. sync_menu_states tests it before the call, so it may also be
// emptied.
std::function<bool()> menu_full_screen_state = [] { return false; };

// Routes a check id to its setter: switches pass on, radio entries pass value. No mark is changed
// here; the marks follow when sync_menu_states next reads the settings.
void apply_menu_check(int setting_id, bool on, int value) {
    const int id = setting_id;
    // In the ranges the bit comes from the id's distance to the first id: here id 2 gives bit 4,
    // and among the star ids 6 also gives bit 4.
    if (id >= 0 && id <= 3) return set_constellation_bit(1 << id, on);
    if (id >= 4 && id <= 9) return set_star_bit(1 << (id - 4), on);
    // Twelve ids in three groups of four bits. Id 26 is 5 past the start: 5 % 4 = 1 gives bit 2,
    // and 1 + 5 / 4 gives group 2.
    if (id >= 21 && id <= 32)
        return set_body_display_bit(1 << ((id - 21) % 4), 1 + (id - 21) / 4, on);
    if (id >= 41 && id <= 45) return set_galaxy_bit(1 << (id - 41), on);
    switch (id) {
        case 10:
            return set_star_mark(value);
        case 11:
            return set_body_display_bit(body_flag_display, 0, on);
        case 12:
            return set_body_display_bit(body_flag_name, 0, on);
        case 13:
            return set_body_display_bit(body_flag_orbit, 0, on);
        case 14:
            return set_body_display_bit(body_flag_rotation_axis, 0, on);
        case 15:
            return set_atmosphere_mode(value);
        case 16:
            return set_body_display_bit(body_flag_clouds, 0, on);
        case 17:
            return set_body_display_bit(body_flag_city_lights, 0, on);
        case 18:
            return set_magnification(value);
        case 19:
            return set_topography_factor(value);
        case 20:
            return set_landing_mode(value);
        case 33:
            return set_oort_cloud(on);
        case 34:
            return set_eclipse_bit(1, on);
        case 35:
            return set_eclipse_bit(2, on);
        case 36:
            // The one setting that needs both: value says which spacecraft, on says whether its
            // path is shown.
            return set_trajectory_display(value, on);
        case 38:
            return set_milky_way_mode(value);
        case 46:
            return set_virgo_mark(on);
        case 47:
            return set_equatorial_grid(on);
        case 48:
            return set_ecliptic_display(on);
        case 49:
            return set_horizontal_grid(on);
        case 50:
            return set_galactic_grid(on);
        case 51:
            return set_scale_line_bit(1, on);
        case 52:
            return set_scale_line_bit(2, on);
        case 53:
            return set_ngc_display(on);
        case 54:
            return set_date_display(on);
        case 55:
            return set_time_step(value);
        case 56:
            return set_realtime_mode(on);
        case 57:
            // Targets change only in the space view; the next drawing puts the mark back.
            if (view_mode == space_view) set_target(value);
            return;
        case 58:
            return set_language(value);
        case 60:
            return set_program(value);
        case 61:
            return set_text_size_preset(value);
        case 62:
            return set_title_display(on);
        case 63:
            return set_version_info_display(on);
        case 64:
            return set_debug_info_display(on);
        case 65:
            return set_view_info_display(on);
        case 66:
            return set_right_eye_only(on);
        case 67:
            return set_path_info_display(on);
        case 69:
            return set_subtitle_display(on);
        case 70:
            return set_headlight_display(on);
        case 71:
            return set_surface_pointer(on);
        case 72:
            // Not replicated: each machine's own window.
            return request_full_screen(on);
        default:
            return;  // 37, 39, 40, 59, 68 and anything else: no setting
    }
}

// Works one way, from the settings to the marks, and overwrites whatever the marks held. A setting
// changed elsewhere therefore shows up without telling the menu. draw_menu_stack runs this before
// each drawing.
void sync_menu_states() {
    const display_settings& s = settings;
    // Loaded once, so the Virgo row and the program list are judged by the same value.
    const int program = s.presentation_program.load();
    if (program == 5 && virgo_check_index() >= 0)
        mark(menu_main, virgo_check_index(), s.virgo_mark);
    select_value(menu_select_program, program);

    // The target's entry, by its id: an id no entry has (a free point) marks nothing.
    const int target = current_target_id();
    for (int number : {menu_solar_system_targets, menu_spacecraft_targets, menu_star_targets,
                       menu_extragalactic_targets}) {
        // These four numbers must name option menus, since o is used directly.
        menu_option* o = in_scene_option_menu(number);
        // Clears the marks but not the selected row, so a list without the target still opens with
        // its cursor where it was.
        o->uncheck_all();
        if (o->row_of_value(target) >= 0) o->select_value(target);
    }

    // Rows are addressed by position here and below. An item inserted into one of these menus
    // moves the later ones, and their numbers here have to move with them.
    mark(menu_time, 0, s.date_shown);
    mark(menu_time, 3, s.realtime_mode);
    // The one-week step has no entry: nothing marked then.
    select_value(menu_time_step, s.time_step);

    mark(menu_system, 3, menu_full_screen_state && menu_full_screen_state());
    mark(menu_system, 4, s.subtitles_shown);
    mark(menu_system, 5, s.title_shown);
    mark(menu_system, 6, s.version_info_shown);
    mark(menu_system, 7, s.debug_info_shown);
    mark(menu_system, 8, s.right_eye_only);

    // A size that matches no preset keeps the last selection.
    for (int i = 0; i < text_size_preset_count; ++i)
        if (config.text_size == text_size_preset(i)) {
            // Selects by row, not by value, so the rows of this menu must stand in the order of
            // the presets.
            in_scene_option_menu(menu_text_size)->select(i);
            break;
        }

    mark(menu_path_settings, 0, s.path_info_shown);

    mark(menu_display_settings, 9, s.ngc_shown);
    mark(menu_display_settings, 12, s.headlight_on);
    mark(menu_display_settings, 13, s.surface_pointer_shown);
    mark(menu_display_settings, 14, s.view_info_shown);

    mark_bits(menu_constellations, s.constellation_display_bits, {1, 2, 4, 8});
    mark_bits(menu_stars, s.star_display_bits, {1, 2, 4, 8, 16, 32});
    select_value(menu_mark, s.star_mark_mode);

    const int planets = body_bits(0);
    int row = 0;
    // The fourth planet row belongs to bit 16, not 8 as in the other groups: flags of 17 mark rows
    // 0 and 3. Row 4 gets no mark here, and the next two rows have flags of their own.
    for (int bit : {1, 2, 4, 16}) mark(menu_planets, row++, (planets & bit) != 0);
    mark(menu_planets, 5, (planets & body_flag_clouds) != 0);
    mark(menu_planets, 6, (planets & body_flag_city_lights) != 0);
    mark_bits(menu_satellites, body_bits(1), {1, 2, 4, 8});
    mark_bits(menu_minor_planets, body_bits(2), {1, 2, 4, 8});
    mark_bits(menu_tnos, body_bits(3), {1, 2, 4, 8});
    // The four bit rows take 0 to 3, so this switch follows at row 4.
    mark(menu_tnos, 4, s.oort_cloud_shown);
    select_value(menu_atmosphere, s.atmosphere_mode);

    mark_bits(menu_moon_shadow, s.eclipse_bits, {1, 2});
    select_value(menu_zoom_rate, s.magnification_index);
    select_value(menu_topography, s.topography_index);
    select_value(menu_landing_mode, landing_mode());

    // A row per spacecraft the table holds: each mark from its own craft's switch.
    menu& trajectories = in_scene_menu(menu_trajectories);
    // The craft comes from the item's value, not from its row. The range test has to precede the
    // array access, and a value outside the table leaves the mark alone.
    for (int r = 0; r < trajectories.size(); ++r)
        if (menu_item_check* c = trajectories.check_item(r);
            c && c->value >= 0 && c->value < spacecraft_count)
            c->checked = s.trajectory_shown[static_cast<std::size_t>(c->value)].load();

    mark_bits(menu_galaxies, s.galaxy_display_bits, {1, 2, 4, 8, 16});
    // The same switch as the Virgo row of the main menu, so both rows agree.
    mark(menu_galaxies, 5, s.virgo_mark);
    select_value(menu_milky_way, s.milky_way_mode);

    mark(menu_grid, 0, s.equatorial_grid_shown);
    mark(menu_grid, 1, s.ecliptic_shown);
    mark(menu_grid, 2, s.horizontal_grid_shown);
    mark(menu_grid, 3, s.galactic_grid_shown);
    // One bit per row: a value of 3 marks both this row and the next.
    mark(menu_grid, 4, (s.scale_line_bits & 1) != 0);
    mark(menu_grid, 5, (s.scale_line_bits & 2) != 0);

    // The language is taken from config, not from the shared display settings.
    select_value(menu_language, config.ui_language);
}
