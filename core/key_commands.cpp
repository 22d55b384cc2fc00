/*
 * Turns key codes into actions on the settings, the window and the body flags, and builds the
 * switches through which labels are toggled. keyboard_command returns false for a key it has dealt
 * with and true for one it leaves to the caller. When movies are enabled, a first switch takes the
 * camera-path keys before the ordinary commands are looked at. The commands that change what is
 * shown store the new value first and ask for a redraw afterwards.
 */
#include "core/key_commands.h"

#include "core/configuration.h"
#include "core/control_commands.h"
#include "core/frame_composition.h"
#include "core/main_window.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "platform/dialogs.h"
#include "platform/key_state.h"
#include "platform/window_system.h"

namespace {

// Commands whose owners come later.
void capture_picture() {}
void set_key_help_display(bool shown) {
    settings.key_help_shown.store(shown);
}
bool start_path_playback() {
    return false;
}

}  // namespace

// Gives the label logic its access to the program through callables, which read the live settings
// at each call and hold no copies. Whoever adds a switch must set both its reader and its setter
// here.
label_switches default_label_switches() {
    label_switches s;
    s.view_mode = [] { return view_mode; };
    s.date_shown = [] { return settings.date_shown.load(); };
    s.set_date_display = [](bool on) { settings.date_shown.store(on); };
    s.set_ecliptic_display = [](bool on) { settings.ecliptic_shown.store(on); };
    s.star_bits = [] { return settings.star_display_bits.load(); };
    s.set_star_flags = [](int v) { settings.star_display_bits.store(v); };
    s.body_flags = body_display_flags_value;
    s.set_body_flags = set_body_display_flags_value;
    s.constellation_bits = [] { return settings.constellation_display_bits.load(); };
    s.set_constellation_flags = [](int v) { settings.constellation_display_bits.store(v); };
    s.scale_line_bits = [] { return settings.scale_line_bits.load(); };
    s.set_scale_line_bits = [](int v) { settings.scale_line_bits.store(v); };
    s.request_redraw = request_redraw;
    return s;
}

// The argument selects the overload that does the work. The switches are built anew for each call,
// which costs no state because they only refer to globals.
void toggle_labels() {
    toggle_labels(default_label_switches());
}

bool play_path_command(int argument) {
    (void)argument;
    return start_path_playback();
}

bool keyboard_command(int key) {
    // With movies enabled, M and the numeric keys 0 to 7 and 9 end here. Numeric 8 is not in the
    // list, so it goes on to the second switch and returns true from its default.
    if (config.movie_enable) {
        // The camera-path keys belong to the path recorder, which comes later.
        switch (key) {
            case 'M':
            case vk_numpad0 + 0:
            case vk_numpad0 + 1:
            case vk_numpad0 + 2:
            case vk_numpad0 + 3:
            case vk_numpad0 + 4:
            case vk_numpad0 + 5:
            case vk_numpad0 + 6:
            case vk_numpad0 + 7:
            case vk_numpad0 + 9:
                return false;
            default:
                break;
        }
    }
    switch (key) {
        // Escape works in two stages: in full screen it only returns to the window, and a further
        // press in the window asks whether to quit.
        case vk_escape: {
            if (window_flags.full_screen) {
                toggle_full_screen(false);
                return false;
            }
            std::string caption, text;
            quit_question(config.ui_language, caption, text);
            // The second button is the default, so pressing Enter at once answers No and the
            // program keeps running.
            if (platform_message_box(nullptr, caption, text,
                                     mb_yes_no | mb_icon_question | mb_def_button2) ==
                mb_result_yes) {
                // Quitting is sent as a close message through the window's own dispatch, so it
                // takes the path of any other close message and nothing is torn down here.
                window_message close;
                close.kind = window_message_kind::close;
                dispatch_window_message(close);
            }
            return false;
        }
        case 'C':
            capture_picture();
            return false;
        case 'F':
            settings.fps_shown.store(!settings.fps_shown.load());
            request_redraw();
            return false;
        case 'L':
            // Flips one bit: flags with city lights off gain it, flags with it on lose it, and the
            // other bits stay.
            set_body_display_flags_value(0, body_display_flags_value(0) ^ body_flag_city_lights);
            request_redraw();
            return false;
        case vk_f1:
            set_key_help_display(!settings.key_help_shown.load());
            request_redraw();
            return false;
        default:
            return true;
    }
}
