#pragma once
// Camera paths: key frames, path file and interpolation. Start-up calls these now; their bodies
// come with that work.

void reset_path_intervals();

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_path(const view_state& state);
void draw_path_info();

// The path file "path.dat" and the key frames.
bool write_path_file();
bool read_path_file();
void clear_path();
