#pragma once
// Planetary series file and evaluation. Start-up calls these now; their bodies come with that work.
#include <cstdio>

bool read_cf96(std::FILE* file);
