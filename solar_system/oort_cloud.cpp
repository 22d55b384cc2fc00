/*
 * Scatters points at random through two nested shells and decides how they fade and when they are
 * worth drawing. The ratio of the shells' expected counts sets how often make_oort_points picks
 * each one. The fade and range tests keep no state and work from the view distance alone or a
 * ratio to it.
 */
#include "solar_system/oort_cloud.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/astro.h"
#include "foundation/random.h"
#include "foundation/units.h"

oort_radii oort_cloud_radii;
std::vector<vec3f> oort_points;

oort_radii default_oort_radii() {
    const double au = parsecs_per_au;
    return {2000 * au, 20000 * au, 200000 * au};
}

double oort_inner_outer_ratio(const oort_radii& radii) {
    const double r10 = radii.middle / radii.inner;
    const double r12 = radii.middle / radii.outer;
    // Both densities are taken as equal at middle; integrating each over its shell gives this
    // ratio. The default radii give 3 * 9 / 0.999, about 27.03.
    return 3 * (r10 - 1) / (1 - r12 * r12 * r12);
}

std::vector<vec3f> make_oort_points(const oort_radii& radii, int count) {
    std::vector<vec3f> points;
    // Radii that are not strictly increasing, or are NaN, give an empty cloud.
    if (count <= 0 || !(radii.inner > 0) || !(radii.middle > radii.inner) ||
        !(radii.outer > radii.middle))
        return points;
    points.reserve(static_cast<std::size_t>(count));
    seed_random(oort_seed);
    // This is the outer shell's fraction, about 0.036 by default, so a u4 above it picks the inner
    // shell.
    const double inner_share = 1 / (oort_inner_outer_ratio(radii) + 1);
    // These terms fix the ends of the radius formulas: u3 = 0 gives inner or middle, and u3 = 1
    // would give middle or outer.
    const double inner_m = radii.inner / radii.middle;
    const double outer_m = std::pow(radii.middle / radii.outer, 3.0);
    for (int k = 0; k < count; ++k) {
        // The four deviates are drawn in this order on every machine.
        const double u1 = uniform_random();
        const double u2 = uniform_random();
        const double u3 = uniform_random();
        const double u4 = uniform_random();
        const double phi = 2 * std::numbers::pi * u1;
        // A uniform cosine spreads points evenly over the sphere; a uniform angle would crowd the
        // poles.
        const double cos_t = 2 * u2 - 1;
        const double sin_t = std::sqrt(std::max(0.0, 1 - cos_t * cos_t));
        // Inverse of the cumulative shell mass for densities r^-4 and r^-6.
        const double r = u4 > inner_share
                             ? radii.inner / (1 - (1 - inner_m) * u3)
                             : radii.middle * std::pow(1 - (1 - outer_m) * u3, -1.0 / 3);
        points.push_back({static_cast<float>(r * sin_t * std::cos(phi)),
                          static_cast<float>(r * sin_t * std::sin(phi)),
                          static_cast<float>(r * cos_t)});
    }
    return points;
}

float oort_point_alpha(double e) {
    if (!(e >= 0.01) || e > 1) return 0;
    if (e < 0.04) return static_cast<float>((e - 0.01) / 0.03);
    return 1;
}

bool oort_cloud_in_range(const oort_radii& radii, double view_distance) {
    if (!(view_distance > 0)) return true;
    // The default outer radius is about 0.97 pc, so the cloud drops out beyond roughly 291 pc.
    return !(3 * radii.outer / view_distance < 0.01);
}
