/*
 * Turns a date into the orientation of each planet and satellite, and uses those frames to convert
 * between places on a body, directions in the scene and camera attitudes. Rotation elements (pole
 * a0, d0 and meridian W, in degrees) become matrices that the two update functions store in
 * solar_system. The accessors and surface functions read the stored matrices and take no date, so
 * the update for the wanted date must run first. A body frame takes scene directions to body axes,
 * and its transpose takes them back.
 */
#include "solar_system/orientations.h"

#include <cmath>

#include "foundation/math3d.h"
#include "solar_system/earth_rotation.h"
#include "solar_system/planets.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degrees = pi / 180.0;
constexpr double obliquity_rad = 0.40909280422232897;  // 23.439291111111114 degrees

double sin_d(double x) {
    return std::sin(x * degrees);
}
double cos_d(double x) {
    return std::cos(x * degrees);
}

// With perpendicular unit vectors u and v and a sine and cosine as weights, the result is again a
// unit vector.
vec3d combine(double a, const vec3d& u, double b, const vec3d& v) {
    return {a * u.x + b * v.x, a * u.y + b * v.y, a * u.z + b * v.z};
}

mat3d ecliptic_to_equatorial() {
    return mat3d_rotation_x(obliquity_rad);
}

// East and south at (lat, lon): east falls back to the limit along the meridian at the poles,
// where the pole and the vertical are parallel.
void surface_axes(double lat, double lon, int body, vec3d& up, vec3d& east, vec3d& south) {
    up = body_surface_direction(lat, lon, body);
    const vec3d pole = body_surface_direction(90, 0, body);
    const vec3d e = cross_vec3d(pole, up);
    // The length of this cross product is the cosine of the latitude, so the fallback serves only
    // points practically at a pole.
    if (length_vec3d(e) > 1e-9) {
        east = normalize_vec3d(e);
    } else {
        east = body_surface_direction(0, lon + 90, body);
    }
    // At latitude 0, longitude 0, up is the body's x and east its y, and y cross x is -z, which is
    // south.
    south = normalize_vec3d(cross_vec3d(east, up));
}

}  // namespace

// Rotation elements: Seidelmann et al. 2002, "Report of the IAU/IAG Working Group on
// Cartographic Coordinates and Rotational Elements: 2000", Celest. Mech. 82, 83-111.
// d days and T Julian centuries from JD 2451545.0 (TDB taken as UT); degrees.
rotation_elements planet_rotation_elements(int i, double jd) {
    const double d = jd - 2451545.0;
    const double T = d / 36525.0;
    // Rows run outward from the Sun, Mercury at 0 to Pluto at 8.
    switch (i) {
        case 0:
            return {281.01 - 0.033 * T, 61.45 - 0.005 * T, 329.548 + 6.1385025 * d};
        case 1:
            return {272.76, 67.16, 160.20 - 1.4813688 * d};
        case 2: {
            // The report's W counts dynamical time and is itself some 11 s off the Earth's
            // turning; the clock is UT, so the meridian follows Greenwich sidereal time.
            const double a0 = 0.00 - 0.641 * T, d0 = 90.00 - 0.557 * T;
            // W is applied on top of the pole frame, so it has to be worked out for the same a0
            // and d0 that are returned with it.
            return {a0, d0, earth_prime_meridian_angle(jd, a0, d0)};
        }
        case 3:
            return {317.68143 - 0.1061 * T, 52.88650 - 0.0609 * T, 176.630 + 350.89198226 * d};
        case 4:  // System III
            return {268.05 - 0.009 * T, 64.49 + 0.003 * T, 284.95 + 870.5366420 * d};
        case 5:
            return {40.589 - 0.036 * T, 83.537 - 0.004 * T, 38.90 + 810.7939024 * d};
        case 6:
            return {257.311, -15.175, 203.81 - 501.1600928 * d};
        case 7: {
            // One slow angle drives the wobble of the pole and the matching correction to W, so
            // the three terms must share it.
            const double N = 357.85 + 52.316 * T;
            return {299.36 + 0.70 * sin_d(N), 43.46 - 0.51 * cos_d(N),
                    253.18 + 536.3128492 * d - 0.48 * sin_d(N)};
        }
        case 8:
            return {313.02, 9.09, 236.77 - 56.3623195 * d};
        default:
            return {};
    }
}

bool planet_spin_is_retrograde(int i) {
    // These are the rows whose W falls with time in planet_rotation_elements; a change of sign
    // there has to be matched here.
    return i == 1 || i == 6 || i == 8;
}

rotation_elements moon_rotation_elements(double jd) {
    const double d = jd - 2451545.0;
    const double T = d / 36525.0;
    // The thirteen angles grow linearly with days and feed the periodic terms below, sines for a0
    // and W, cosines for d0. E1 carries the largest terms and takes about 6793 days, or 18.6
    // years, to go round.
    const double E1 = 125.045 - 0.0529921 * d, E2 = 250.089 - 0.1059842 * d,
                 E3 = 260.008 + 13.0120009 * d, E4 = 176.625 + 13.3407154 * d,
                 E5 = 357.529 + 0.9856003 * d, E6 = 311.589 + 26.4057084 * d,
                 E7 = 134.963 + 13.0649930 * d, E8 = 276.617 + 0.3287146 * d,
                 E9 = 34.226 + 1.7484877 * d, E10 = 15.134 - 0.1589763 * d,
                 E11 = 119.743 + 0.0036096 * d, E12 = 239.961 + 0.1643573 * d,
                 E13 = 25.053 + 12.9590088 * d;
    rotation_elements r;
    r.a0 = 269.9949 + 0.0031 * T - 3.8787 * sin_d(E1) - 0.1204 * sin_d(E2) + 0.0700 * sin_d(E3) -
           0.0172 * sin_d(E4) + 0.0072 * sin_d(E6) - 0.0052 * sin_d(E10) + 0.0043 * sin_d(E13);
    r.d0 = 66.5392 + 0.0130 * T + 1.5419 * cos_d(E1) + 0.0239 * cos_d(E2) - 0.0278 * cos_d(E3) +
           0.0068 * cos_d(E4) - 0.0029 * cos_d(E6) + 0.0009 * cos_d(E7) + 0.0008 * cos_d(E10) -
           0.0009 * cos_d(E13);
    // The quadratic term is tiny: a century from the epoch, 36525 days, it amounts to about 0.0019
    // degrees.
    r.W = 38.3213 + 13.17635815 * d - 1.4e-12 * d * d + 3.5610 * sin_d(E1) + 0.1208 * sin_d(E2) -
          0.0642 * sin_d(E3) + 0.0158 * sin_d(E4) + 0.0252 * sin_d(E5) - 0.0066 * sin_d(E6) -
          0.0047 * sin_d(E7) - 0.0046 * sin_d(E8) + 0.0028 * sin_d(E9) + 0.0052 * sin_d(E10) +
          0.0040 * sin_d(E11) + 0.0019 * sin_d(E12) - 0.0044 * sin_d(E13);
    return r;
}

rotation_elements satellite_rotation_elements(int i, double jd) {
    const double d = jd - 2451545.0;
    const double T = d / 36525.0;
    switch (i) {
        case 0:
            return moon_rotation_elements(jd);
        case 1: {
            // The squared term makes the spin quicken; one century from the epoch it adds 8.864
            // degrees to W, and M2 carries the same term to stay in step.
            const double M1 = 169.51 - 0.4357640 * d,
                         M2 = 192.93 + 1128.4096700 * d + 8.864 * T * T;
            return {317.68 - 0.108 * T + 1.79 * sin_d(M1), 52.90 - 0.061 * T - 1.08 * cos_d(M1),
                    35.06 + 1128.8445850 * d + 8.864 * T * T - 1.42 * sin_d(M1) - 0.78 * sin_d(M2)};
        }
        case 2: {
            const double M3 = 53.47 - 0.0181510 * d;
            return {316.65 - 0.108 * T + 2.98 * sin_d(M3), 53.52 - 0.061 * T - 1.78 * cos_d(M3),
                    79.41 + 285.1618970 * d - 0.520 * T * T - 2.58 * sin_d(M3) + 0.19 * cos_d(M3)};
        }
        case 3:
        case 4:
        case 5:
        case 6: {
            // These rates are degrees per century and multiply T, unlike the Moon's angles, which
            // count days. Neighbouring moons share several of them, so they are worked out once
            // for the four cases.
            const double J3 = 283.90 + 4850.7 * T, J4 = 355.80 + 1191.3 * T,
                         J5 = 119.90 + 262.1 * T, J6 = 229.80 + 64.3 * T, J7 = 352.35 + 2382.6 * T,
                         J8 = 113.35 + 6070.0 * T;
            if (i == 3)
                return {268.05 - 0.009 * T + 0.094 * sin_d(J3) + 0.024 * sin_d(J4),
                        64.50 + 0.003 * T + 0.040 * cos_d(J3) + 0.011 * cos_d(J4),
                        200.39 + 203.4889538 * d - 0.085 * sin_d(J3) - 0.022 * sin_d(J4)};
            if (i == 4)
                return {268.08 - 0.009 * T + 1.086 * sin_d(J4) + 0.060 * sin_d(J5) +
                            0.015 * sin_d(J6) + 0.009 * sin_d(J7),
                        64.51 + 0.003 * T + 0.468 * cos_d(J4) + 0.026 * cos_d(J5) +
                            0.007 * cos_d(J6) + 0.002 * cos_d(J7),
                        36.022 + 101.3747235 * d - 0.980 * sin_d(J4) - 0.054 * sin_d(J5) -
                            0.014 * sin_d(J6) - 0.008 * sin_d(J7)};
            if (i == 5)
                return {
                    268.20 - 0.009 * T - 0.037 * sin_d(J4) + 0.431 * sin_d(J5) + 0.091 * sin_d(J6),
                    64.57 + 0.003 * T - 0.016 * cos_d(J4) + 0.186 * cos_d(J5) + 0.039 * cos_d(J6),
                    44.064 + 50.3176081 * d + 0.033 * sin_d(J4) - 0.389 * sin_d(J5) -
                        0.082 * sin_d(J6)};
            return {268.72 - 0.009 * T - 0.068 * sin_d(J5) + 0.590 * sin_d(J6) + 0.010 * sin_d(J8),
                    64.83 + 0.003 * T - 0.029 * cos_d(J5) + 0.254 * cos_d(J6) - 0.004 * cos_d(J8),
                    259.51 + 21.5710715 * d + 0.061 * sin_d(J5) - 0.533 * sin_d(J6) -
                        0.009 * sin_d(J8)};
        }
        case 44:
            // Pole and rate equal those of planet 8 and W differs by 180 degrees, so the two
            // bodies turn together with their prime meridians facing opposite ways.
            return {313.02, 9.09, 56.77 - 56.3623195 * d};
        default:
            // Other satellites get a pole at declination 90 and a W that never changes, so their
            // frames do not turn with the date.
            return {0, 90, 0};
    }
}

mat3d body_frame_from_elements(const rotation_elements& r) {
    const mat3d pole = pole_frame_from_elements(r);
    // The spin multiplies from the left and so acts last, about the pole that the other frame has
    // already brought onto z.
    return mat3d_mul(mat3d_rotation_z(-r.W * degrees), pole);
}

// Read from the right: ecliptic to equatorial axes, a turn about z by the pole's right ascension,
// then a tilt about x that brings the pole onto z. For a0 = 0 and d0 = 0 the pole is equatorial
// (1, 0, 0); the z turn of -90 degrees makes it (0, -1, 0) and the x turn of -90 makes it (0, 0,
// 1).
mat3d pole_frame_from_elements(const rotation_elements& r) {
    return mat3d_mul(mat3d_mul(mat3d_rotation_x((r.d0 - 90) * degrees),
                               mat3d_rotation_z((-r.a0 - 90) * degrees)),
                     ecliptic_to_equatorial());
}

void update_planet_orientations(double jd) {
    // The flag guards only the constant matrix and clears itself; the frames below are recomputed
    // on every call. pole_frame_from_elements builds its own copy of that matrix and does not
    // depend on the flag.
    if (solar_system.planet_frame_force) {
        solar_system.planet_frame_force = false;
        solar_system.ecliptic_to_equatorial = ecliptic_to_equatorial();
    }
    for (int i = 0; i < planet_count; ++i) {
        const rotation_elements r = planet_rotation_elements(i, jd);
        // The pole frame is stored without the spin, for uses that must not turn with the body's
        // day.
        solar_system.planet_pole_frames[i] = pole_frame_from_elements(r);
        solar_system.planet_body_frames[i] = body_frame_from_elements(r);
    }
}

void update_satellite_orientations(double jd) {
    // The satellites have their own flag but write the same shared matrix, so either update can
    // fill it.
    if (solar_system.satellite_frame_force) {
        solar_system.satellite_frame_force = false;
        solar_system.ecliptic_to_equatorial = ecliptic_to_equatorial();
    }
    for (int i = 0; i < satellite_count; ++i)
        solar_system.satellite_body_frames[i] =
            body_frame_from_elements(satellite_rotation_elements(i, jd));
}

mat3d planet_body_frame(int i) {
    // A row out of range yields a default matrix instead of a read past the array.
    return i >= 0 && i < planet_count ? solar_system.planet_body_frames[i] : mat3d{};
}
mat3d planet_body_frame_transposed(int i) {
    // For a rotation the transpose is the inverse, so this one takes body axes to scene axes.
    return mat3d_transpose(planet_body_frame(i));
}
mat3d planet_pole_frame_transposed(int i) {
    return i >= 0 && i < planet_count ? mat3d_transpose(solar_system.planet_pole_frames[i])
                                      : mat3d{};
}
mat3d satellite_body_frame(int i) {
    return i >= 0 && i < satellite_count ? solar_system.satellite_body_frames[i] : mat3d{};
}
mat3d satellite_body_frame_transposed(int i) {
    return mat3d_transpose(satellite_body_frame(i));
}
mat3d satellite_orbit_frame_of(int i) {
    // These frames describe orbits and not spins, and update_satellite_orientations leaves them
    // alone.
    return i >= 0 && i < satellite_count ? solar_system.satellite_orbit_frames[i] : mat3d{};
}
vec3d frame_row(const mat3d& frame, int row) {
    if (row < 0 || row > 2) return {};
    // A row is one body axis in scene coordinates; in a body frame, row 2 is the north pole.
    return {frame.m[row][0], frame.m[row][1], frame.m[row][2]};
}

vec3d body_surface_direction(double lat, double lon, int body) {
    // In body axes x points to latitude 0, longitude 0, y to longitude 90 and z to the north pole.
    // Latitude is the plain spherical angle from the centre, with no flattening.
    const vec3d local{cos_d(lat) * cos_d(lon), cos_d(lat) * sin_d(lon), sin_d(lat)};
    return mat3d_mul_vec3d(planet_body_frame_transposed(body), local);
}

// Undoes body_surface_direction. The direction need not be of unit length, since both angles come
// from ratios.
void body_longitude_latitude(int body, const vec3d& direction, double& lon, double& lat) {
    const vec3d d = mat3d_mul_vec3d(planet_body_frame(body), direction);
    lon = std::atan2(d.y, d.x) / degrees;
    // atan2 can return -180 when y is a negative zero; folding it keeps a single value for that
    // meridian.
    if (lon == -180.0) lon = 180.0;
    // The angle from the pole is taken with atan2, which stays accurate near the poles, where an
    // arcsine of z would lose digits.
    lat = 90.0 - std::atan2(std::sqrt(d.x * d.x + d.y * d.y), d.z) / degrees;
}

double view_azimuth_on_body(int body, const quatd& camera) {
    vec3d right, up, forward;
    quatd_to_axes(camera, right, up, forward);
    const vec3d pole = body_surface_direction(90, 0, body);
    // Finds the heading of the camera's up axis from the pole's components on the screen, counted
    // from south through east as in surface_heading_frame. With the pole along up, atan2(-1, 0) is
    // -90 and the result is 180, north. Results lie between -90 and 270, and a camera looking
    // straight along the pole has no meaningful heading.
    return 90.0 - std::atan2(-dot_vec3d(up, pole), -dot_vec3d(right, pole)) / degrees;
}

quatd surface_view_frame(double lat, double lon, int body, double azimuth, double altitude) {
    vec3d up, east, south;
    surface_axes(lat, lon, body, up, east, south);
    // Azimuth 0 is south, 90 east and 180 north.
    const vec3d heading = combine(sin_d(azimuth), east, cos_d(azimuth), south);
    const vec3d forward = combine(cos_d(altitude), heading, sin_d(altitude), up);
    // This is forward raised by a further 90 degrees, so the two stay perpendicular at every
    // altitude. At altitude 0 it is the vertical; at 90 the camera looks at the zenith and its up
    // is the reverse of the heading.
    const vec3d camera_up = combine(cos_d(altitude), up, -sin_d(altitude), heading);
    return quatd_from_basis(camera_up, forward);
}

quatd surface_heading_frame(double lat, double lon, int body, double azimuth) {
    vec3d up, east, south;
    surface_axes(lat, lon, body, up, east, south);
    const vec3d heading = combine(sin_d(azimuth), east, cos_d(azimuth), south);
    // The camera looks straight down with the heading at the top of the screen, so up and forward
    // are perpendicular without further work.
    return quatd_from_basis(heading, vec3d{-up.x, -up.y, -up.z});
}
