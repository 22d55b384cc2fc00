/*
 * Acts on single key presses: camera-path editing, leaving full screen or quitting, saving a
 * picture and a few display switches. With config.movie_enable set, keyboard_command offers each
 * key to camera_path_key first, and only a key refused there reaches the ordinary switch. The two
 * results are opposite in sense: camera_path_key gives true for a used key, keyboard_command
 * false.
 */
#include "app/key_commands.h"

#include "core/configuration.h"
#include "app/control_commands.h"
#include "app/frame_composition.h"
#include "app/main_window.h"
#include "app/replicated_settings.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "platform/dialogs.h"
#include "platform/key_state.h"
#include "platform/window_system.h"
#include "core/scene_lock.h"
#include "presentation/camera_path.h"
#include "presentation/image_saving.h"
#include "presentation/path_playback.h"

namespace {

// Every display machine saves its own picture too.
void capture_picture() {
    if (is_controller()) outgoing.command(16);
    save_capture_png();
}

// The camera-path keys of movie making; false for any other key.
bool camera_path_key(int key) {
    // Held for the whole key action, because the control tick runs under the same lock. It is a
    // plain std::mutex, so nothing called below may lock it again; it is free once more when
    // keyboard_command goes on to its own switch.
    std::lock_guard<std::mutex> hold(scene_lock);
    switch (key) {
        case 'M':
            start_recording();
            return true;
        case vk_numpad0 + 0:
            store_key_frame();
            return true;
        case vk_numpad0 + 1:
            change_interval(-1);
            return true;
        case vk_numpad0 + 2:
            cycle_interpolation_type();
            return true;
        case vk_numpad0 + 3:
            change_interval(+1);
            return true;
        case vk_numpad0 + 4:
            select_key_frame(path_pool.current - 1);
            return true;
        case vk_numpad0 + 5:
            go_to_key_frame();
            return true;
        case vk_numpad0 + 6:
            select_key_frame(path_pool.current + 1);
            return true;
        case vk_numpad0 + 7:
            insert_key_frame();
            return true;
        case vk_numpad0 + 9:
            delete_key_frame();
            return true;
        // Numpad 8 has no case and ends here too.
        default:
            return false;
    }
}

}  // namespace

void quit_question(int ui_language, std::string& caption, std::string& text) {
    // Language 2 gives English, every other value Japanese. Both formats must contain %s: without
    // it find gives npos and replace throws std::out_of_range.
    const char* format =
        ui_language == 2 ? "Are you sure you want to quit %s?" : "%s を終了してよろしいですか？";
    caption = ui_language == 2 ? "Exit" : "終了の確認";
    text = format;
    text.replace(text.find("%s"), 2, "Celvan");
}

bool keyboard_command(int key) {
    if (config.movie_enable && camera_path_key(key)) return false;
    switch (key) {
        case vk_escape: {
            // In full screen this key only leaves full screen; it takes another press, in the
            // window, to bring up the quit question.
            if (window_flags.full_screen) {
                toggle_full_screen(false);
                return false;
            }
            std::string caption, text;
            quit_question(config.ui_language, caption, text);
            // The second button, No, is the default, so a stray Enter does not quit. Yes sends a
            // close message through the window's own dispatch instead of ending the program here.
            if (platform_message_box(nullptr, caption, text,
                                     mb_yes_no | mb_icon_question | mb_def_button2) ==
                mb_result_yes) {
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
            toggle_body_display_flag(0, body_flag_city_lights);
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
