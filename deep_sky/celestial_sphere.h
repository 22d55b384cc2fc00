#pragma once
// The celestial-sphere pass: the whole sky seen from the surface, drawn on one sphere around the
// observer whose radius and eye offset (core/view_camera.h) fit the field of view into the
// fixed 45-degree frustum.
struct view_state;
// One eye pass of the surface view; works on its own copy of the state.
void draw_celestial_sphere(view_state state);
