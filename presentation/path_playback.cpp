#include "presentation/path_playback.h"

// Not built yet: each call does nothing.
bool path_recording() {
    return false;
}
