#pragma once
// Camera paths: key frames, path file and interpolation. Start-up calls these now; their bodies
// come with that work.

void reset_path_intervals();
