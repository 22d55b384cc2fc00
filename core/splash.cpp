/*
 * Keeps at most one splash window open through whichever backend is installed. A successful open
 * stores the backend pointer; status texts, closing and the open query all go by that pointer
 * under one lock, so a text or a close without an open window does nothing.
 */
#include "core/splash.h"

#include <cstdio>
#include <mutex>

#include "core/configuration.h"
#include "platform/splash_backend.h"

namespace {

// Guards the open flag and every call into the backend, so that a status line sent from
// another thread never reaches a window that is being closed.
std::mutex splash_lock;
const splash_backend* open_backend = nullptr;

}  // namespace

std::string splash_caption() {
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s  Ver.%s", "Celvan", "1.1.0");
    return caption;
}

splash_origin splash_window_origin(int screen_width, int screen_height) {
    // Half of the 512 x 384 window is taken off the screen's centre: 1920 x 1080 gives (704, 348).
    // A screen smaller than the window gives negative coordinates.
    return {screen_width / 2 - 256, screen_height / 2 - 192};
}

void start_splash_thread() {
    std::lock_guard<std::mutex> hold(splash_lock);
    if (open_backend) return;
    const splash_backend* backend = installed_splash_backend();
    if (!backend) return;
    const std::string picture = data_file_path(data_directory(data_dir_data), "celvan_splash.png");
    if (backend->open(picture, splash_caption())) {
        // Stored only after a successful open, so a later call can try again after a failure.
        open_backend = backend;
    } else {
        std::fprintf(stderr, "Celvan: no splash window\n");
    }
}

void set_splash_text(const std::string& english, const std::string& japanese) {
    std::lock_guard<std::mutex> hold(splash_lock);
    if (!open_backend) return;
    open_backend->show_text(config.ui_language == 2 ? english : japanese);
}

void close_splash() {
    std::lock_guard<std::mutex> hold(splash_lock);
    if (!open_backend) return;
    open_backend->close();
    open_backend = nullptr;
}

bool splash_window_open() {
    std::lock_guard<std::mutex> hold(splash_lock);
    return open_backend != nullptr;
}
