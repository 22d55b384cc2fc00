#include "presentation/path_playback.h"

// Not built yet: each call does nothing.
bool path_recording() {
    return false;
}
void capture_path_frame() {}
void render_path_preview() {}
bool path_preview_running() {
    return false;
}
bool start_path_playback() {
    return false;
}
