#pragma once
// The status line shown while the program loads. Loaders and drawers announce each step here;
// the line reaches the splash window while one is open. Callable from any thread.
#include <cstddef>
#include <string>

struct splash_backend;

// Shows the English text when the language is English, else the Japanese one; dropped when no
// splash window is open.
void set_splash_text(const std::string& english, const std::string& japanese);
// A reader that left records out, or a whole file, says so once: on stderr, and on the splash
// while it is open. file is the file's name, why a few words in English.
void report_refused_records(const std::string& file, std::size_t count, const std::string& why);
void report_refused_file(const std::string& file, const std::string& why);

// The open splash window that shows the lines from now on.
void attach_loading_status(const splash_backend* window);
// Closes the window; a line sent afterwards is dropped.
void close_splash();
bool splash_window_open();
