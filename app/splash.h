#pragma once
// The splash window: picture, program caption and one status line while the program loads.
// On Linux the window lives on the main thread and is repainted as each status line arrives.
#include <string>

#include "core/loading_status.h"

// Opens the splash window with "celvan_splash.png" from the Data directory; without a window
// backend there is no splash window.
void start_splash_thread();

// "Celvan  Ver.1.1.0".
std::string splash_caption();

struct splash_origin {
    int x = 0, y = 0;
};
// Top-left corner of the 512 x 384 window centred on a screen of the given size.
splash_origin splash_window_origin(int screen_width, int screen_height);
