#pragma once
// NGC catalogue and labels. Start-up calls these now; their bodies come with that work.
#include <cstdio>

bool read_ngc_catalogue(std::FILE* file);
bool read_ngc_names(std::FILE* file);

struct view_state;
// The named objects as points and labels on the sky sphere.
void draw_ngc_labels(const view_state& state);
