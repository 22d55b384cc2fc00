/*
 * Builds the menu bars and popups in Japanese and English from tables of rows, keeps their check
 * marks in step with the settings, and carries out the command of a chosen item. Menus are created
 * once and then attached; a change of language arrives as a pending request and swaps the attached
 * bar. A command id is first offered to the commands that run without the scene lock, then, under
 * the lock, to those that change settings. Actions are called through a replaceable table, world.
 * The numeric ids tie the rows, the check marks and the dispatch together, so they must agree in
 * these places.
 */
#include "presentation/window_menus.h"

#include <atomic>
#include <cstdio>
#include <cmath>
#include <mutex>

#include "app/control_commands.h"
#include "app/main_window.h"
#include "app/pixel_buffer.h"
#include "app/replicated_settings.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/scene_lock.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "platform/trace.h"
#include "presentation/image_saving.h"
#include "presentation/time_dialogs.h"
#include "resources/window_menu_resources.h"

namespace {

constexpr int english = 2;

// A handle of 0 means no menu. current repeats one of the two main handles and owns nothing, so
// destroy_menus clears it without destroying it a second time.
struct menu_handles {
    menu_handle main_japanese = 0, main_english = 0;
    menu_handle time_japanese = 0, time_english = 0;
    menu_handle scale_japanese = 0, scale_english = 0;
    menu_handle current = 0;
};
menu_handles handles;

// Filled during static initialisation, which works because program_menu_world only stores
// functions and calls none of them.
menu_world world = program_menu_world();

// Keeps the order and the levels of the rows. Any language but 2 takes the Japanese column, so 0
// and 1 give the same menu.
std::vector<menu_entry> entries_of(std::span<const menu_row> rows, int ui_language) {
    std::vector<menu_entry> entries;
    for (const menu_row& row : rows) {
        const char* text = ui_language == english ? row.english : row.japanese;
        if (!text) continue;  // a row of the other language's menu only
        menu_entry entry;
        // A row that is neither a popup nor an item becomes a separator.
        entry.kind = row.kind == menu_row_kind::popup  ? menu_entry_kind::popup
                     : row.kind == menu_row_kind::item ? menu_entry_kind::item
                                                       : menu_entry_kind::separator;
        entry.level = row.level;
        entry.id = row.id;
        entry.text = text;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Languages 0 and 1 share the Japanese bar; switching between them selects the same handle again.
menu_handle main_menu_of(int ui_language) {
    return ui_language == english ? handles.main_english : handles.main_japanese;
}

void attach_unless_full_screen() {
    // In full screen only handles.current has changed; the new bar appears with the next
    // attach_current_menu.
    if (!window_flags.full_screen) attach_current_menu();
}

void trace_menu_bar() {
    // Returns early so that the bar's titles are not fetched when no trace is written.
    if (!trace_enabled()) return;
    std::string line = "window menu:";
    for (const std::string& title : platform_menu_bar_titles()) line += " [" + title + "]";
    trace_line(line);
}

bool flag(bool value) {
    return value;
}

// Reduces the masked value to 0 or 1: bits 0x30 with mask 16 give 1, not 16.
int bit(int bits, int mask) {
    return (bits & mask) != 0;
}

}  // namespace

std::string landing_item_text(int ui_language, const std::string& landing_name) {
    // The name goes in as it is: no format string ever sees it.
    return ui_language == english ? "Landing on " + landing_name + " (&M)"
                                  : landing_name + "へ着陸(&M)";
}

// The text in the row table for the landing item is replaced here, so editing it there changes
// nothing. The kind is tested with the id because popups and separators carry an id field too.
std::vector<menu_entry> main_menu_entries(int ui_language, const std::string& landing_name) {
    std::vector<menu_entry> entries = entries_of(main_menu_rows(), ui_language);
    for (menu_entry& entry : entries)
        if (entry.kind == menu_entry_kind::item && entry.id == menu_id_land_at_home)
            entry.text = landing_item_text(ui_language, landing_name);
    return entries;
}

std::vector<menu_entry> time_popup_entries(int ui_language) {
    return entries_of(time_popup_rows(), ui_language);
}

std::vector<menu_entry> scale_popup_entries(int ui_language) {
    return entries_of(scale_popup_rows(), ui_language);
}

// Must run before attach_current_menu. In network mode nothing is created and the handles stay 0.
// The landing names are copied into the bars now, so a later change in config does not show in
// them. A second call would overwrite the handles, so destroy_menus has to come before it.
void load_menus() {
    if (config.network_mode) return;
    handles.main_japanese = platform_create_menu_bar(main_menu_entries(0, config.landing_name_j));
    handles.main_english =
        platform_create_menu_bar(main_menu_entries(english, config.landing_name_e));
    handles.time_japanese = platform_create_popup_menu(time_popup_entries(0));
    handles.time_english = platform_create_popup_menu(time_popup_entries(english));
    handles.scale_japanese = platform_create_popup_menu(scale_popup_entries(0));
    handles.scale_english = platform_create_popup_menu(scale_popup_entries(english));
    handles.current = main_menu_of(config.ui_language);
}

void attach_current_menu() {
    if (config.network_mode) return;
    platform_attach_menu_bar(handles.current);
    trace_menu_bar();
}

void destroy_menus() {
    // The bar is detached before its handle is destroyed, so the window is not left holding a
    // destroyed menu.
    platform_attach_menu_bar(0);
    // The loop goes through pointers so that the handles themselves are reset to 0; copies would
    // leave the old values behind.
    for (menu_handle* h : {&handles.main_japanese, &handles.main_english, &handles.time_japanese,
                           &handles.time_english, &handles.scale_japanese, &handles.scale_english}) {
        platform_destroy_menu(*h);
        *h = 0;
    }
    handles.current = 0;
}

// Taking the request resets it to -1, so each request swaps the bar once; of several made between
// two calls, only the last is seen. The language comes from the request, not from config.
bool take_language_menu_request() {
    const int language = take_requested_menu_language();
    if (language < 0) return false;
    handles.current = main_menu_of(language);
    attach_unless_full_screen();
    return true;
}

// The language is read from config at each opening, so the popups need no swap of the kind the
// main bar goes through.
void open_time_step_popup(int x, int y) {
    platform_track_popup(config.ui_language == english ? handles.time_english
                                                       : handles.time_japanese,
                         x, y);
}

void open_scale_popup(int x, int y) {
    platform_track_popup(config.ui_language == english ? handles.scale_english
                                                       : handles.scale_japanese,
                         x, y);
}

// Works from the current settings alone and touches no menu; update_menu_checks applies the
// result. An item with a check mark that is not listed here keeps whatever mark it had.
std::vector<menu_item_state> menu_item_states(bool pbuffer) {
    std::vector<menu_item_state> states;
    // Entries made through check are always enabled; only their mark varies.
    auto check = [&](int id, bool on) { states.push_back({id, on, true}); };
    // Saving with a chosen size is enabled only when pbuffers are supported; it never carries a
    // mark.
    states.push_back({40014, false, pbuffer});
    const int landing = landing_mode();
    check(40009, landing == 0);
    check(40011, landing == 1);
    // Group 0 has no item for mask 8: the masks go from 4 straight to 16. They must match
    // body_item_of.
    const int planets = body_display_flags_value(0);
    check(163, bit(planets, 1));
    check(165, bit(planets, 2));
    check(166, bit(planets, 4));
    check(167, bit(planets, 16));
    check(168, bit(planets, 32));
    check(251, bit(planets, 64));
    // A choice of one: the mode marks one of ids 248, 249 and 250, and a value outside 0 to 2
    // marks none.
    const int atmosphere = settings.atmosphere_mode.load();
    for (int m = 0; m < 3; ++m) check(248 + m, atmosphere == m);
    // The ids are not consecutive, so the position in the list is the setting's value: index 2
    // marks 177. run_setting_command holds the same pairs.
    const int magnification_ids[] = {174, 175, 177, 185};
    for (int i = 0; i < 4; ++i)
        check(magnification_ids[i], settings.magnification_index.load() == i);
    // The ids are out of numeric order on purpose of the index: 176 stands for index 2, after 178
    // and 179.
    const int topography_ids[] = {178, 179, 176, 182, 184};
    for (int i = 0; i < 5; ++i) check(topography_ids[i], settings.topography_index.load() == i);
    check(172, flag(settings.oort_cloud_shown.load()));
    // Rows are groups 1 to 3 and columns are bits 0 to 3: in group 2, mask 4 is column 2, id
    // 40020.
    const int group_ids[3][4] = {{40028, 40029, 40030, 40032},
                                 {40016, 40017, 40020, 40021},
                                 {40023, 40024, 40025, 40026}};
    for (int group = 1; group <= 3; ++group) {
        const int bits = body_display_flags_value(group);
        for (int k = 0; k < 4; ++k) check(group_ids[group - 1][k], bit(bits, 1 << k));
    }
    const int eclipse = settings.eclipse_bits.load();
    check(286, bit(eclipse, 1));
    check(287, bit(eclipse, 2));
    const int stars = settings.star_display_bits.load();
    // Bit k belongs to id 149 + k, so a value of 0x05 marks 149 and 151. Bits 6 and up have no
    // item here.
    for (int k = 0; k < 6; ++k) check(149 + k, bit(stars, 1 << k));
    const int mark = settings.star_mark_mode.load();
    for (int m = 0; m < 3; ++m) check(156 + m, mark == m);
    const int constellations = settings.constellation_display_bits.load();
    for (int k = 0; k < 4; ++k) check(144 + k, bit(constellations, 1 << k));
    for (int i = 0; i < spacecraft_count; ++i)
        check(186 + i, settings.trajectory_shown[static_cast<std::size_t>(i)].load());
    const int milky_way = settings.milky_way_mode.load();
    for (int m = 0; m < 4; ++m) check(192 + m, milky_way == m);
    const int galaxies = settings.galaxy_display_bits.load();
    // Id 0 is a real item, the one for galaxy bit 1, and not a sign for no command.
    check(0, bit(galaxies, 1));
    check(197, bit(galaxies, 2));
    check(198, bit(galaxies, 4));
    check(199, bit(galaxies, 8));
    check(40036, bit(galaxies, 16));
    check(200, settings.virgo_mark.load());
    check(202, settings.equatorial_grid_shown.load());
    check(203, settings.ecliptic_shown.load());
    check(204, settings.galactic_grid_shown.load());
    check(205, settings.horizontal_grid_shown.load());
    const int scale_lines = settings.scale_line_bits.load();
    check(206, bit(scale_lines, 1));
    check(40002, bit(scale_lines, 2));
    check(208, settings.surface_pointer_shown.load());
    check(209, settings.view_info_shown.load());
    check(220, settings.date_shown.load());
    check(40043, settings.realtime_mode.load());
    // The position is the time step; the order must stay equal to the list in time_step_of, or the
    // mark would sit beside a step other than the one set.
    const int step_ids[] = {211, 212, 213, 214, 215, 40039, 40040, 217, 218, 219};
    for (int i = 0; i < 10; ++i) check(step_ids[i], settings.time_step.load() == i);
    // Compares for exact equality, so a text size that is not one of the presets leaves these
    // items unmarked.
    for (int i = 0; i < text_size_preset_count; ++i)
        check(257 + i, config.text_size == text_size_preset(i));
    const int stereo = settings.stereo_mode.load();
    for (int m = 0; m < 3; ++m) check(241 + m, stereo == m);
    check(235, config.ui_language == 2);
    check(233, config.ui_language == 1);
    check(234, config.ui_language == 0);
    return states;
}

void update_menu_checks() {
    const std::vector<menu_item_state> states = menu_item_states(pbuffer_supported());
    // Items of menus other than the one opening are ignored there: every menu gets them all.
    for (menu_handle menu : {handles.main_japanese, handles.main_english, handles.time_japanese,
                             handles.time_english, handles.scale_japanese, handles.scale_english}) {
        // Skips menus that were not created, as in network mode.
        if (!menu) continue;
        for (const menu_item_state& s : states) {
            platform_set_menu_item_checked(menu, s.id, s.checked);
            platform_set_menu_item_enabled(menu, s.id, s.enabled);
        }
    }
}

// Connects each action to the program's own function. A member added to menu_world has to be
// assigned here as well before a command may call it.
menu_world program_menu_world() {
    menu_world w{};
    w.save_image_as = save_image_as;
    w.save_image_with_size = save_image_with_size;
    w.close_window = [] { close_main_window(); };
    w.take_off = take_off;
    w.land = land;
    w.land_at_home = land_at_home;
    w.set_landing_mode = set_landing_mode;
    w.select_target_command = select_target_command;
    w.move_to_target = move_to_target;
    w.select_scale_preset = select_scale_preset;
    w.toggle_body_display_flag = toggle_body_display_flag;
    w.set_atmosphere_mode = set_atmosphere_mode;
    w.send_eclipse_flags = send_eclipse_flags;
    w.set_magnification = set_magnification;
    w.set_topography_factor = set_topography_factor;
    w.set_oort_cloud = set_oort_cloud;
    w.set_star_flags = set_star_flags;
    w.set_star_mark = set_star_mark;
    w.scale_star_brightness = scale_star_brightness;
    w.set_star_brightness = set_star_brightness;
    w.send_galaxy_flags = send_galaxy_flags;
    w.set_virgo_mark = set_virgo_mark;
    w.set_constellation_flags = set_constellation_flags;
    w.set_milky_way_mode = set_milky_way_mode;
    w.set_equatorial_grid = set_equatorial_grid;
    w.set_ecliptic_display = set_ecliptic_display;
    w.set_galactic_grid = set_galactic_grid;
    w.set_horizontal_grid = set_horizontal_grid;
    w.set_scale_lines = set_scale_lines;
    w.set_trajectory_display = set_trajectory_display;
    w.set_surface_pointer = set_surface_pointer;
    w.set_view_info_display = set_view_info_display;
    w.reset_view_angle = reset_view_angle;
    w.set_text_size_preset = set_text_size_preset;
    w.enter_full_screen = enter_full_screen;
    w.set_date_display = set_date_display;
    w.send_time_step = send_time_step;
    w.open_set_time_dialog = open_set_time_dialog;
    w.set_realtime_mode = set_realtime_mode;
    w.send_stereo_mode = send_stereo_mode;
    w.set_language = set_language;
    w.show_about_dialog = show_about_dialog;
    return w;
}

// Swaps the whole table at once; nothing is merged, so the replacement must fill in each action
// that a dispatched command can reach.
void set_menu_world(const menu_world& replacement) {
    world = replacement;
}

namespace {

// The commands that open a dialog or a window of their own run without the scene lock: the
// tick and the frame go on while the dialog is open.
bool run_unlocked_command(int id) {
    // The About box is modal: under the scene lock it would hold up apply_set_time and other users
    // of the lock until it closed. These ids are tried first, so one repeated in
    // run_setting_command would never get there.
    switch (id) {
        case 103:
            world.save_image_as();
            return true;
        case 40014:
            world.save_image_with_size();
            return true;
        case 104:
            world.close_window();
            return true;
        case 225:
            world.open_set_time_dialog();
            return true;
        case 106:
            world.show_about_dialog();
            return true;
        case 238:
            world.enter_full_screen();
            return true;
        default:
            return false;
    }
}

// Ids 110..121, 123..127, 129..132, 134..139 and 40034, 40035: the target rows.
int target_of(int id) {
    // Targets begin at 1, and -1 means the id belongs to another command. The offset between id
    // and target varies, from 109 for ids 110 to 119 to 108 for 123 to 127 and 110 for 134 to 139,
    // so a plain subtraction would not do.
    switch (id) {
        case 110: return 1;
        case 111: return 2;
        case 112: return 3;
        case 113: return 4;
        case 114: return 5;
        case 115: return 6;
        case 116: return 7;
        case 117: return 8;
        case 118: return 9;
        case 119: return 10;
        // Ids leave their numeric order here: 40035 is target 11, 121 comes before 120, and 40034
        // is target 14.
        case 40035: return 11;
        case 121: return 12;
        case 120: return 13;
        case 40034: return 14;
        case 123: return 15;
        case 124: return 16;
        case 125: return 17;
        case 126: return 18;
        case 127: return 19;
        case 129: return 20;
        case 130: return 21;
        case 131: return 22;
        case 132: return 23;
        case 134: return 24;
        case 135: return 25;
        case 136: return 26;
        case 137: return 27;
        case 138: return 28;
        case 139: return 29;
        default: return -1;
    }
}

int time_step_of(int id) {
    // The index is the step: 40039 gives 5 and 217 gives 7.
    const int ids[] = {211, 212, 213, 214, 215, 40039, 40040, 217, 218, 219};
    for (int i = 0; i < 10; ++i)
        if (ids[i] == id) return i;
    return -1;
}

int scale_preset_of(int id) {
    // Ids 269 to 284 give presets 0 to 15; the seventeenth preset, 16, has an id outside that run.
    if (id >= 269 && id <= 284) return id - 269;
    return id == 40037 ? 16 : -1;
}

// {group, bits} of the body display items; group -1 when the id is none of them.
struct body_item {
    // The defaults are the answer for an unknown id; callers test group, since bits of 0 alone
    // would say little.
    int group = -1, bits = 0;
};
// The reverse of the body marks in menu_item_states: 40020 gives group 2 and mask 4, the same item
// that is checked there for that bit.
body_item body_item_of(int id) {
    switch (id) {
        case 163: return {0, 1};
        case 165: return {0, 2};
        case 166: return {0, 4};
        case 167: return {0, 16};
        case 168: return {0, 32};
        case 251: return {0, 64};
        case 40028: return {1, 1};
        case 40029: return {1, 2};
        case 40030: return {1, 4};
        case 40032: return {1, 8};
        case 40016: return {2, 1};
        case 40017: return {2, 2};
        case 40020: return {2, 4};
        case 40021: return {2, 8};
        case 40023: return {3, 1};
        case 40024: return {3, 2};
        case 40025: return {3, 4};
        case 40026: return {3, 8};
        default: return {};
    }
}

// The new value is stored before the send, which takes no argument and so is not told what
// changed. Flipping 4 in 5 leaves 1, and flipping it again restores 5. Load and store are separate
// steps; the caller's scene lock keeps two menu commands from losing a flip.
void flip_galaxy_bit(int mask) {
    settings.galaxy_display_bits.store(settings.galaxy_display_bits.load() ^ mask);
    world.send_galaxy_flags();
}

void flip_eclipse_bit(int mask) {
    // Stored first and then sent, as for the galaxy bits.
    settings.eclipse_bits.store(settings.eclipse_bits.load() ^ mask);
    world.send_eclipse_flags();
}

// The setting commands; the caller holds the scene lock.
bool run_setting_command(int id) {
    // The lookups are tried in turn, each answering -1 for an id that is not its own, and the
    // switch takes what is left. False means that no command has this id.
    if (const int target = target_of(id); target >= 0) {
        world.select_target_command(target);
        return true;
    }
    if (const int step = time_step_of(id); step >= 0) {
        settings.time_step.store(step);
        world.send_time_step();
        return true;
    }
    if (const int preset = scale_preset_of(id); preset >= 0) {
        world.select_scale_preset(preset);
        return true;
    }
    if (const body_item item = body_item_of(id); item.group >= 0) {
        world.toggle_body_display_flag(item.group, item.bits);
        return true;
    }
    switch (id) {
        // One item serves both directions: it takes off from the surface view and lands from any
        // other.
        case 140:
            if (view_mode == surface_view)
                world.take_off();
            else
                world.land();
            return true;
        case 141: world.land_at_home(); return true;
        case 40009: world.set_landing_mode(0); return true;
        case 40011: world.set_landing_mode(1); return true;
        case 240: world.move_to_target(); return true;
        case 248: case 249: case 250: world.set_atmosphere_mode(id - 248); return true;
        case 286: flip_eclipse_bit(1); return true;
        case 287: flip_eclipse_bit(2); return true;
        case 174: world.set_magnification(0); return true;
        case 175: world.set_magnification(1); return true;
        case 177: world.set_magnification(2); return true;
        case 185: world.set_magnification(3); return true;
        case 178: world.set_topography_factor(0); return true;
        case 179: world.set_topography_factor(1); return true;
        case 176: world.set_topography_factor(2); return true;
        case 182: world.set_topography_factor(3); return true;
        case 184: world.set_topography_factor(4); return true;
        case 172: world.set_oort_cloud(!settings.oort_cloud_shown.load()); return true;
        case 149: case 150: case 151: case 152: case 153: case 154:
            // The setter receives the complete new set of bits, not the mask: id 152 flips bit 3,
            // so 0x05 becomes 0x0D.
            world.set_star_flags(settings.star_display_bits.load() ^ (1 << (id - 149)));
            return true;
        case 156: case 157: case 158: world.set_star_mark(id - 156); return true;
        // The factors are about 0.631 and 1.585, half a magnitude each way. One step down and one
        // up cancel out, and five steps in one direction make a factor of 10.
        case 159: world.scale_star_brightness(std::pow(10.0f, -0.2f)); return true;
        case 160: world.scale_star_brightness(std::pow(10.0f, 0.2f)); return true;
        case 161: world.set_star_brightness(1.0f); return true;
        case 0: flip_galaxy_bit(1); return true;
        case 197: flip_galaxy_bit(2); return true;
        case 198: flip_galaxy_bit(4); return true;
        case 199: flip_galaxy_bit(8); return true;
        case 40036: flip_galaxy_bit(16); return true;
        case 200: world.set_virgo_mark(!settings.virgo_mark.load()); return true;
        case 144: case 145: case 146: case 147:
            world.set_constellation_flags(settings.constellation_display_bits.load() ^
                                          (1 << (id - 144)));
            return true;
        case 192: case 193: case 194: case 195: world.set_milky_way_mode(id - 192); return true;
        case 202: world.set_equatorial_grid(!settings.equatorial_grid_shown.load()); return true;
        case 203: world.set_ecliptic_display(!settings.ecliptic_shown.load()); return true;
        case 204: world.set_galactic_grid(!settings.galactic_grid_shown.load()); return true;
        case 205: world.set_horizontal_grid(!settings.horizontal_grid_shown.load()); return true;
        // The two scale line items flip separate bits, so both can be on together.
        case 206: world.set_scale_lines(settings.scale_line_bits.load() ^ 1); return true;
        case 40002: world.set_scale_lines(settings.scale_line_bits.load() ^ 2); return true;
        // Ids 186 to 190 are spacecraft 0 to 4. The marks in menu_item_states run up to
        // spacecraft_count, so a further craft needs its case added here.
        case 186: case 187: case 188: case 189: case 190: {
            const int craft = id - 186;
            world.set_trajectory_display(
                craft, !settings.trajectory_shown[static_cast<std::size_t>(craft)].load());
            return true;
        }
        case 208: world.set_surface_pointer(!settings.surface_pointer_shown.load()); return true;
        case 209: world.set_view_info_display(!settings.view_info_shown.load()); return true;
        case 210: world.reset_view_angle(); return true;
        // Ids 257 to 261 are presets 0 to 4; a further preset needs a case here, while its mark
        // follows text_size_preset_count.
        case 257: case 258: case 259: case 260: case 261:
            world.set_text_size_preset(id - 257);
            return true;
        case 220: world.set_date_display(!settings.date_shown.load()); return true;
        case 40043: world.set_realtime_mode(!settings.realtime_mode.load()); return true;
        case 241: case 242: case 243:
            // The mode is stored before the send, which takes no argument; 241 is mode 0.
            settings.stereo_mode.store(id - 241);
            world.send_stereo_mode();
            return true;
        // The ids do not follow the language numbers: 235 is 2, 233 is 1 and 234 is 0, as in
        // menu_item_states.
        case 235: world.set_language(2); return true;
        case 233: world.set_language(1); return true;
        case 234: world.set_language(0); return true;
        default: return false;
    }
}

}  // namespace

// Returns false when the id belongs to no command.
bool dispatch_menu_command(int command) {
    if (trace_enabled()) trace_line("menu command " + std::to_string(command));
    if (run_unlocked_command(command)) return true;
    // Held until the command returns. std::mutex is not recursive, so an action reached from
    // run_setting_command must not take scene_lock itself; one that does belongs in
    // run_unlocked_command.
    std::lock_guard<std::mutex> hold(scene_lock);
    return run_setting_command(command);
}
