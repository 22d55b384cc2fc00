#pragma once
// Analytical planetary theories that the "cf96.dat" builder fits: VSOP87 for the eight planets,
// Meeus's Pluto series and a lunar series for forming the Earth-Moon barycentre.
// Dates are Julian dates in dynamical time (TDB, taken equal to TT).
#include <string>
#include <vector>

#include "foundation/math_types.h"

// One periodic term A cos(B + C t) of VSOP87, t in Julian millennia from J2000.
struct vsop87_term {
    double a = 0, b = 0, c = 0;
};

// A body's spherical series: per variable (L, B, R) the terms of each power of t.
struct vsop87_body {
    std::vector<std::vector<vsop87_term>> variables[3];
};

// The file-name stem of VSOP87 planet i (0 Mercury .. 7 Neptune): "mercury" .. "neptune".
const char* vsop87_file_name(int planet);

// Reads "<name>.L0.vsop" .. "<name>.R5.vsop" (lines "A B C") from a directory; the files of
// power 0 are required, higher powers optional. False with a message naming the file and line.
bool read_vsop87_body(const std::string& directory, const std::string& name, vsop87_body& body,
                      std::string& error);

// Heliocentric rectangular position in AU on the dynamical ecliptic and equinox of J2000, from a
// spherical VSOP87 version B series.
vec3d vsop87_ecliptic_position(const vsop87_body& body, double jd);

// Heliocentric position of Pluto in AU on the ecliptic and equinox of J2000, valid 1885-2099.
vec3d pluto_ecliptic_position(double jd);

// One row of a Meeus-style lunar table: multiples of D, M, M', F and the amplitudes (longitude
// in 1e-6 degree and distance in 1e-3 km, or latitude in 1e-6 degree).
struct lunar_row {
    int d = 0, m = 0, mp = 0, f = 0;
    double first = 0, second = 0;
};

struct lunar_series {
    std::vector<lunar_row> longitude_distance;
    std::vector<lunar_row> latitude;
};

// The leading terms of the series, enough for the barycentre to a few kilometres.
lunar_series built_in_lunar_series();

// Reads "moonLR.dat" and "moonB.dat" (lines "D M M' F amplitude [amplitude]") from a directory.
// False, with the series untouched, when either file is missing or malformed.
bool read_lunar_series(const std::string& directory, lunar_series& series, std::string& error);

// Geocentric position of the Moon in km on the ecliptic and equinox of J2000.
vec3d moon_ecliptic_position_km(const lunar_series& series, double jd);

// Rotation from the VSOP87 dynamical ecliptic of J2000 to the equatorial FK5 frame.
vec3d ecliptic_to_equatorial_fk5(const vec3d& ecliptic);

// The bodies of the series file in its order: 0 Mercury, 1 Venus, 2 the Earth-Moon barycentre,
// 3 Mars .. 7 Neptune, 8 Pluto.
constexpr int planet_source_bodies = 9;

struct planet_source {
    vsop87_body planets[8];  // VSOP87 order: Mercury, Venus, Earth, Mars .. Neptune
    lunar_series moon;
};

// Heliocentric equatorial (FK5, J2000) position of a series body, in AU.
vec3d planet_source_position(const planet_source& source, int body, double jd);
