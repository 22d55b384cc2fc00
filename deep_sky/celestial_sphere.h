#pragma once
// The celestial-sphere pass: the whole sky seen from the surface.

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_celestial_sphere(const view_state& state);
