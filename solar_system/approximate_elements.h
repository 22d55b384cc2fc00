#pragma once
// The planets where the planetary series does not serve: JPL's Keplerian elements for
// approximate positions of the major planets (E. M. Standish), with their secular rates. One
// set fits 1800-2050, the other 3000 BC-3000 AD with extra terms in the mean anomaly of
// Jupiter to Pluto. Body 2 is the Earth-Moon barycentre.
#include "foundation/math_types.h"

enum class approximate_element_set { years_1800_2050, years_3000bc_3000ad };

// The set used at a Julian date: the 1800-2050 one inside its span, the long one elsewhere.
approximate_element_set approximate_set_for(double jd);

// Heliocentric position of planet i (0 Mercury .. 8 Pluto) in AU, J2000 ecliptic and equinox,
// from the set chosen for jd. Zero for an index out of range.
vec3d approximate_planet_position(int i, double jd);
vec3d approximate_planet_position(int i, double jd, approximate_element_set set);
