#pragma once
// The splash window: picture, program caption and one status line while the program loads.
// On Linux the window lives on the main thread and is repainted as each status line arrives.
#include <string>

// Opens the splash window with "celvan_splash.png" from the Data directory; without a window
// backend there is no splash window.
void start_splash_thread();
// Shows the English text when the language is English, else the Japanese one; dropped when
// there is no splash window. Callable from any thread.
void set_splash_text(const std::string& english, const std::string& japanese);
void close_splash();
bool splash_window_open();

// "Celvan  Ver.1.1.0".
std::string splash_caption();

struct splash_origin {
    int x = 0, y = 0;
};
// Top-left corner of the 512 x 384 window centred on a screen of the given size.
splash_origin splash_window_origin(int screen_width, int screen_height);
