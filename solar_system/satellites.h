#pragma once
// The 45 satellites: the Moon from the lunar series, the others on precessing Keplerian orbits
// around their parent planet, referred to one of four reference planes.
#include <array>
#include <string>

#include "foundation/math_types.h"

struct satellite_element_row {
    int parent;    // planet index
    double epoch;  // Julian date
    double a_km;
    double e;
    double periapsis_argument;      // degrees, in the reference plane
    double mean_anomaly;            // degrees at the epoch
    double inclination;             // degrees
    double node;                    // degrees
    double n;                       // mean motion in longitude, degrees per day
    double periapsis_period_years;  // 0: no precession; negative: the periapsis regresses
    double node_period_years;       // 0: no precession
    char plane;  // 'L' Laplace plane of the pole below, 'Q' parent's equator, 'I' Earth's equator
    double pole_ra, pole_dec;  // degrees, equatorial; plane 'L' only
};

// Rows for satellites 1..44 (row k is satellite k + 1).
extern const std::array<satellite_element_row, 44> satellite_elements;

struct body_name {
    const char* english;
    const char* japanese;
};

int satellite_parent(int i);
vec3d satellite_position(int i);
vec3d satellite_offset_from_parent(int i);
// The three semi-axes in km; the Moon's grow with the magnification in force (column 0 in the
// space view, columns 2 x 4 in the surface view, so that it keeps the Sun's apparent ratio).
vec3d satellite_semi_axes(int i, bool surface_view);
body_name satellite_name(int i);
body_name planet_name(int i);  // 0..10 (9 Sedna, 10 Eris)
bool is_major_satellite(int i);
// The point of satellite i's orbit at eccentric anomaly E (radians), scene units.
vec3d satellite_orbit_point(int i, double E, double jd);

// Rates of the precessing orbit, degrees per day: the argument of periapsis, the node, and the
// mean anomaly (the mean motion in longitude less both).
struct satellite_rates {
    double periapsis, node, mean_anomaly;
};
satellite_rates satellite_precession_rates(int i);

mat3d satellite_orbit_frame(int i, double jd);
vec3d satellite_position_at(int i, double jd);
// Called by the time hub only.
void update_satellites(double jd);
