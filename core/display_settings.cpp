#include "core/display_settings.h"

#include <new>

display_settings settings;

void reset_display_settings() {
    // Every field back to its initial value; the storage (and every reference to a field) stays.
    settings.~display_settings();
    new (&settings) display_settings();
}
