#pragma once
// Patched-conic trajectories of the five craft: Lambert arcs about the Sun between the
// launch and the published encounter dates, from the planet positions the program itself
// computes; planet-centred hyperbolas at the published closest distances inside each sphere
// of influence; after the last encounter an escape hyperbola toward the published asymptote
// (or, for Cassini, an orbit about Saturn). Units: AU, days, ecliptic J2000 heliocentric.
#include <functional>
#include <string>
#include <vector>

#include "foundation/math_types.h"

// Heliocentric position of planet i (0 Mercury .. 8 Pluto) at a Julian date, AU.
using planet_position_fn = std::function<vec3d(int planet, double jd)>;

// Gravitational parameters (IAU / JPL DE values), AU^3 / day^2.
double sun_mu_au3_per_day2();
double planet_mu_au3_per_day2(int planet);
// Laplace's sphere of influence, a (m / M)^(2/5), at heliocentric distance r.
double sphere_of_influence_au(int planet, double r_au);

// Universal-variable Lambert solution for the prograde (angular momentum toward +z) arc of
// less than one revolution from r1 to r2 in tof days. False when none is found.
bool solve_lambert(const vec3d& r1, const vec3d& r2, double tof_days, double mu, vec3d& v1,
                   vec3d& v2);
// Two-body position dt days after the state (r0, v0), for ellipses and hyperbolas alike.
vec3d propagate_conic(const vec3d& r0, const vec3d& v0, double mu, double dt_days);
// The hyperbolic excess velocity toward which the orbit of (r0, v0) leaves; zero for an
// orbit that does not escape.
vec3d outgoing_asymptote(const vec3d& r0, const vec3d& v0, double mu);
// The velocity at r0 whose orbit leaves along v_infinity (direction and speed).
bool velocity_for_asymptote(const vec3d& r0, const vec3d& v_infinity, double mu, vec3d& v0);

struct encounter_spec {
    int planet = 0;
    double jd = 0;            // closest approach
    double periapsis_km = 0;  // distance from the planet's centre
};

struct mission_spec {
    std::string name;       // "Voyager I"
    std::string file_name;  // "Voyager_I.pth"
    double launch_jd = 0;
    std::vector<encounter_spec> encounters;
    // After the last encounter: leave the Sun toward (ra, dec) J2000 at this speed, or stay
    // in orbit about the last planet until orbit_end_jd (when it is above 0).
    double asymptote_ra_deg = 0, asymptote_dec_deg = 0, asymptote_speed_km_s = 0;
    double orbit_end_jd = 0;
    double orbit_apoapsis_km = 0;
    double end_jd = 0;  // the last sample
};

// The five craft in the program's order (Pioneer 10, Pioneer 11, Voyager I, Voyager II,
// Cassini), with the published dates, distances and asymptotes.
std::vector<mission_spec> published_missions();

struct trajectory_point {
    double jd = 0;
    vec3d position_au;
};

struct built_trajectory {
    bool ok = false;
    std::string error;
    std::vector<trajectory_point> samples;
    // Heliocentric position at any date within the trajectory (not sampled).
    std::function<vec3d(double jd)> position;
};

built_trajectory build_trajectory(const mission_spec& mission, const planet_position_fn& planets);

// Records of four little-endian doubles {JD, x, y, z in AU}.
bool write_trajectory_file(const std::string& path, const std::vector<trajectory_point>& samples);
