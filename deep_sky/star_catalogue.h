#pragma once
// Star catalogue, names and labels. Start-up calls these now; their bodies come with that work.
#include <cstdio>

bool read_star_catalogue(std::FILE* file);
void read_star_names();
void read_exoplanets();
