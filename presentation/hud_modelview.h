#pragma once
// The modelview of screen-fixed drawing (the in-scene menu, the framed images, the size
// charts): fixed to this machine's screen and the show's start orientation, turned with the
// menu ring. Needs a current GL context.

// Screen matrix x base orientation x a turn by (angle - ring angle) degrees about the vertical
// x a step of 1.2 ScreenZ into the screen.
void load_hud_modelview(float angle_degrees);
// load_hud_modelview, then the origin moved to the upper left of the screen area.
void load_menu_modelview(float angle_degrees);
