#pragma once
// Title pages, credit roll, notices and captions. Start-up calls these now; their bodies come with
// that work.
#include <string>

bool load_credit_script(int language, const std::string& file_name);
// Drawn in the frame; empty until that work comes.
void draw_title_pages();
void draw_subtitle();
