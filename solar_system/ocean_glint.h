#pragma once
// The Sun's reflection on the Earth's oceans seen from space: a soft specular highlight sampled
// in screen space, coloured by the sunlight reddened through the air and by the Fresnel
// reflectance of water, masked to the oceans by a texture. The sampling is plain arithmetic;
// draw_sun_glint meshes the samples and draws them.
#include <vector>

#include "foundation/math_types.h"

struct view_state;

// The point of the sphere (centre, radius) at which light from sun is reflected toward eye.
vec3d glint_point(const vec3d& sun, const vec3d& centre, const vec3d& eye, double radius);
// Transmission of sunlight from point (metres from the planet's centre) to the top of the air
// towards sun_vector (the Sun's position from the centre), per channel.
vec3d sunlight_transmission(const vec3d& point, const vec3d& sun_vector, double ground_radius,
                            double top_radius, double scale_height, double beta_r, double beta_g,
                            double beta_b);
// Linear RGB of the glint seen from eye, the Sun at sun, the Earth at earth (scene units).
vec3f fresnel_glint(const vec3d& earth, const vec3d& eye, const vec3d& sun, double ground_radius_m,
                    int heights, double scale_height_m, double density, double intensity);
// u = (atan2(y, x) + offset) / 360 degrees in [0, 1), v = 1 - polar angle / pi.
void body_texture_coordinates(const vec3d& unit, double offset_degrees, float& u, float& v);

// The highlight's brightness at a surface point of unit normal n seen along the unit vector
// to_eye, lit from the unit vector sun; shininess n_exp, fading within k of the terminator.
double glint_intensity(const vec3d& normal, const vec3d& to_eye, const vec3d& sun, double n_exp,
                       double k);
// sin(acos(0.5^(1/n)) / 2), the highlight's half-width; a shininess of 0 or less is taken as a
// very small positive one.
double glint_half_width(double shininess);

// What the sampler needs of the frame: the eye and its axes in scene units, the screen
// rectangle, the Earth and its body frame (rows: body axes in scene coordinates).
struct glint_view {
    vec3d eye;
    vec3d right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, -1};
    view_frustum frustum;
    double screen_z = 217.3;
    vec3d centre;
    double radius = 0;
    mat3d body;
    vec3d sun;  // the Sun's position
    double shininess = 60;
};
struct glint_sample {
    float x = 0, y = 0;  // on the screen plane at screen_z
    float intensity = 0;
    float u = 0, v = 0;
};
// The 60 x 60 screen grid and the rings round the specular point; nothing when the eye is
// inside the sphere or the sphere is smaller than 0.005 rad.
std::vector<glint_sample> glint_samples(const glint_view& view);

// Draws the glint with that colour (the ocean mask bound, additive blending set).
void draw_sun_glint(const view_state& state, float r, float g, float b);
