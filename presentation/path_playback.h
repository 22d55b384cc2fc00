#pragma once
// Path playback and movie capture. Start-up calls these now; their bodies come with that work.
#include <atomic>

bool path_recording();
// Drawn in the frame; empty until that work comes.
void capture_path_frame();
void render_path_preview();
bool path_preview_running();

// Starts playing the camera path; whether it started.
bool start_path_playback();
