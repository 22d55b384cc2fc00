#pragma once
// Positions of every minor body at one date, solved over the whole table in one pass. The orbit
// elements sit in flat arrays (one per quantity), so that 800,000 orbits stay a few tens of
// milliseconds and are solved only when the date changes.
#include <cstddef>
#include <vector>

#include "solar_system/planets.h"

struct minor_planet_orbit_arrays {
    // Per orbit: the mean anomaly at the epoch and the mean motion in radians, the eccentricity,
    // and the two axes of the ellipse in the scene frame: a times the direction of periapsis and
    // b = a sqrt(1 - e^2) times the direction 90 degrees ahead of it (AU).
    std::vector<double> epoch, mean_anomaly, mean_motion, e;
    std::vector<double> px, py, pz, qx, qy, qz;
    // The solved positions (AU, scene frame).
    std::vector<double> x, y, z;
    std::vector<unsigned char> trans_neptunian;  // 1 for a record of "TNO.dat"
    double solved_date = 0;
    bool solved = false;
};

// Empties the arrays and fills them from the orbits in order (elliptic orbits only: a record
// with e >= 1 gets the origin).
void fill_orbit_arrays(const std::vector<keplerian_orbit>& orbits, minor_planet_orbit_arrays& out);
void append_orbit(const keplerian_orbit& orbit, minor_planet_orbit_arrays& out,
                  bool trans_neptunian = false);
std::size_t orbit_count(const minor_planet_orbit_arrays& arrays);

// Solves Kepler's equation for every orbit at jd. Nothing is done when the arrays were already
// solved for jd; true when the positions changed.
bool solve_orbit_arrays(minor_planet_orbit_arrays& arrays, double jd);
