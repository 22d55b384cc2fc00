#pragma once
// Constellations. Start-up calls these now; their bodies come with that work.

void read_constellations();
void read_constellation_figures();

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_constellation_lines(const view_state& state);
void draw_constellation_boundaries(const view_state& state);
void draw_constellation_figures(const view_state& state);
void draw_constellation_names(const view_state& state);
