/*
 * Computes where the planets are at a date and keeps the result in the shared solar_system state.
 * update_solar_system drives it: planet positions come from the series or, failing that, from
 * approximate elements, then the satellites are updated, and last the Earth and Pluto slots are
 * moved from barycentre to body. The Kepler solver and orbit records are general tools; the
 * records built by init_planet_elements serve planet_orbit_point and do not feed the planet
 * positions. That function must therefore run before orbit points are asked for.
 */
#include "solar_system/planets.h"

#include <cmath>

#include "core/display_settings.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/approximate_elements.h"
#include "solar_system/body_shapes.h"
#include "solar_system/planetary_series.h"
#include "solar_system/satellites.h"

solar_system_state solar_system;
// A reference, not a copy: a change made through either name is seen through both.
std::atomic<int>& current_magnification_row = settings.magnification_index;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degrees = pi / 180.0;
// A double near JD 2450000 has steps of about 4.7e-10 day, so this threshold is some 250 steps
// wide and stays clear of rounding noise.
constexpr double min_position_change_days = 1.1574074074074074e-7;  // 0.01 s

bool valid_planet(int i) {
    return i >= 0 && i < planet_count;
}

}  // namespace

double magnification_factor(int column) {
    // The check comes before the cast to an unsigned index, where -1 would become a huge number.
    if (column < 0 || column >= magnification_column_count) return 1.0;
    return magnification_row()[static_cast<std::size_t>(column)];
}

// Planetary mean elements at JD 2452640.5 (2003 Jan 1), AU and degrees.
const std::array<planet_element_row, planet_count> planet_mean_elements = {{
    {2452640.5, 0.3871, 0.20563, 0.240852, 7.005, 48.3665, 77.5028, 55.45},
    {2452640.5, 0.72333, 0.00677, 0.615207, 3.3947, 76.7069, 131.6058, 137.1556},
    {2452640.5, 1.0, 0.01671, 1.00004, 0.0, 0.0, 102.9889, 100.2431},
    {2452640.5, 1.52368, 0.0934, 1.880866, 1.8497, 49.5812, 336.1155, 209.5529},
    {2452640.5, 5.2026, 0.0485, 11.86155, 1.3031, 100.495, 14.3796, 125.4198},
    {2452640.5, 9.55491, 0.05554, 29.53216, 2.4888, 113.6918, 93.1161, 86.7744},
    {2452640.5, 19.21845, 0.04638, 84.253, 0.7732, 74.0216, 173.0499, 326.948},
    {2452640.5, 30.11039, 0.00946, 165.2269, 1.7697, 131.8171, 48.1631, 310.9437},
    {2452640.5, 39.54044, 0.24901, 248.6449, 17.1449, 110.3587, 224.1833, 242.8665},
}};

// The rotation is built once here, so a new date needs only the in-plane solution and one matrix
// product. record.position keeps its old value until update_orbit_position is called.
void make_keplerian_orbit(double epoch, double a, double e, double M0, double n, double node,
                          double inclination, double argument_of_perihelion,
                          keplerian_orbit& record) {
    record.epoch = epoch;
    record.a = a;
    record.e = e;
    record.M0 = M0;
    record.n = n;
    record.rotation = euler_degrees_to_mat3d(node, inclination, argument_of_perihelion);
}

void update_orbit_position(keplerian_orbit& record, double jd) {
    const vec3d p = solve_kepler(jd, record.a, record.e, record.M0, record.n, record.epoch);
    record.position = mat3d_mul_vec3d(record.rotation, p);
}

// Requires e below 1. E = 0 is the periapsis at distance a(1 - e): for Mercury's row, 0.3871 *
// 0.79437, about 0.3075 AU.
vec3d orbit_point_at_anomaly(const keplerian_orbit& record, double E) {
    const double a = record.a, e = record.e;
    const vec3d p{a * (std::cos(E) - e), a * std::sqrt(1 - e * e) * std::sin(E), 0};
    return mat3d_mul_vec3d(record.rotation, p);
}

vec3d solve_kepler(double jd, double a, double e, double M0, double n, double epoch) {
    // M is left unreduced here because the hyperbolic branch is not periodic in M; the elliptic
    // solver does its own reduction.
    const double M = ((jd - epoch) * n + M0) * degrees;
    if (e < 1) return solve_kepler_elliptic(a, e, M);
    if (e > 1) return solve_kepler_hyperbolic(a, e, M);
    return {};
}

vec3d solve_kepler_elliptic(double a, double e, double M) {
    // Newton from E = M can wander for e near 1 and large |M|: solve for the mean anomaly
    // reduced to (-pi, pi] (the position is periodic in M) and start from pi toward the side
    // of M when e is large (Danby's starting rule).
    const double reduced = std::remainder(M, 2 * pi);
    // With e = 0.9 and reduced = -0.1 the start is -0.1 - 0.85 * 0.9 = -0.865.
    double E = e < 0.8 ? reduced : reduced + (reduced < 0 ? -0.85 : 0.85) * e;
    for (int step_count = 0; step_count < 100; ++step_count) {
        const double c = std::cos(E), s = std::sin(E);
        const double f = E - e * s - reduced;
        // For 0 <= e < 1 the divisor is at least 1 - e, so it cannot reach zero.
        const double step = f / (1 - e * c);
        // The step is tested before it is applied, so c and s already belong to the E being
        // returned and need no second evaluation.
        if (std::fabs(step) < 1e-8) return {a * (c - e), a * std::sqrt(1 - e * e) * s, 0};
        E -= step;
    }
    // A NaN mean anomaly also ends here, since its step never passes the test.
    return {};
}

vec3d solve_kepler_hyperbolic(double a, double e, double M) {
    // e sinh H = M at H = asinh(M/e): a start on the root's own scale, so sinh cannot overflow
    // on the way in.
    double H = std::asinh(M / e);
    for (int step_count = 0; step_count < 100; ++step_count) {
        const double sh = std::sinh(H), ch = std::cosh(H);
        const double f = e * sh - H - M;
        const double step = f / (e * ch - 1);
        // a is taken as a positive length: at H = 0 the point is a(e - 1) along +x, for example
        // 0.5 for a = 1 and e = 1.5.
        if (std::fabs(step) < 1e-8) return {a * (e - ch), a * std::sqrt(e * e - 1) * sh, 0};
        H -= step;
    }
    return {};
}

void init_planet_elements() {
    for (int i = 0; i < planet_count; ++i) {
        const planet_element_row& row = planet_mean_elements[i];
        // Gauss's constant k = 0.01720209895 rad/day gives n = 0.985607669 / a^1.5 deg/day.
        const double n = 0.985607669 / std::pow(row.a, 1.5);
        // The table gives longitudes, while the orbit needs angles from perihelion and node. For
        // Mars M0 = 209.5529 - 336.1155 = -126.5626 and argument = 336.1155 - 49.5812 = 286.5343;
        // a negative M0 is fine because the solver reduces it.
        const double M0 = row.mean_longitude - row.perihelion_longitude;
        const double argument = row.perihelion_longitude - row.node;
        make_keplerian_orbit(row.epoch, row.a, row.e, M0, n, row.node, row.inclination, argument,
                             solar_system.planet_orbits[i]);
    }
}

bool in_series_window(double jd) {
    return jd >= series_first_date && jd <= series_last_date;
}

void update_planet_positions(double jd) {
    const double s = parsecs_per_au;
    // The matrix is constant, so it is built once and kept until the flag is set again. It
    // includes the factor s, so one product both turns the vector and converts AU to parsecs.
    if (solar_system.series_rotation_force) {
        solar_system.series_rotation_force = false;
        const double e = -0.40909280422232897;  // minus the obliquity 23.439291111111114 deg
        mat3d& m = solar_system.series_rotation;
        m.m[0][0] = s, m.m[0][1] = 0, m.m[0][2] = 0;
        m.m[1][0] = 0, m.m[1][1] = s * std::cos(e), m.m[1][2] = -s * std::sin(e);
        m.m[2][0] = 0, m.m[2][1] = s * std::sin(e), m.m[2][2] = s * std::cos(e);
    }
    const bool use_series = in_series_window(jd);
    for (int i = 0; i < planet_count; ++i) {
        vec3d au;
        // The fallback is decided per planet, so a body the series cannot deliver does not affect
        // the others.
        if (use_series && cf96_position(i, jd, au)) {
            solar_system.planet_positions[i] = mat3d_mul_vec3d(solar_system.series_rotation, au);
            continue;
        }
        // Fixed elements drift by degrees within a century or two; the approximate elements
        // carry their secular rates.
        solar_system.planet_positions[i] = scale_vec3d(approximate_planet_position(i, jd), s);
    }
}

// Repeats the choice made in update_planet_positions, evaluating the series just to learn whether
// it succeeds. The two must be changed together or the reported source will be wrong.
position_source planet_position_source(int i, double jd) {
    vec3d unused;
    if (in_series_window(jd) && cf96_position(i, jd, unused)) return position_source::series;
    return approximate_set_for(jd) == approximate_element_set::years_1800_2050
               ? position_source::elements_1800_2050
               : position_source::elements_3000bc_3000ad;
}

const char* position_source_name(position_source source) {
    switch (source) {
        case position_source::series:
            return "planetary series";
        case position_source::elements_1800_2050:
            return "approximate elements 1800-2050";
        default:
            return "approximate elements 3000 BC-3000 AD";
    }
}

void update_solar_system(double jd, bool forced) {
    if (solar_system.position_force) {
        solar_system.position_force = false;
    } else if (!forced &&
               std::fabs(jd - solar_system.last_position_date) < min_position_change_days) {
        // last_position_date is left alone here, so small steps add up: with steps of 0.004 s the
        // third is 0.012 s away and triggers an update.
        return;
    }
    // The shifts below are added in place, so they rely on both calls having just produced fresh
    // positions. Run twice on the same values, they would push the bodies further each time.
    update_planet_positions(jd);
    update_satellites(jd);

    // The Earth slot holds the barycentre so far. Split it with the true Moon vector: the drawn
    // Moon's magnified distance must not move the Earth.
    const vec3d earth_shift = scale_vec3d(solar_system.moon_true_offset, -moon_mass_fraction);
    solar_system.planet_positions[2] = add_vec3d(solar_system.planet_positions[2], earth_shift);
    // The Moon takes the same shift, which keeps its drawn distance from the Earth.
    solar_system.satellite_positions[0] =
        add_vec3d(solar_system.satellite_positions[0], earth_shift);

    // The vector runs from Charon to Pluto, so Pluto moves away from Charon by 2/27 of their
    // separation. Here the separation comes from the stored positions, not from a separate true
    // offset as for the Moon.
    const vec3d pluto_shift = scale_vec3d(
        subtract_vec3d(solar_system.planet_positions[8], solar_system.satellite_positions[44]),
        charon_mass_fraction);
    solar_system.planet_positions[8] = add_vec3d(solar_system.planet_positions[8], pluto_shift);
    // With both shifted alike, Pluto lies 2/27 and Charon 25/27 of the separation from the
    // barycentre, on opposite sides.
    solar_system.satellite_positions[44] =
        add_vec3d(solar_system.satellite_positions[44], pluto_shift);

    solar_system.last_position_date = jd;
}

vec3d planet_position(int i) {
    return valid_planet(i) ? solar_system.planet_positions[i] : vec3d{};
}

double planet_semi_major_axis(int i) {
    return valid_planet(i) ? planet_mean_elements[i].a : 0.0;
}

// The ellipse comes from the fixed mean elements, so a planet's current position need not lie
// exactly on it.
vec3d planet_orbit_point(int i, double E) {
    if (!valid_planet(i)) return {};
    return scale_vec3d(orbit_point_at_anomaly(solar_system.planet_orbits[i], E), parsecs_per_au);
}
