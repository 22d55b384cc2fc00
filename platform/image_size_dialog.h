#pragma once
// The modal dialog that asks for the width and height of an image to save. The window layer
// installs the Qt one; without it (tests, no display) the dialog ends at once as cancelled.
#include <functional>
#include <string>

struct image_size_dialog_texts {
    std::string title;
    std::string width_label, height_label;
    std::string max_width_label, max_height_label;  // "MAX: 4096"
    std::string save, cancel;
};

// width and height hold the numbers to show and receive what was typed last (0 for what is no
// number). on_save is asked when Save is pressed; true ends the dialog.
using image_size_dialog_backend = void (*)(const image_size_dialog_texts& texts, int& width,
                                           int& height,
                                           const std::function<bool(int, int)>& on_save);

void set_image_size_dialog_backend(image_size_dialog_backend backend);
void run_image_size_dialog(const image_size_dialog_texts& texts, int& width, int& height,
                           const std::function<bool(int, int)>& on_save);
