#include "core/loading_status.h"

#include <mutex>

#include "core/configuration.h"
#include "platform/splash_backend.h"

namespace {

// Guards the window and every call into it, so that a status line sent from another thread
// never reaches a window that is being closed.
std::mutex status_lock;
const splash_backend* status_window = nullptr;

}  // namespace

void set_splash_text(const std::string& english, const std::string& japanese) {
    std::lock_guard<std::mutex> hold(status_lock);
    if (!status_window) return;
    status_window->show_text(config.ui_language == 2 ? english : japanese);
}

void attach_loading_status(const splash_backend* window) {
    std::lock_guard<std::mutex> hold(status_lock);
    status_window = window;
}

void close_splash() {
    std::lock_guard<std::mutex> hold(status_lock);
    if (!status_window) return;
    status_window->close();
    status_window = nullptr;
}

bool splash_window_open() {
    std::lock_guard<std::mutex> hold(status_lock);
    return status_window != nullptr;
}
