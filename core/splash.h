#pragma once
// The splash window: picture, program caption and one status line while the program loads.
#include <string>

void start_splash_thread();
// Shows the English text when the language is English, else the Japanese one; dropped when
// there is no splash window.
void set_splash_text(const std::string& english, const std::string& japanese);
void close_splash();
