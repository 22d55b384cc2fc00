#include "deep_sky/ngc_catalogue.h"

// Not built yet: each call does nothing.
bool read_ngc_catalogue(std::FILE* file) {
    (void)file;
    return false;
}
bool read_ngc_names(std::FILE* file) {
    (void)file;
    return false;
}
void draw_ngc_labels(const view_state&) {}
