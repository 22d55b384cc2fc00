#pragma once
// Shadows of one body on another in sunlight. Empty until that work comes.

struct view_state;
// Satellite s's shadow on planet i, in the planet's unit-sphere model-view.
void draw_satellite_shadows(int satellite, const view_state& state, int planet);
// The Earth's shadow on the Moon, in the Moon's model-view.
void draw_earth_shadow_on_moon(const view_state& state);
