/*
 * Sends each dialog request through one atomic function pointer that starts at, and on null
 * returns to, a do-nothing function leaving width and height as they were.
 */
#include "platform/image_size_dialog.h"

#include <atomic>

namespace {

void cancelled_dialog(const image_size_dialog_texts&, int&, int&,
                      const std::function<bool(int, int)>&) {}

std::atomic<image_size_dialog_backend> backend{cancelled_dialog};

}  // namespace

void set_image_size_dialog_backend(image_size_dialog_backend b) {
    backend.store(b ? b : cancelled_dialog);
}

void run_image_size_dialog(const image_size_dialog_texts& texts, int& width, int& height,
                           const std::function<bool(int, int)>& on_save) {
    backend.load()(texts, width, height, on_save);
}
