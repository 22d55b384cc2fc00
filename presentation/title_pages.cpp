#include "presentation/title_pages.h"

// Not built yet: each call does nothing.
bool load_credit_script(int language, const std::string& file_name) {
    (void)language;
    (void)file_name;
    return false;
}
bool title_pages_available() {
    return false;
}
void draw_title_pages() {}
void draw_subtitle() {}
