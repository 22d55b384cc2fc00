#pragma once
// The star sprite texture and the 16 display lists that draw one sprite of each colour step.
// Both are made once on the thread that holds the GL context.
#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "deep_sky/star_brightness.h"
#include "deep_sky/star_colours.h"
#include "foundation/math_types.h"

// 16 consecutive lists; list i is a quad from (-1, -1) to (1, 1) textured with sprite i.
void build_star_sprite_lists();
// Renders the sprites (exponents 0.35 and 4) and uploads them as a repeating texture.
void create_star_texture();

GLuint star_texture();           // 0 before create_star_texture or after a failed upload
GLuint star_sprite_list_base();  // 0 before build_star_sprite_lists

struct view_state;

// The space view: the projection of every star (factor divides the brightness) and its layers,
// drawn in the layer's modelview (the camera's rotation and scale, without its translation).
// draw_stars with far_layer 1 draws the stars of point_state 2, with 0 those of state 1. The
// surface view's sky sphere has its own entry, draw_stars_on_sphere.
star_projection_params space_projection_params(const view_state& state, float factor);
void project_stars_in_space(const view_state& state, float factor);
void draw_stars(const view_state& state, int far_layer);

// The celestial-sphere pass, both in the pass's modelview (the camera's rotation, moved back by
// the eye offset and scaled by the sphere's radius): every star's direction on the unit sphere,
// then the sprites and marks of the stars it left visible.
void project_stars_on_sphere(const view_state& state);
void draw_stars_on_sphere(const view_state& state);

// eye = rotation * p + translation for the per-frame direction field of the stars.
struct star_eye_frame {
    mat3d rotation;
    vec3d translation;
};
// The space view's: directions are offsets from the camera.
star_eye_frame space_eye_frame(const view_state& state);
// A GL modelview (column-major, as glGetDoublev gives it).
star_eye_frame modelview_eye_frame(const double modelview[16]);
star_projection_params sphere_projection_params(const view_state& state,
                                                const star_eye_frame& frame);

// One corner of a sprite quad in eye space (GL_T2F_V3F layout).
struct star_sprite_vertex {
    float s, t;
    float x, y, z;
};
// Four corners per star of the wanted point_state whose sprite exceeds one unit; on the sphere
// also only stars of at least 8 per cent brightness.
std::vector<star_sprite_vertex> build_star_sprites(const star_eye_frame& frame, std::uint8_t wanted,
                                                   bool on_sphere);
// Appends the quad of one sprite of colour step `step` at direction (the frame's world units),
// half its side spread x sprite_size x the eye distance.
void append_star_sprite(std::vector<star_sprite_vertex>& out, const star_eye_frame& frame,
                        const vec3d& direction, float sprite_size, int step, double spread);
// The spread of the sprites (their half side per unit of size and eye distance).
double star_sprite_spread();
// Draws eye-space sprite quads as the stars are drawn (additively, the star texture).
void draw_star_sprites(const std::vector<star_sprite_vertex>& quads, float pixel_angle);
// The quads of one space layer.
std::vector<star_sprite_vertex> build_space_sprites(const view_state& state, int far_layer);

// star_mark_mode
enum : int { star_marks_none = 0, star_marks_multiple = 1, star_marks_planet_hosts = 2 };

// Squares around the stars of the wanted point_state that the mode marks (multiple stars, or
// hosts of known planets), as GL_LINES in eye space, four segments per star. In space only
// stars of sprite size 0.01 and more are marked; on the sphere every visible one.
std::vector<vec3f> build_star_marks(const star_eye_frame& frame, std::uint8_t wanted, int mode,
                                    bool on_sphere);
// Half the side of the mark square of a star of sprite size s at eye distance d.
double star_mark_half_side(double size, double distance);
