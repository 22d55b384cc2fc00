#pragma once
// Numbered minor planets and trans-Neptunian objects.

// Moves every minor body to its position at jd; called by the time hub.
void update_minor_planet_positions(double jd);

// Start-up's loading steps; their bodies come with the minor bodies.
#include <cstdio>

bool read_minor_planets(std::FILE* file);
bool read_trans_neptunian_objects(std::FILE* file);
bool read_small_object_names(std::FILE* file);
void create_minor_planet_orbits();
void register_large_bodies();

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_minor_planet_points(const view_state& state);
