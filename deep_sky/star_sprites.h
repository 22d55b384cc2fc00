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

#include <vector>

#include "deep_sky/star_colours.h"

struct view_state;
// The space view's projection of every star (factor divides the brightness) and its layers:
// far_layer 1 draws the stars of point_state 2, 0 those of state 1 (the space loop; the
// celestial-sphere loop comes with that pass).
star_projection_params space_projection_params(const view_state& state, float factor);
void project_stars_in_space(const view_state& state, float factor);
void draw_stars(const view_state& state, int far_layer);
// The celestial-sphere pass: every star's direction on the unit sky sphere.
void project_stars_on_sphere(const view_state& state);

// One corner of a sprite quad in eye space (GL_T2F_V3F layout).
struct star_sprite_vertex {
    float s, t;
    float x, y, z;
};
// The quads of one space layer, four corners per star whose sprite exceeds one unit.
std::vector<star_sprite_vertex> build_space_sprites(const view_state& state, int far_layer);
