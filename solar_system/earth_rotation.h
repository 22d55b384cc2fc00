#pragma once
// The Earth's rotation from UT: the Earth rotation angle, Greenwich mean sidereal time, and
// the prime-meridian angle that puts the Earth's body frame where that sidereal time says.
// Also the IAU 2006 precession that carries the mean equator of date to the J2000 equator.
#include "foundation/math_types.h"

// Mean equator and equinox of date -> J2000 equator: Rz(90 deg - zeta) Rx(theta) Rz(-90 deg - z)
// with the IAU 2006 angles (Capitaine et al. 2003) at T Julian centuries from J2000.
mat3d mean_equator_of_date_to_j2000(double T);

// Earth rotation angle (IAU 2000) in degrees [0, 360), for a UT Julian date.
double earth_rotation_angle_deg(double jd_ut);

// Greenwich mean sidereal time (IAU 2006) in degrees [0, 360), for a UT Julian date.
double greenwich_mean_sidereal_time_deg(double jd_ut);

// The Earth's W for a pole (a0, d0): the angle, along the equator of that pole, from its node on
// the J2000 equator to the meridian whose right ascension of date is the sidereal time.
double earth_prime_meridian_angle(double jd_ut, double a0, double d0);

// Local mean sidereal time in degrees [0, 360) at an east longitude, read back from the Earth's
// body frame in force (right ascension of date of the local meridian).
double local_sidereal_time_deg(double jd_ut, double east_longitude_deg);
