/*
 * Sends message boxes and Save As requests through one replaceable function pointer each, with
 * built-in answers for when no window layer is installed. The platform calls load the current
 * pointer and pass their arguments straight on. Setting a null backend restores the built-in one,
 * so the stored pointer is never null and needs no check before the call.
 */
#include "platform/dialogs.h"

#include <atomic>
#include <cstdio>

namespace {

int stderr_message_box(void*, const std::string& caption, const std::string& text, unsigned style) {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    // No one can answer: take the default button, the first unless the style names the second.
    const bool second = (style & mb_def_button2) != 0;
    // The low four bits hold the button set, with the icon and default-button flags above them:
    // 0x124 (yes/no, question, second button) gives 4 and answers mb_result_no.
    switch (style & 0xF) {
        case mb_yes_no:
            return second ? mb_result_no : mb_result_yes;
        case mb_ok_cancel:
            return second ? mb_result_cancel : mb_result_ok;
        default:
            return mb_result_ok;
    }
}

int cancelled_save_dialog(std::string&, const std::vector<file_filter>&, const std::string&) {
    return -1;
}

std::atomic<message_box_backend> message_backend{stderr_message_box};
std::atomic<save_dialog_backend> save_backend{cancelled_save_dialog};

}  // namespace

void set_message_box_backend(message_box_backend backend) {
    message_backend.store(backend ? backend : stderr_message_box);
}

void set_save_dialog_backend(save_dialog_backend backend) {
    save_backend.store(backend ? backend : cancelled_save_dialog);
}

int platform_message_box(void* owner, const std::string& caption, const std::string& text,
                         unsigned style) {
    return message_backend.load()(owner, caption, text, style);
}

int platform_save_dialog(std::string& path, const std::vector<file_filter>& filters,
                         const std::string& title) {
    return save_backend.load()(path, filters, title);
}
