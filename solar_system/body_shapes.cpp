/*
 * Holds the size tables of the planets and dwarf planets and the magnification factors, and
 * derives drawn radii and fades from them. Lookups check the index first, so a bad one yields 0 or
 * no rings instead of reading past a table. Label fades depend on how large an orbit looks from
 * the camera; orbit fades multiply these by a second fade on the view distance, so either factor
 * can hide the orbit.
 */
#include "solar_system/body_shapes.h"

#include "core/configuration.h"
#include "core/view_aids.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/planets.h"
#include "solar_system/satellites.h"

const std::array<planet_shape_row, planet_shape_count> planet_shape = {{
    {2439.7, 0, 0, 0, 0},
    {6051.8, 0, 0, 0, 0},
    {earth_equatorial_radius_km, 0.0034, 0, 0, 0},
    {3396.19, 0.0052, 0, 0, 0},
    {71492, 0.065, 0, 0, 0},
    {60268, 0.108, 1, 1.236, 2.27},
    {25559, 0.023, 1, 1.487, 2.001},
    {24764, 0.017, 0, 0, 0},
    {1153, 0, 0, 0, 0},
    {900, 0, 0, 0, 0},
    {1200, 0, 0, 0, 0},
}};

// Row 0 draws true sizes and is also the fallback for a bad setting, so it should stay all ones.
const std::array<magnification_values, magnification_row_count> size_magnification = {{
    {1, 1, 1, 1, 1},
    {500, 1, 25, 20, 1},
    {1000, 25, 50, 100, 5},
    {1500, 50, 70, 200, 10},
}};

namespace {

constexpr double ten_degrees = 0.17453292;

bool valid_shape(int i) {
    return i >= 0 && i < planet_shape_count;
}

vec3d minus(const vec3d& a, const vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

}  // namespace

const magnification_values& magnification_row(int row_index) {
    if (row_index < 0 || row_index >= magnification_row_count) row_index = 0;
    return size_magnification[static_cast<std::size_t>(row_index)];
}

const magnification_values& magnification_row() {
    return magnification_row(current_magnification_row.load());
}

double planet_equatorial_radius(int i) {
    return valid_shape(i) ? planet_shape[static_cast<std::size_t>(i)].radius_km : 0;
}

double planet_flattening(int i) {
    return valid_shape(i) ? planet_shape[static_cast<std::size_t>(i)].flattening : 0;
}

bool planet_has_rings(int i) {
    return valid_shape(i) && planet_shape[static_cast<std::size_t>(i)].has_rings != 0;
}

void planet_ring_radii(int i, double& inner, double& outer) {
    inner = outer = 0;
    if (!planet_has_rings(i)) return;
    inner = planet_shape[static_cast<std::size_t>(i)].ring_inner;
    outer = planet_shape[static_cast<std::size_t>(i)].ring_outer;
}

// For body 5 this is wider than the 2.27 that planet_ring_radii gives, so whatever must enclose
// the drawn rings needs this value.
double drawn_ring_outer_radius(int i) {
    switch (i) {
        case 5:
            return 2.329;
        case 6:
            return 2.001;
        default:
            return 0;
    }
}

// Body 4 in surface view with row 1 gives 71492 * 20 = 1429840 km. A bad body index gives 0, a bad
// row the true size.
double body_radius(int i, bool surface_view, int row_index) {
    return planet_equatorial_radius(i) * magnification_row(row_index)[surface_view ? 3 : 0];
}

double body_radius(int i, bool surface_view) {
    return body_radius(i, surface_view, current_magnification_row.load());
}

float sun_fade(double view_distance) {
    // Written as a negated comparison so that a NaN distance also gives 0. At 250000 pc the last
    // line gives 0.5.
    if (!(view_distance < 500000)) return 0;
    if (view_distance < 30000) return 1;
    return static_cast<float>(1 - view_distance / 500000);
}

// The orbit's size is taken as the planet's present distance from the Sun, which is the length of
// its position.
float planet_label_alpha(int i, const vec3d& camera) {
    if (i < 0 || i >= planet_count) return 0;
    const vec3d p = planet_position(i);
    return apparent_size_fade(minus(p, camera), length_vec3d(p), ten_degrees);
}

float planet_orbit_alpha(int i, const vec3d& camera, double view_distance) {
    const double au = parsecs_per_au;
    return fade_above_ratio(view_distance, 0.035 * au) * planet_label_alpha(i, camera);
}

float satellite_label_alpha(int i, const vec3d& camera) {
    if (i < 0 || i >= satellite_count) return 0;
    return apparent_size_fade(minus(satellite_position(i), camera),
                              length_vec3d(satellite_offset_from_parent(i)), ten_degrees);
}

float satellite_orbit_alpha(int i, const vec3d& camera, double view_distance) {
    if (i < 0 || i >= satellite_count) return 0;
    // The parent's radius is the magnified one of the space view, so the threshold grows with the
    // setting and the orbit stays hidden while the enlarged parent is close.
    const double parent_radius = body_radius(satellite_parent(i), false) * parsecs_per_km;
    return satellite_label_alpha(i, camera) * fade_above_ratio(view_distance, 8 * parent_radius);
}

double sun_radius() {
    return sun_radius_km * parsecs_per_km;
}

double sun_glare_radius() {
    return sun_radius() * config.glare_size;
}

double planet_distance_from_sun(int i) {
    return i >= 0 && i < planet_count ? length_vec3d(planet_position(i)) : 0;
}

// With h = p / 50 the result is 500 / 2500 = 0.2; with h = p / 10 the formula gives 5 and is
// capped at 1.
float satellite_point_brightness(double h, double p) {
    if (!(h >= p)) {
        // Reached with a zero p only if h is negative or NaN; the test keeps the division below
        // defined.
        if (!(p > 0)) return 0;
        const double m = 500 * h * h / (p * p);
        if (!(m >= 0.01)) return 0;
        return m < 1 ? static_cast<float>(m) : 1.0f;
    }
    return 1;
}
