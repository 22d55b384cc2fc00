#pragma once
// Minor planets and trans-Neptunian objects. Start-up calls these now; their bodies come with that
// work.
#include <cstdio>

bool read_minor_planets(std::FILE* file);
bool read_trans_neptunian_objects(std::FILE* file);
bool read_small_object_names(std::FILE* file);
void create_minor_planet_orbits();
void register_large_bodies();
