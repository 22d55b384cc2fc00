#include "presentation/camera_path.h"

// Not built yet: each call does nothing.
void reset_path_intervals() {}
void draw_path(const view_state&) {}
void draw_path_info() {}
bool write_path_file() {
    return false;
}
bool read_path_file() {
    return false;
}
void clear_path() {}
