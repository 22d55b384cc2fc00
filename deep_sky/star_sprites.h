#pragma once
// The star sprite texture and the 16 display lists that draw one sprite of each colour step.
// Both are made once on the thread that holds the GL context.
#include <GL/gl.h>

// 16 consecutive lists; list i is a quad from (-1, -1) to (1, 1) textured with sprite i.
void build_star_sprite_lists();
// Renders the sprites (exponents 0.35 and 4) and uploads them as a repeating texture.
void create_star_texture();

GLuint star_texture();           // 0 before create_star_texture or after a failed upload
GLuint star_sprite_list_base();  // 0 before build_star_sprite_lists

struct view_state;
// The frame's projection and the star layers; empty until the drawers come.
void project_stars_in_space(const view_state& state, float factor);
void draw_stars(const view_state& state, int far_layer);
