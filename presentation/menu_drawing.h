#pragma once
// Drawing the in-scene menu stack.
// Drawn in the frame; empty until that work comes.
void draw_menu_stack(float x, float y, float z);
