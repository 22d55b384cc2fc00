/*
 * Sends loading messages to the splash window while one is attached, and problem reports to stderr
 * as well. One pointer, guarded by status_lock, says whether a window is open; attaching sets it
 * and closing clears it. The report functions take no lock themselves, because set_splash_text
 * locks the same non-recursive mutex.
 */
#include "core/loading_status.h"

#include <cstdio>
#include <mutex>

#include "core/configuration.h"
#include "platform/splash_backend.h"

namespace {

// Guards the window and every call into it, so that a status line sent from another thread
// never reaches a window that is being closed.
std::mutex status_lock;
// Null means no open window. The backend is borrowed: it is closed here but never deleted, so it
// must outlive its attachment.
const splash_backend* status_window = nullptr;

}  // namespace

void set_splash_text(const std::string& english, const std::string& japanese) {
    std::lock_guard<std::mutex> hold(status_lock);
    if (!status_window) return;
    status_window->show_text(config.ui_language == 2 ? english : japanese);
}

void report_refused_records(const std::string& file, std::size_t count, const std::string& why) {
    // A count of 0 prints nothing, so a reader can call this unconditionally at its end.
    if (count == 0) return;
    const std::string n = std::to_string(count);
    std::fprintf(stderr, "celvan: %s: %s record%s left out (%s)\n", file.c_str(), n.c_str(),
                 count == 1 ? "" : "s", why.c_str());
    set_splash_text(file + ": " + n + " records left out (" + why + ")",
                    file + ": " + n + " 件のレコードを除外 (" + why + ")");
}

void report_refused_file(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "celvan: %s not used (%s)\n", file.c_str(), why.c_str());
    set_splash_text(file + " not used (" + why + ")", file + " を使用しません (" + why + ")");
}

void attach_loading_status(const splash_backend* window) {
    std::lock_guard<std::mutex> hold(status_lock);
    status_window = window;
}

// Closing and clearing happen under one lock. A second call finds null and returns, so the backend
// is not closed twice.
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
