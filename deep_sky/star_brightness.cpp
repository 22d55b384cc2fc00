#include "deep_sky/star_brightness.h"

#include <algorithm>
#include <cmath>

#include "core/display_settings.h"
#include "foundation/math3d.h"

// The reference is the replicated setting: the brightness commands, camera paths and the
// stars all see one value.
void set_l_ref(float value) {
    settings.l_ref.store(value);
}

float get_l_ref() {
    return settings.l_ref.load();
}

double space_brightness_factor(double l_ref, double divisor, double view_distance) {
    double c = 1;
    if (view_distance > 500) {
        const double a = 4 * std::log10(view_distance / 500);
        c = a * a + 1;
    }
    return c * 1e5 / l_ref / divisor;
}

double sphere_brightness_factor(double l_ref) {
    return 1e5 / l_ref;
}

double star_brightness(double luminosity, double k, double distance_squared) {
    return luminosity * k / distance_squared;
}

float space_sprite_size(double brightness, double pow_index) {
    return static_cast<float>(brightness > 1 ? std::pow(brightness, pow_index)
                                             : std::sqrt(std::max(brightness, 0.0)));
}

float sphere_sprite_size(double brightness, double pow_index) {
    return static_cast<float>(brightness > 1 ? std::pow(brightness, pow_index) : 1.0);
}

double star_mark_alpha(double view_distance) {
    return view_distance <= 2000 ? 1.0 : 1.0 - (view_distance - 2000) / 2000;
}

std::uint8_t star_point_state(const view_frustum& frustum, double depth, double x, double y,
                              double near_z, double mid_z) {
    if (!(depth >= near_z)) return point_hidden;
    constexpr int sides = outcode_left | outcode_right | outcode_bottom | outcode_top;
    if (frustum_outcode(frustum, depth, x, y) & sides) return point_hidden;
    return depth < mid_z ? point_near : point_far;
}

namespace {

vec3d to_eye(const star_projection_params& p, const vec3d& v) {
    return add_vec3d(mat3d_mul_vec3d(p.world_to_eye, v), p.eye_translation);
}

}  // namespace

star_projection project_star_in_space(const star_projection_params& p, const vec3d& position,
                                      double luminosity) {
    star_projection out;
    out.direction = subtract_vec3d(position, p.camera);
    const vec3d eye = to_eye(p, out.direction);
    const double d2 = dot_vec3d(out.direction, out.direction);
    out.distance_squared = static_cast<float>(d2);
    out.state = star_point_state(p.frustum, -eye.z, eye.x, eye.y, p.near_z, p.mid_z);
    if (out.state == point_hidden) return out;
    const double r2 = p.pull_in_radius * p.pull_in_radius;
    if (out.state == point_far && d2 > r2)
        out.direction = scale_vec3d(out.direction, std::sqrt(r2 / d2));
    // Brightness from the true distance, also for a star pulled in to the far sphere.
    const double b = star_brightness(luminosity, p.k, d2);
    out.brightness = static_cast<float>(b);
    out.sprite_size = space_sprite_size(b, p.pow_index);
    return out;
}

star_projection project_star_on_sphere(const star_projection_params& p, const vec3d& position,
                                       double luminosity) {
    star_projection out;
    const vec3d offset = subtract_vec3d(position, p.camera);
    const double d2 = dot_vec3d(offset, offset);
    out.distance_squared = static_cast<float>(d2);
    if (!(d2 > 0)) return out;  // a star at the camera has no direction
    out.direction = normalize_vec3d(offset);
    const vec3d eye = to_eye(p, out.direction);
    out.state = star_point_state(p.frustum, -eye.z, eye.x, eye.y, p.near_z, p.mid_z);
    if (out.state == point_hidden) return out;
    // A wide field puts the eye behind the sphere's centre, outside the sphere: the sight line
    // then crosses the sphere twice, and the first crossing is a direction behind the observer.
    // Only the point where the line leaves the sphere is the sky in that direction.
    if (!(dot_vec3d(mat3d_mul_vec3d(p.world_to_eye, out.direction), eye) > 0)) {
        out.state = point_hidden;
        return out;
    }
    const double b = star_brightness(luminosity, p.k, d2);
    out.brightness = static_cast<float>(b);
    out.sprite_size = sphere_sprite_size(b, p.pow_index);
    return out;
}
