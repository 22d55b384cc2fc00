#include "solar_system/moon_series.h"

#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/earth_rotation.h"

#include <cmath>
#include <span>

// The lunar series: every term is amplitude sin(phase + rate t) (cosine for the parallax), degrees,
// t in Julian years of ephemeris time from 1975 Jan 1.0 (JD 2442412.5).
//
// Beyond the first rows of the longitude and latitude tables, the rows are the periodic terms of
// the truncated ELP-2000/82 of Meeus, Astronomical Algorithms, 2nd ed., ch. 47 (tables 47.A
// and 47.B and the additive terms A1, A2, A3, L'-F, L'), converted thus: amplitude = |coefficient|
// in degrees with the eccentricity factor E taken at J2000 (E = 1, the middle of 1900-2100); phase
// = the argument's value at JD 2442412.5 from the linear parts of Meeus's D, M, M', F and L', plus
// 180 where the coefficient is negative; rate = the argument's linear rate in degrees per Julian
// year (Meeus's rate per century / 100). Longitude: table 47.A without its main term, plus the
// three additive terms, 61 rows. Latitude: Meeus's A1 - F and A1 + F terms are carried by the A1
// row of the latitude-argument terms and left out; the node row there already yields -0.001195 sin
// L' and -0.001195 sin(L'-2F), so the L' row takes the rest of Meeus's -0.002235 and an L'-2F row
// cancels the other; Meeus's terms below 0.0003 deg are dropped to keep 46 rows.

namespace {

struct moon_term {
    double amplitude;  // degrees
    double phase;      // degrees at the epoch
    double rate;       // degrees per Julian year
};

constexpr double series_epoch_jd = 2442412.5;

constexpr moon_term longitude_terms[] = {
    {1.274, 107.248, -4133.3536},       // 2D-M' (evection)
    {0.6583, 51.668, 8905.3422},        // 2D (variation)
    {0.2136, 317.831, 9543.9773},       // 2M'
    {0.1856, 176.531, 359.9905},        // M (annual equation)
    {0.114332, 292.4621, 9664.04035},   // 2F
    {0.058793, 93.8373, -638.63512},    // 2D-2M'
    {0.057066, 76.2180, 3773.36305},    // 2D-M-M'
    {0.053322, 30.5831, 13677.33090},   // 2D+M'
    {0.045758, 55.1333, 8545.35173},    // 2D-M
    {0.040923, 197.6193, -4411.99817},  // M-M'
    {0.034720, 25.8339, 4452.67111},    // D
    {0.030383, 155.4498, 5131.97918},   // M+M'
    {0.015327, 299.2058, -758.69812},   // 2D-2F
    {0.012528, 271.3773, 14436.02903},  // M'+2F
    {0.010980, 226.4532, -4892.05168},  // M'-2F
    {0.010675, 124.4203, 13038.69578},  // 4D-M'
    {0.010034, 296.7458, 14315.96603},  // 3M'
    {0.008548, 145.5051, 8266.70711},   // 4D-2M'
    {0.007888, 249.2871, 4493.34406},   // 2D+M-M'
    {0.006766, 228.2023, 9265.33273},   // 2D+M
    {0.005163, 46.9186, -319.31756},    // D-M'
    {0.004987, 202.3684, 4812.66162},   // D+M
    {0.004036, 34.0486, 13317.34040},   // 2D-M+M'
    {0.003994, 9.4984, 18449.31958},    // 2D+2M'
    {0.003861, 103.3356, 17810.68446},  // 4D
    {0.003665, 114.9220, -5410.62380},  // 2D-3M'
    {0.002689, 218.7040, -9183.98685},  // M-2M'
    {0.002602, 5.2146, 13797.39390},    // 2D-M'+2F
    {0.002390, 97.3027, -998.62562},    // 2D-M-2M'
    {0.002348, 4.7492, 9224.65979},     // D+M'
    {0.002236, 58.5987, 8185.36122},    // 2D-2M
    {0.002120, 134.3651, 9903.96785},   // M+2M'
    {0.002069, 173.0691, 719.98101},    // 2M
    {0.002048, 79.6835, 3413.37255},    // 2D-2M-M'
    {0.001773, 98.1210, 4013.29055},    // 2D+M'-2F
    {0.001595, 344.1299, 18569.38258},  // 2D+2F
    {0.001215, 127.8858, 12678.70528},  // 4D-M-M'
    {0.001110, 250.2926, 19208.01770},  // 2M'+2F
    {0.000892, 98.5864, 8586.02467},    // 3D-M'
    {0.000810, 207.1176, 14037.32141},  // 2D+M+M'
    {0.000759, 148.9705, 7906.71660},   // 4D-M-2M'
    {0.000713, 194.1538, -4052.00767},  // 2M-M'
    {0.000700, 245.8216, 4853.33456},   // 2D+2M-M'
    {0.000691, 90.3718, -278.64462},    // 2D+M-2M'
    {0.000596, 302.6712, -1118.68863},  // 2D-M-2F
    {0.000549, 82.2509, 22582.67313},   // 4D+M'
    {0.000537, 275.6611, 19087.95470},  // 4M'
    {0.000520, 106.8011, 17450.69395},  // 4D-M
    {0.000487, 68.0033, -5091.30624},   // D-2M'
    {0.000399, 115.7403, -398.70762},   // 2D+M-2F
    {0.000381, 25.3685, -120.06300},    // 2M'-2F
    {0.000351, 181.2837, 9584.65029},   // D+M+M'
    {0.000340, 119.6712, 3814.03599},   // 3D-2M'
    {0.000330, 166.5898, 3494.71843},   // 4D-3M'
    {0.000327, 12.9638, 18089.32908},   // 2D-M+2M'
    {0.000323, 151.9844, 5491.96968},   // 2M+M'
    {0.000299, 223.4532, 40.67294},     // D+M-M'
    {0.000294, 348.4136, 23221.30825},  // 2D+3M'
    {0.003958, 86.7832, 1.31849},       // A1 (Venus)
    {0.001962, 248.6446, -19.34136},    // L'-F
    {0.000318, 100.6156, 4792.64290},   // A2 (Jupiter)
};

// Added to the argument of the main anomaly term.
constexpr moon_term longitude_argument_terms[] = {
    {0.004, 93.8, -1.33},
    {0.002, 248.6, -19.34},
    {0.0006, 66.0, 0.2},
    {0.0006, 249.0, -19.3},
};

constexpr moon_term latitude_terms[] = {
    {0.2806, 215.147, 9604.0088},        // M'+F
    {0.2777, 77.316, 60.0316},           // M'-F
    {0.173237, 175.4368, 4073.32205},    // 2D-F
    {0.055413, 308.9836, 8965.37373},    // 2D-M'+F
    {0.046271, 196.5215, -698.66662},    // 2D-M'-F
    {0.032573, 287.8988, 13737.36240},   // 2D+F
    {0.017198, 194.0616, 14375.99753},   // 2M'+F
    {0.009266, 154.3521, 8845.31073},    // 2D+M'-F
    {0.008822, 81.5995, 4711.95717},     // 2M'-F
    {0.008216, 178.9022, 3713.33155},    // 2D-M-F
    {0.004324, 217.6062, -5470.65530},   // 2D-2M'-F
    {0.004200, 266.8141, 18509.35108},   // 2D+M'+F
    {0.003359, 351.9713, 4433.31256},    // 2D+M-F
    {0.002463, 312.4490, 8605.38323},    // 2D-M-M'+F
    {0.002211, 291.3643, 13377.37190},   // 2D-M+F
    {0.002065, 199.9870, -1058.65713},   // 2D-M-M'-F
    {0.001870, 321.3882, -9244.01835},   // M-M'-F
    {0.001828, 248.1893, 8206.67561},    // 4D-M'-F
    {0.001794, 52.7656, 5192.01068},     // M+F
    {0.001749, 168.6931, 14496.06053},   // 3F
    {0.001565, 73.8503, 420.02200},      // M-M'+F
    {0.001491, 262.0649, 9284.69129},    // D+F
    {0.001475, 31.6808, 9963.99935},     // M+M'+F
    {0.001410, 279.2188, 299.95900},     // M+M'-F
    {0.001344, 300.3035, -4472.02967},   // M-F
    {0.001335, 149.6029, -379.34906},    // D-F
    {0.001195, 12.4136, -4851.36154},    // L'-2F
    {0.001107, 172.9769, 19147.98620},   // 3M'+F
    {0.001040, 304.8756, 4812.67881},    // L' (part)
    {0.001021, 227.1046, 12978.66428},   // 4D-F
    {0.000833, 0.6514, 17870.71596},     // 4D-M'+F
    {0.000777, 350.2222, -9724.07185},   // M'-3F
    {0.000671, 21.7361, 13098.72728},    // 4D-2M'+F
    {0.000607, 62.9747, -5590.71830},    // 2D-3F
    {0.000596, 133.2673, 13617.29940},   // 2D+2M'-F
    {0.000491, 157.8175, 8485.32022},    // 2D-M+M'-F
    {0.000451, 150.0683, 4193.38505},    // 2D-2M'+F
    {0.000439, 60.5148, 9483.94585},     // 3M'-F
    {0.000422, 245.7294, 23281.33975},   // 2D+2M'+F
    {0.000421, 238.6909, -10242.64397},  // 2D-3M'-F
    {0.000382, 220.3586, 4812.66484},    // A3
    {0.000366, 125.5181, 9325.36423},    // 2D+M-M'+F
    {0.000351, 104.4334, 14097.35291},   // 2D+M+F
    {0.000331, 339.5666, 22642.70463},   // 4D+F
    {0.000315, 270.2796, 18149.36058},   // 2D-M+M'+F
    {0.000302, 182.3677, 3353.34105},    // 2D-2M-F
};

// Added to the argument of the main latitude term.
constexpr moon_term latitude_argument_terms[] = {
    {0.0267, 68.64, -19.341}, {0.0043, 342.0, -19.36}, {0.004, 93.8, -1.33},
    {0.002, 248.6, -19.34},   {0.0005, 358.0, -19.4},
};

// Cosine terms of the horizontal parallax.
constexpr moon_term parallax_terms[] = {
    {0.0518, 338.92, 4771.989}, {0.0095, 287.2, -4133.35}, {0.0078, 51.7, 8905.34},
    {0.0028, 317.8, 9543.98},   {0.0009, 31.0, 13677.3},   {0.0005, 305.0, -8545.4},
    {0.0004, 284.0, -3773.4},   {0.0003, 342.0, 4412.0},
};

constexpr double degree = 3.14159265358979323846 / 180.0;
constexpr double arcsecond = degree / 3600.0;
// Obliquity of the J2000 ecliptic used by the lunar series, radians.
constexpr double obliquity_j2000 = 0.4090926006005829;

// Reduced to one turn first: the arguments reach 10^6 degrees.
double reduce_deg(double x) {
    return x - 360.0 * std::floor(x / 360.0);
}
double sin_deg(double x) {
    return std::sin(reduce_deg(x) * degree);
}
double cos_deg(double x) {
    return std::cos(reduce_deg(x) * degree);
}

double sum_sines(std::span<const moon_term> terms, double t) {
    double sum = 0;
    for (const moon_term& term : terms) sum += term.amplitude * sin_deg(term.phase + term.rate * t);
    return sum;
}

double sum_cosines(std::span<const moon_term> terms, double t) {
    double sum = 0;
    for (const moon_term& term : terms) sum += term.amplitude * cos_deg(term.phase + term.rate * t);
    return sum;
}

// t in Julian years of ephemeris time from the series' epoch.
moon_ecliptic series_at(double t) {
    const double a = sum_sines(longitude_argument_terms, t);
    const double b = sum_sines(latitude_argument_terms, t);
    const double longitude = 124.8754 + 4812.67881 * t +
                             6.2887 * sin_deg(338.915 + 4771.9886 * t + a) +
                             sum_sines(longitude_terms, t);
    const double latitude =
        5.1282 * sin_deg(236.231 + 4832.0202 * t + b) + sum_sines(latitude_terms, t);
    const double parallax = 0.9507 + sum_cosines(parallax_terms, t);
    moon_ecliptic m;
    m.longitude_deg = std::fmod(longitude, 360.0);
    if (m.longitude_deg < 0) m.longitude_deg += 360.0;
    m.latitude_deg = latitude;
    m.distance_km = earth_equatorial_radius_km / (parallax * degree);
    return m;
}

// Ecliptic of date to the J2000 ecliptic, through the equator of date and the IAU 2006
// precession angles (Capitaine et al. 2003, A&A 412, 567; arcseconds, T in Julian centuries).
mat3d ecliptic_of_date_to_scene(double jd) {
    const double T = (jd - 2451545.0) / 36525.0;
    const double T2 = T * T, T3 = T2 * T, T4 = T3 * T, T5 = T4 * T;
    const double eps = (84381.406 - 46.836769 * T - 0.0001831 * T2 + 0.0020034 * T3 - 5.76e-7 * T4 -
                        4.34e-8 * T5) *
                       arcsecond;
    const mat3d precession = mean_equator_of_date_to_j2000(T);
    return mat3d_mul(mat3d_mul(mat3d_rotation_x(-obliquity_j2000), precession),
                     mat3d_rotation_x(eps));
}

double years_from_epoch(double jd) {
    return (jd - series_epoch_jd) / 365.25;
}

// The series' ephemeris time, in years from its epoch, for a Julian date (UT).
double ephemeris_years(double jd) {
    const double t = years_from_epoch(jd);
    return t + (0.0317 * t + 1.43) * 1e-6;
}

}  // namespace

moon_ecliptic moon_ecliptic_of_date(double jd_et) {
    return series_at(years_from_epoch(jd_et));
}

double moon_series_delta_t_days(double jd) {
    return (ephemeris_years(jd) - years_from_epoch(jd)) * 365.25;
}

vec3d moon_position(double jd) {
    const moon_ecliptic m = series_at(ephemeris_years(jd));
    const double cb = std::cos(m.latitude_deg * degree);
    const vec3d of_date{m.distance_km * cb * std::cos(m.longitude_deg * degree),
                        m.distance_km * cb * std::sin(m.longitude_deg * degree),
                        m.distance_km * std::sin(m.latitude_deg * degree)};
    return mat3d_mul_vec3d(ecliptic_of_date_to_scene(jd), of_date);
}
