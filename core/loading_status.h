#pragma once
// The status line shown while the program loads. Loaders and drawers announce each step here;
// the line reaches the splash window while one is open. Callable from any thread.
#include <string>

struct splash_backend;

// Shows the English text when the language is English, else the Japanese one; dropped when no
// splash window is open.
void set_splash_text(const std::string& english, const std::string& japanese);
// The open splash window that shows the lines from now on.
void attach_loading_status(const splash_backend* window);
// Closes the window; a line sent afterwards is dropped.
void close_splash();
bool splash_window_open();
