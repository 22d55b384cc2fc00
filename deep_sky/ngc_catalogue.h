#pragma once
// NGC catalogue and labels. Start-up calls these now; their bodies come with that work.
#include <cstdio>

bool read_ngc_catalogue(std::FILE* file);
bool read_ngc_names(std::FILE* file);
