#pragma once
// Title pages, credit roll, notices and captions. Start-up calls these now; their bodies come with
// that work.
#include <string>

bool load_credit_script(int language, const std::string& file_name);
// Whether the title pages can be shown; until they can, their interaction mode is not entered.
bool title_pages_available();
// Drawn in the frame; empty until that work comes.
void draw_title_pages();
void draw_subtitle();
