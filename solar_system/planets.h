#pragma once
// Keplerian orbits and their solver, the planets' mean elements and positions, and the one
// solar_system_state that the time hub writes. Scene frame: ecliptic J2000, parsecs, Sun at the
// origin. Readers on other threads hold scene_lock (core/scene_lock.h).
#include <array>
#include <atomic>

#include "core/body_numbers.h"
#include "foundation/math_types.h"

// One orbit. a is in the caller's unit (AU for planets and minor planets); angles in degrees.
struct keplerian_orbit {
    double epoch = 0;  // Julian date
    double a = 0;
    double e = 0;
    double M0 = 0;   // mean anomaly at the epoch, degrees
    double n = 0;    // mean motion, degrees per day
    mat3d rotation;  // orbit plane -> reference frame: Rz(node) Rx(i) Rz(argument of perihelion)
    vec3d position;  // the last computed position, unit of a
};

struct solar_system_state {
    std::array<vec3d, planet_count> planet_positions{};
    std::array<vec3d, satellite_count> satellite_positions{};
    std::array<mat3d, satellite_count> satellite_orbit_frames{};
    std::array<keplerian_orbit, planet_count> planet_orbits{};
    vec3d moon_true_offset;  // geocentric Moon without magnification, scene units
    double last_position_date = 0;
    double last_orientation_date = 0;
    bool orientation_force = true;
    bool position_force = true;
    bool series_rotation_force = true;
    mat3d series_rotation;  // the series' equatorial AU -> scene parsecs

    // Orientation part. Rows of a frame are the body's axes in scene coordinates.
    std::array<mat3d, planet_count> planet_pole_frames{};  // without the rotation angle W
    std::array<mat3d, planet_count> planet_body_frames{};  // x toward the prime meridian
    std::array<mat3d, satellite_count> satellite_body_frames{};
    bool planet_frame_force = true;
    bool satellite_frame_force = true;
    mat3d ecliptic_to_equatorial;  // Rx(obliquity), built on the first orientation update
};

// Written only by update_time and the functions it calls.
extern solar_system_state solar_system;

// The size-magnification setting: the row in force (0..3) of size_magnification
// (solar_system/body_shapes.h), and one column of that row (1 for a column out of range).
extern std::atomic<int>& current_magnification_row;  // settings.magnification_index
double magnification_factor(int column);

// Kepler orbits.
void make_keplerian_orbit(double epoch, double a, double e, double M0, double n, double node,
                          double inclination, double argument_of_perihelion,
                          keplerian_orbit& record);
void update_orbit_position(keplerian_orbit& record, double jd);
// The elliptic orbit's point at eccentric anomaly E (radians), in the unit of a.
vec3d orbit_point_at_anomaly(const keplerian_orbit& record, double E);
// The point (x toward periapsis, y, 0) in the orbit plane at jd. e = 1 and a solution that does
// not converge give the zero vector (the body then sits at its parent).
vec3d solve_kepler(double jd, double a, double e, double M0, double n, double epoch);
vec3d solve_kepler_elliptic(double a, double e, double M);    // M in radians
vec3d solve_kepler_hyperbolic(double a, double e, double M);  // M in radians

// Planets.
struct planet_element_row {
    double epoch, a, e, period_years, inclination, node, perihelion_longitude, mean_longitude;
};
extern const std::array<planet_element_row, planet_count> planet_mean_elements;
void init_planet_elements();
// Dates the planetary series serves (both ends included), when it is loaded.
constexpr double series_first_date = 2415020.5;
constexpr double series_last_date = 2487980.5;
bool in_series_window(double jd);
void update_planet_positions(double jd);
// Which source gives planet i's position at jd: the series, or one of the two sets of
// approximate elements with secular rates (solar_system/approximate_elements.h).
enum class position_source { series, elements_1800_2050, elements_3000bc_3000ad };
position_source planet_position_source(int i, double jd);
const char* position_source_name(position_source source);
void update_solar_system(double jd, bool forced);

// Queries (copies).
vec3d planet_position(int i);
double planet_semi_major_axis(int i);  // AU
vec3d planet_orbit_point(int i, double E);

// Fraction of the Earth-Moon mass in the Moon, and of the Pluto-Charon mass in Charon.
constexpr double moon_mass_fraction = 0.012150584133256915;
constexpr double charon_mass_fraction = 0.07407407407407407;
