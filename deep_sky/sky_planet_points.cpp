/*
 * Picks the planets too small to show as a disc and projects each as a star of matching
 * brightness. The apparent magnitude becomes a luminosity, which project_star_on_sphere divides by
 * the same squared distance, so the brightness depends on magnitude alone.
 */
#include "deep_sky/sky_planet_points.h"

#include <cmath>

#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "solar_system/body_appearance.h"
#include "solar_system/body_shapes.h"
#include "solar_system/planet_magnitudes.h"
#include "solar_system/planets.h"

namespace {

// B-V of the planets (Mallama & Hilton 2018; Pluto's mean), for the stars' colour formula.
constexpr double planet_colour_index[planet_count] = {0.93, 0.82, 0.20, 1.36, 0.83,
                                                      1.04, 0.56, 0.41, 0.80};

}  // namespace

// Magnitude 0 at 10 parsecs, a squared distance of 100, gives 1.
double sky_point_luminosity(double magnitude, double distance_squared) {
    // A star's luminosity is 10^(-0.4 M) with M its absolute magnitude; seen from d parsecs it
    // shows as L / d^2 = 10^(-0.4 m) / 100.
    return std::pow(10.0, -0.4 * magnitude) / 100.0 * distance_squared;
}

std::vector<sky_planet_point> sky_planet_points(const star_projection_params& params,
                                                const target_record& target, double k,
                                                double pixel_angle) {
    std::vector<sky_planet_point> out;
    const double km = static_cast<double>(astro_units().pc_km_inv);
    for (int i = 0; i < planet_count; ++i) {
        if (planet_skipped_in_sky(target, i)) continue;
        const vec3d p = planet_position(i);
        const vec3d d = subtract_vec3d(p, params.camera);
        const double d2 = dot_vec3d(d, d);
        // Also rejects NaN, and keeps the division below from a zero distance.
        if (!(d2 > 0)) continue;
        // Angular diameter in radians by the small-angle rule, with the radius converted to the
        // positions' unit.
        const double disc = 2 * k * planet_equatorial_radius(i) * km / std::sqrt(d2);
        if (disc >= pixel_angle) continue;
        sky_planet_point point;
        point.planet = i;
        point.magnitude = planet_magnitude_seen_from(i, p, params.camera);
        point.projection = project_star_on_sphere(params, p, sky_point_luminosity(point.magnitude, d2));
        // An index of 0.93 gives 7300 / 1.66, about 4398.
        point.temperature = static_cast<float>(7300.0 / (planet_colour_index[i] + 0.73));
        // sphere_sprite_size returns exactly 1 for a brightness of 1 or less, so such faint
        // planets are dropped here.
        if (point.projection.state == point_hidden || !(point.projection.sprite_size > 1)) continue;
        out.push_back(point);
    }
    return out;
}
