#include "solar_system/moon_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180.0;

double sin_deg(double x) {
    return std::sin(std::fmod(x, 360.0) * degree);
}
double cos_deg(double x) {
    return std::cos(std::fmod(x, 360.0) * degree);
}

double wrap180(double x) {
    x = std::fmod(x + 180.0, 360.0);
    if (x < 0) x += 360.0;
    return x - 180.0;
}

// Reference: Meeus, Astronomical Algorithms, 2nd ed., ch. 47 (truncated ELP-2000/82), with its
// own mean elements (47.1-47.5), eccentricity factor and tables 47.A/47.B in their multiplier
// form; longitude, latitude in degrees (mean equinox of date), distance in km, at a JDE.
struct multiplier_row {
    int d, m, mp, f;
    long sigma_l, sigma_r;
};
struct latitude_row {
    int d, m, mp, f;
    long sigma_b;
};

const multiplier_row table_47a[] = {
    {0, 0, 1, 0, 6288774, -20905355},
    {2, 0, -1, 0, 1274027, -3699111},
    {2, 0, 0, 0, 658314, -2955968},
    {0, 0, 2, 0, 213618, -569925},
    {0, 1, 0, 0, -185116, 48888},
    {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},
    {2, -1, -1, 0, 57066, -152138},
    {2, 0, 1, 0, 53322, -170733},
    {2, -1, 0, 0, 45758, -204586},
    {0, 1, -1, 0, -40923, -129620},
    {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},
    {2, 0, 0, -2, 15327, 10321},
    {0, 0, 1, 2, -12528, 0},
    {0, 0, 1, -2, 10980, 79661},
    {4, 0, -1, 0, 10675, -34782},
    {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},
    {2, 1, -1, 0, -7888, 24208},
    {2, 1, 0, 0, -6766, 30824},
    {1, 0, -1, 0, -5163, -8379},
    {1, 1, 0, 0, 4987, -16675},
    {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},
    {4, 0, 0, 0, 3861, -11650},
    {2, 0, -3, 0, 3665, 14403},
    {0, 1, -2, 0, -2689, -7003},
    {2, 0, -1, 2, -2602, 0},
    {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322},
    {2, -2, 0, 0, 2236, -9884},
    {0, 1, 2, 0, -2120, 5751},
    {0, 2, 0, 0, -2069, 0},
    {2, -2, -1, 0, 2048, -4950},
    {2, 0, 1, -2, -1773, 4130},
    {2, 0, 0, 2, -1595, 0},
    {4, -1, -1, 0, 1215, -3958},
    {0, 0, 2, 2, -1110, 0},
    {3, 0, -1, 0, -892, 3258},
    {2, 1, 1, 0, -810, 2616},
    {4, -1, -2, 0, 759, -1897},
    {0, 2, -1, 0, -713, -2117},
    {2, 2, -1, 0, -700, 2354},
    {2, 1, -2, 0, 691, 0},
    {2, -1, 0, -2, 596, 0},
    {4, 0, 1, 0, 549, -1423},
    {0, 0, 4, 0, 537, -1117},
    {4, -1, 0, 0, 520, -1571},
    {1, 0, -2, 0, -487, -1739},
    {2, 1, 0, -2, -399, 0},
    {0, 0, 2, -2, -381, -4421},
    {1, 1, 1, 0, 351, 0},
    {3, 0, -2, 0, -340, 0},
    {4, 0, -3, 0, 330, 0},
    {2, -1, 2, 0, 327, 0},
    {0, 2, 1, 0, -323, 1165},
    {1, 1, -1, 0, 299, 0},
    {2, 0, 3, 0, 294, 0},
    {2, 0, -1, -2, 0, 8752},
};

const latitude_row table_47b[] = {
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602},  {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},   {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},   {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},  {2, -1, -1, 1, 2463},  {2, -1, 0, 1, 2211},
    {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870}, {4, 0, -1, -1, 1828},  {0, 1, 0, 1, -1794},
    {0, 0, 0, 3, -1749},   {0, 1, -1, 1, -1565},  {1, 0, 0, 1, -1491},   {0, 1, 1, 1, -1475},
    {0, 1, 1, -1, -1410},  {0, 1, 0, -1, -1344},  {1, 0, 0, -1, -1335},  {0, 0, 3, 1, 1107},
    {4, 0, 0, -1, 1021},   {4, 0, -1, 1, 833},    {0, 0, 1, -3, 777},    {4, 0, -2, 1, 671},
    {2, 0, 0, -3, 607},    {2, 0, 2, -1, 596},    {2, -1, 1, -1, 491},   {2, 0, -2, 1, -451},
    {0, 0, 3, -1, 439},    {2, 0, 2, 1, 422},     {2, 0, -3, -1, 421},   {2, 1, -1, 1, -366},
    {2, 1, 0, 1, -351},    {4, 0, 0, 1, 331},     {2, -1, 1, 1, 315},    {2, -2, 0, -1, 302},
    {0, 0, 1, 3, -283},    {2, 1, 1, -1, -229},   {1, 1, 0, -1, 223},    {1, 1, 0, 1, 223},
    {0, 1, -2, -1, -220},  {2, 1, -1, -1, -220},  {1, 0, 1, 1, -185},    {2, -1, -2, -1, 181},
    {0, 1, 2, 1, -177},    {4, 0, -2, -1, 176},   {4, -1, -1, -1, 166},  {1, 0, 1, -1, -164},
    {4, 0, 1, -1, 132},    {1, 0, -1, -1, -119},  {4, -1, 0, -1, 115},   {2, -2, 0, 1, 107},
};

struct reference_moon {
    double longitude_deg, latitude_deg, distance_km;
};

reference_moon meeus_moon(double jde) {
    const double T = (jde - 2451545.0) / 36525.0;
    const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
    const double lp =
        218.3164477 + 481267.88123421 * T - 0.0015786 * T2 + T3 / 538841 - T4 / 65194000;
    const double d =
        297.8501921 + 445267.1114034 * T - 0.0018819 * T2 + T3 / 545868 - T4 / 113065000;
    const double m = 357.5291092 + 35999.0502909 * T - 0.0001536 * T2 + T3 / 24490000;
    const double mp =
        134.9633964 + 477198.8675055 * T + 0.0087414 * T2 + T3 / 69699 - T4 / 14712000;
    const double f =
        93.2720950 + 483202.0175233 * T - 0.0036539 * T2 - T3 / 3526000 + T4 / 863310000;
    const double a1 = 119.75 + 131.849 * T, a2 = 53.09 + 479264.290 * T,
                 a3 = 313.45 + 481266.484 * T;
    const double e = 1 - 0.002516 * T - 0.0000074 * T2;
    double sl = 0, sr = 0, sb = 0;
    for (const auto& row : table_47a) {
        const double arg = row.d * d + row.m * m + row.mp * mp + row.f * f;
        const double factor = std::pow(e, std::abs(row.m));
        sl += row.sigma_l * factor * sin_deg(arg);
        sr += row.sigma_r * factor * cos_deg(arg);
    }
    for (const auto& row : table_47b)
        sb += row.sigma_b * std::pow(e, std::abs(row.m)) *
              sin_deg(row.d * d + row.m * m + row.mp * mp + row.f * f);
    sl += 3958 * sin_deg(a1) + 1962 * sin_deg(lp - f) + 318 * sin_deg(a2);
    sb += -2235 * sin_deg(lp) + 382 * sin_deg(a3) + 175 * sin_deg(a1 - f) + 175 * sin_deg(a1 + f) +
          127 * sin_deg(lp - mp) - 115 * sin_deg(lp + mp);
    return {std::fmod(lp + sl / 1e6, 360.0), sb / 1e6, 385000.56 + sr / 1000};
}

// Geometric longitude of the Sun, mean equinox of date, degrees (Meeus ch. 25, low accuracy).
double sun_longitude(double jde) {
    const double T = (jde - 2451545.0) / 36525.0;
    const double l0 = 280.46646 + 36000.76983 * T + 0.0003032 * T * T;
    const double m = 357.52911 + 35999.05029 * T - 0.0001537 * T * T;
    const double c = (1.914602 - 0.004817 * T - 0.000014 * T * T) * sin_deg(m) +
                     (0.019993 - 0.000101 * T) * sin_deg(2 * m) + 0.000289 * sin_deg(3 * m);
    return l0 + c;
}

// Ecliptic of date to the J2000 ecliptic with the IAU 1976 precession (Lieske 1977, as in Meeus
// ch. 21) and obliquity (Meeus 22.2), written with coordinate-axis rotations R1, R3, R2.
std::vector<double> axis_rotation(int axis, double angle, const std::vector<double>& v) {
    const double c = std::cos(angle), s = std::sin(angle);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    std::vector<double> r = v;
    r[i] = c * v[i] + s * v[j];
    r[j] = -s * v[i] + c * v[j];
    return r;
}

std::vector<double> to_j2000_ecliptic(const reference_moon& m, double jde) {
    const double T = (jde - 2451545.0) / 36525.0;
    const double as = degree / 3600.0;
    const double eps = (84381.448 - 46.8150 * T - 0.00059 * T * T + 0.001813 * T * T * T) * as;
    const double zeta = (2306.2181 * T + 0.30188 * T * T + 0.017998 * T * T * T) * as;
    const double z = (2306.2181 * T + 1.09468 * T * T + 0.018203 * T * T * T) * as;
    const double theta = (2004.3109 * T - 0.42665 * T * T - 0.041833 * T * T * T) * as;
    const double l = m.longitude_deg * degree, b = m.latitude_deg * degree;
    std::vector<double> v{m.distance_km * std::cos(b) * std::cos(l),
                          m.distance_km * std::cos(b) * std::sin(l), m.distance_km * std::sin(b)};
    v = axis_rotation(0, -eps, v);  // ecliptic to equator of date
    // Equator of date to J2000: the transpose of R3(-z) R2(theta) R3(-zeta).
    v = axis_rotation(2, z, v);
    v = axis_rotation(1, -theta, v);
    v = axis_rotation(2, zeta, v);
    return axis_rotation(0, 84381.448 * as, v);  // J2000 equator to J2000 ecliptic
}

double angle_between_deg(const std::vector<double>& a, const vec3d& b) {
    const double dot = a[0] * b.x + a[1] * b.y + a[2] * b.z;
    const double cx = a[1] * b.z - a[2] * b.y, cy = a[2] * b.x - a[0] * b.z,
                 cz = a[0] * b.y - a[1] * b.x;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot) / degree;
}

// Dates spread evenly over 1900-2100 with a random phase in each step, so that every term is met at
// many arguments.
std::vector<double> dates_1900_to_2100() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> dates;
    const double first = 2415020.5, last = 2488069.5;
    const int count = 3000;
    for (int i = 0; i < count; ++i) dates.push_back(first + (i + u(rng)) * (last - first) / count);
    return dates;
}

}  // namespace

// Meeus's worked example 47.a: 1992 April 12, 0h TD.
TEST(moon_series, matches_the_worked_example) {
    const double jde = 2448724.5;
    const reference_moon ref = meeus_moon(jde);
    EXPECT_NEAR(wrap180(ref.longitude_deg - 133.162655), 0.0, 1e-6);
    EXPECT_NEAR(ref.latitude_deg, -3.229126, 1e-6);
    EXPECT_NEAR(ref.distance_km, 368409.7, 0.1);

    const moon_ecliptic m = moon_ecliptic_of_date(jde);
    EXPECT_NEAR(wrap180(m.longitude_deg - 133.162655), 0.0, 0.01);
    EXPECT_NEAR(m.latitude_deg, -3.229126, 0.01);
    EXPECT_NEAR(m.distance_km / 368409.7, 1.0, 0.002);
}

// The eight parallax terms alone leave up to 0.16 % in distance (the missing 2D-2M', D and M+M'
// terms are 100-250 km each), but 0.04 % on average.
TEST(moon_series, follows_the_lunar_theory_from_1900_to_2100) {
    double worst_longitude = 0, worst_latitude = 0, worst_distance = 0, sum_distance2 = 0;
    const std::vector<double> dates = dates_1900_to_2100();
    for (double jde : dates) {
        const moon_ecliptic m = moon_ecliptic_of_date(jde);
        const reference_moon ref = meeus_moon(jde);
        worst_longitude =
            std::max(worst_longitude, std::abs(wrap180(m.longitude_deg - ref.longitude_deg)));
        worst_latitude = std::max(worst_latitude, std::abs(m.latitude_deg - ref.latitude_deg));
        const double relative = m.distance_km / ref.distance_km - 1.0;
        worst_distance = std::max(worst_distance, std::abs(relative));
        sum_distance2 += relative * relative;
        ASSERT_GE(m.longitude_deg, 0.0);
        ASSERT_LT(m.longitude_deg, 360.0);
    }
    EXPECT_LT(worst_longitude, 0.01);
    EXPECT_LT(worst_latitude, 0.01);
    EXPECT_LT(worst_distance, 0.002);
    EXPECT_LT(std::sqrt(sum_distance2 / dates.size()), 0.001);
}

// Published instants of lunar phases (Meeus examples 49.a and 49.b, TD), where the Moon's longitude
// minus the Sun's apparent longitude (aberration -20.5") is 0 or 270 degrees.
TEST(moon_series, keeps_published_lunar_phases) {
    struct phase_case {
        double jde;
        double elongation_deg;
    };
    const phase_case cases[] = {
        {2443192.65118, 0.0},    // new Moon, 1977 February 18, 3h37m42s TD
        {2467636.49186, 270.0},  // last quarter, 2044 January 21, 23h48m TD
    };
    for (const phase_case& c : cases) {
        const double sun = sun_longitude(c.jde) - 20.4898 / 3600.0;
        const double elongation = moon_ecliptic_of_date(c.jde).longitude_deg - sun;
        EXPECT_NEAR(wrap180(elongation - c.elongation_deg), 0.0, 0.015) << c.jde;
    }
}

// The scene frame is the J2000 ecliptic: the series of date, precessed independently, agrees.
TEST(moon_position, is_in_the_j2000_ecliptic_frame) {
    for (double jd : {2415020.5, 2433282.5, 2448724.5, 2451545.0, 2469807.5, 2488069.5}) {
        const double jde = jd + moon_series_delta_t_days(jd);
        const moon_ecliptic of_date = moon_ecliptic_of_date(jde);
        const std::vector<double> expected = to_j2000_ecliptic(
            {of_date.longitude_deg, of_date.latitude_deg, of_date.distance_km}, jde);
        const vec3d p = moon_position(jd);
        EXPECT_LT(angle_between_deg(expected, p), 1e-4) << jd;
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), of_date.distance_km, 1e-6) << jd;
    }
}

// End to end from a UT date: the worked example's TD instant less the published Delta T of 1992
// (about 58.6 s), its position precessed to J2000.
TEST(moon_position, places_the_worked_example) {
    const double jde = 2448724.5;
    const double jd = jde - 58.6 / 86400.0;
    const std::vector<double> expected = to_j2000_ecliptic({133.162655, -3.229126, 368409.7}, jde);
    const vec3d p = moon_position(jd);
    EXPECT_LT(angle_between_deg(expected, p), 0.01);
    const double lon = std::atan2(p.y, p.x) / degree;
    // Precession from 1992.3 to J2000 raises the longitude by about 0.108 degrees.
    EXPECT_NEAR(wrap180(lon - (133.162655 + 0.108)), 0.0, 0.012);
}
