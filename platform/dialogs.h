#pragma once
// Message boxes and the Save As dialog. The window layer installs a Qt backend at start-up;
// until then (and in tests) a message box goes to stderr and answers with its default button,
// and the Save As dialog reports a cancel.
#include <string>
#include <vector>

// Style flags, numbered as the classic message-box flags are.
enum message_box_style : unsigned {
    mb_ok = 0x0,
    mb_ok_cancel = 0x1,
    mb_yes_no = 0x4,
    mb_icon_error = 0x10,
    mb_icon_question = 0x20,
    mb_icon_warning = 0x30,
    mb_icon_information = 0x40,
    mb_def_button2 = 0x100,  // the second button (No, Cancel) is the default
};

enum message_box_result : int {
    mb_result_ok = 1,
    mb_result_cancel = 2,
    mb_result_yes = 6,
    mb_result_no = 7,
};

// One entry of a Save As filter list, e.g. {"JPEG file (*.jpg)", "*.jpg"}.
struct file_filter {
    std::string description;
    std::string pattern;
};

// owner: the window the box belongs to, or nullptr; the backend decides what it means.
using message_box_backend = int (*)(void* owner, const std::string& caption, const std::string& text,
                                    unsigned style);
// path holds the initial name and receives the chosen one; returns the 1-based filter index or -1.
using save_dialog_backend = int (*)(std::string& path, const std::vector<file_filter>& filters,
                                    const std::string& title);

void set_message_box_backend(message_box_backend backend);
void set_save_dialog_backend(save_dialog_backend backend);

int platform_message_box(void* owner, const std::string& caption, const std::string& text,
                         unsigned style);
int platform_save_dialog(std::string& path, const std::vector<file_filter>& filters,
                         const std::string& title);
