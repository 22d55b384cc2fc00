#pragma once
// Earth atmosphere. Start-up calls these now; their bodies come with that work.

bool read_atmosphere_table();
void free_atmosphere_table();

// The shell around the planet whose unit sphere the model-view maps, lit by light 0. Empty
// until the atmosphere comes.
void draw_atmosphere(bool multiple, double ground_radius_m, double scale_height_m, int heights,
                     float density, float intensity);
