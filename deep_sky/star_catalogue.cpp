#include "deep_sky/star_catalogue.h"

// Not built yet: each call does nothing.
bool read_star_catalogue(std::FILE* file) {
    (void)file;
    return false;
}
void read_star_names() {}
void read_exoplanets() {}
void draw_star_labels_in_space(const view_state&) {}
