#pragma once
// Star catalogue, names and labels. Start-up calls these now; their bodies come with that work.
#include <cstdio>

bool read_star_catalogue(std::FILE* file);
void read_star_names();
void read_exoplanets();

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_star_labels_in_space(const view_state& state);
