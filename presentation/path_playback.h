#pragma once
// Path playback and movie capture. Start-up calls these now; their bodies come with that work.
#include <atomic>

bool path_recording();
