#pragma once
// The arithmetic of the per-frame star projection on plain numbers: the brightness reference and
// factors, sprite sizes, the marks' fade, and where a star lands (visibility, brightness, size).
#include <cstdint>

#include "foundation/math_types.h"

// The brightness reference: a smaller value makes every star brighter.
void set_l_ref(float value);
float get_l_ref();

// Brightness factor k of the space view: brighter as the view distance D zooms out past 500.
double space_brightness_factor(double l_ref, double divisor, double view_distance);
double sphere_brightness_factor(double l_ref);
double star_brightness(double luminosity, double k, double distance_squared);
float space_sprite_size(double brightness, double pow_index);   // b^p above 1, else sqrt b
float sphere_sprite_size(double brightness, double pow_index);  // b^p above 1, else 1
// Alpha of the star marks in space: 1 up to D = 2000, fading out by 4000; negative = none.
double star_mark_alpha(double view_distance);

enum : std::uint8_t { point_hidden = 0, point_near = 1, point_far = 2 };

// point_state of an eye-space point (depth = -z). Only the side planes of the frustum are tested:
// the frame projects while the near-layer frustum is set, whose far plane is MidZ.
std::uint8_t star_point_state(const view_frustum& frustum, double depth, double x, double y,
                              double near_z, double mid_z);

// The plain numbers of one frame's projection.
struct star_projection_params {
    vec3d camera;        // effective camera position, parsecs
    mat3d world_to_eye;  // rotation; eye = world_to_eye * p + eye_translation
    vec3d eye_translation;
    view_frustum frustum;
    double near_z = 30, mid_z = 25000;
    double pull_in_radius = 0;  // far-sphere radius in parsecs (space view)
    double k = 1e5;             // brightness factor
    double pow_index = 0.38;
};

struct star_projection {
    std::uint8_t state = point_hidden;
    vec3d direction;
    float distance_squared = 0;
    float brightness = 0;   // 0 when hidden
    float sprite_size = 0;  // 0 when hidden
};

star_projection project_star_in_space(const star_projection_params& p, const vec3d& position,
                                      double luminosity);
// eye = world_to_eye * direction + eye_translation, the sky pass's modelview. Besides the
// frustum, a direction is hidden where its sight line enters the sphere rather than leaves it
// (the eye is outside the sphere in fields wider than 90 degrees).
star_projection project_star_on_sphere(const star_projection_params& p, const vec3d& position,
                                       double luminosity);
