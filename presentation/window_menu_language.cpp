// The language handoff alone, so that the setters need none of the window code.
#include <atomic>

#include "presentation/window_menus.h"

namespace {

std::atomic<int> language_request{-1};

}  // namespace

void select_language_menu(int ui_language) {
    language_request.store(ui_language);
}

int take_requested_menu_language() {
    return language_request.exchange(-1);
}
