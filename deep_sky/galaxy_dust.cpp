/*
 * Sums an exponential dust layer along a straight segment by stepping through it.
 * dust_optical_depth turns two scene points into the model frame and passes them, with the
 * configured step, to march_dust_column. That first cuts the segment to the flattened ellipsoid
 * around the model, then marches through what is left in parsecs.
 */
#include "deep_sky/galaxy_dust.h"

#include <algorithm>
#include <cmath>

#include "core/configuration.h"
#include "deep_sky/galaxy_structure.h"
#include "foundation/approx_exp.h"

float march_dust_column(const vec3f& point, const vec3f& from, float limit, float step_length) {
    constexpr float f = galaxy_bound_flattening;
    const vec3f d{point.x - from.x, point.y - from.y, point.z - from.z};
    // Dividing z by the flattening turns the bounding ellipsoid into a sphere, so a plain
    // quadratic finds the crossings. t0 and t1 are lengths in this scaled space, where `from` lies
    // at 0 and `point` at lambda.
    const vec3f df{d.x, d.y, d.z / f};
    const float lambda = std::sqrt(df.x * df.x + df.y * df.y + df.z * df.z);
    if (!(lambda > 0)) return 0;
    const vec3f u{df.x / lambda, df.y / lambda, df.z / lambda};
    const vec3f e{from.x, from.y, from.z / f};
    const float b = u.x * e.x + u.y * e.y + u.z * e.z;
    const float c = e.x * e.x + e.y * e.y + e.z * e.z - galaxy_bound_radius_squared;
    const float disc = b * b - c;
    if (!(disc > 0)) return 0;
    const float root = std::sqrt(disc);
    float t0 = -b - root, t1 = root - b;
    if (lambda < t0) return 0;  // the point lies before the model
    t1 = std::min(t1, lambda);
    t0 = std::max(t0, 0.0f);
    // Both ends past the sphere, or the segment ends where it would start: no dust.
    if (!(t1 > t0)) return 0;
    const vec3f start{e.x + t0 * u.x, e.y + t0 * u.y, (e.z + t0 * u.z) * f};
    const vec3f span{(t1 - t0) * u.x, (t1 - t0) * u.y, (t1 - t0) * u.z * f};
    const float length = std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z);
    const float dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const vec3f step_dir{d.x / dl, d.y / dl, d.z / dl};
    // m runs from 0.381 for a ray within the plane to 1.27 for a vertical one, so flat rays take
    // steps up to 3.3 times longer. step_length must be above 0, or a ray in the plane z = 0 would
    // not advance.
    const float m = 1.27f * std::max(std::fabs(step_dir.z), 0.3f);
    vec3f p = start;
    float step = (step_length + 0.27f * std::fabs(p.z)) / m;
    float tau = 0, travelled = 0;
    if (!(length > 0)) return 0;
    do {
        const float r = std::sqrt(p.x * p.x + p.y * p.y);
        tau += approx_exp_neg(r / galaxy_disc_scale_length_pc +
                              std::fabs(p.z) / galaxy_dust_scale_height_pc) *
               0.004f * step;
        if (tau > limit) return tau;
        p.x += step * step_dir.x;
        p.y += step * step_dir.y;
        p.z += step * step_dir.z;
        travelled += step;
        step = (step_length + 0.27f * std::fabs(p.z)) / m;
    } while (travelled < length);
    return tau;
}

float dust_optical_depth(const vec3f& point, const vec3f& from, float limit) {
    const vec3f p = scene_to_galaxy_model({point.x, point.y, point.z});
    const vec3f f = scene_to_galaxy_model({from.x, from.y, from.z});
    return march_dust_column(p, f, limit, config.galaxy_ray_step_length);
}
