#pragma once
// Keys that act once when pressed, and the label toggle of the A key and the SQR button.
#include <functional>
#include <string>

// The main window's key-down handler: false when the key was used, true when not (the window
// procedure then passes the message on).
bool keyboard_command(int key);
void toggle_labels();
// Starts camera-path playback; whether it started.
bool play_path_command(int argument);

// The quit question in the interface language: caption and text.
void quit_question(int ui_language, std::string& caption, std::string& text);

// The label switches toggle_labels reads and sets; tests replace them.
struct label_switches {
    std::function<int()> view_mode;
    std::function<bool()> date_shown;
    std::function<void(bool)> set_date_display;
    std::function<void(bool)> set_ecliptic_display;
    std::function<int()> star_bits;
    std::function<void(int)> set_star_flags;
    std::function<int(int group)> body_flags;
    std::function<void(int group, int value)> set_body_flags;
    std::function<int()> constellation_bits;
    std::function<void(int)> set_constellation_flags;
    std::function<int()> scale_line_bits;
    std::function<void(int)> set_scale_line_bits;
    std::function<void()> request_redraw;
};
label_switches default_label_switches();
void toggle_labels(const label_switches& s);
