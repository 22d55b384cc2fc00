#include "solar_system/earth_rotation.h"

#include <cmath>

#include "foundation/math3d.h"
#include "solar_system/orientations.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180.0;
constexpr double arcsecond = degree / 3600.0;
constexpr double j2000 = 2451545.0;
constexpr double body_obliquity_rad = 0.40909280422232897;  // the body rotations' obliquity

double wrap_degrees(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

}  // namespace

mat3d mean_equator_of_date_to_j2000(double T) {
    const double T2 = T * T, T3 = T2 * T, T4 = T3 * T, T5 = T4 * T;
    const double zeta = (2.650545 + 2306.083227 * T + 0.2988499 * T2 + 0.01801828 * T3 -
                         5.971e-6 * T4 - 3.173e-7 * T5) *
                        arcsecond;
    const double z = (-2.650545 + 2306.077181 * T + 1.0927348 * T2 + 0.01826837 * T3 -
                      2.8596e-5 * T4 - 2.904e-7 * T5) *
                     arcsecond;
    const double theta =
        (2004.191903 * T - 0.4294934 * T2 - 0.04182264 * T3 - 7.089e-6 * T4 - 1.274e-7 * T5) *
        arcsecond;
    const double right_angle = 90.0 * degree;
    return mat3d_mul(mat3d_mul(mat3d_rotation_z(right_angle - zeta), mat3d_rotation_x(theta)),
                     mat3d_rotation_z(-right_angle - z));
}

double earth_rotation_angle_deg(double jd_ut) {
    // Capitaine et al. 2000: 2 pi (0.7790572732640 + 1.00273781191135448 Du). The whole days of
    // Du are split off first so that the turns are counted from a small number.
    const double du = jd_ut - j2000;
    const double whole = std::floor(du);
    const double turns = 0.7790572732640 + 0.00273781191135448 * du + (du - whole);
    return wrap_degrees(360.0 * (turns - std::floor(turns)));
}

double greenwich_mean_sidereal_time_deg(double jd_ut) {
    // The polynomial runs on TT; UT in its place moves it by well under a milliarcsecond.
    const double t = (jd_ut - j2000) / 36525.0;
    const double precession_arcsec =
        0.014506 +
        t * (4612.156534 + t * (1.3915817 + t * (-0.00000044 + t * (-0.000029956 - t * 3.68e-8))));
    return wrap_degrees(earth_rotation_angle_deg(jd_ut) + precession_arcsec / 3600.0);
}

double earth_prime_meridian_angle(double jd_ut, double a0, double d0) {
    const double gmst = greenwich_mean_sidereal_time_deg(jd_ut) * degree;
    const vec3d of_date{std::cos(gmst), std::sin(gmst), 0};
    const vec3d j2000_eq =
        mat3d_mul_vec3d(mean_equator_of_date_to_j2000((jd_ut - j2000) / 36525.0), of_date);
    // The pole frame without the obliquity: x toward the node, z toward the pole.
    const mat3d pole =
        mat3d_mul(mat3d_rotation_x((d0 - 90) * degree), mat3d_rotation_z((-a0 - 90) * degree));
    const vec3d u = mat3d_mul_vec3d(pole, j2000_eq);
    return wrap_degrees(std::atan2(u.y, u.x) / degree);
}

double local_sidereal_time_deg(double jd_ut, double east_longitude_deg) {
    const vec3d meridian = body_surface_direction(0, east_longitude_deg, 2);
    const vec3d equatorial =
        mat3d_mul_vec3d(mat3d_rotation_x(body_obliquity_rad), meridian);  // ecliptic -> equator
    const vec3d of_date = mat3d_mul_vec3d(
        mat3d_transpose(mean_equator_of_date_to_j2000((jd_ut - j2000) / 36525.0)), equatorial);
    return wrap_degrees(std::atan2(of_date.y, of_date.x) / degree);
}
