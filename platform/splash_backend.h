#pragma once
// The splash window seen from the program's core, which includes no window system. The window
// layer installs a backend at start-up; without one there is no splash window and every status
// line is dropped.
#include <string>

struct splash_backend {
    // Shows the window with the picture file and the caption; false when it cannot.
    bool (*open)(const std::string& picture_path, const std::string& caption);
    // The new status line; callable from any thread.
    void (*show_text)(const std::string& status);
    void (*close)();
};

// nullptr removes the backend. The backend must outlive its use.
void set_splash_backend(const splash_backend* backend);
const splash_backend* installed_splash_backend();
