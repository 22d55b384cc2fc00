#pragma once
// Constellations. Start-up calls these now; their bodies come with that work.

void read_constellations();
void read_constellation_figures();
