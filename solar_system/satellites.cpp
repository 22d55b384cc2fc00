/*
 * Turns a Julian date into scene positions and orbit frames for the Moon and the satellites with
 * element rows, and answers lookups about them. For a row, the periapsis and node are advanced to
 * the date, a rotation from the orbital plane to the ecliptic is built, Kepler's equation is
 * solved in that plane, and the rotated offset is added to the parent planet. Results live in the
 * shared solar_system state, which the lookups and orbit curves read back. Planet positions and
 * pole frames must be current before update_satellites runs. Satellite 0, the Moon, has no row and
 * takes its own branch.
 */
#include "solar_system/satellites.h"

#include <cmath>

#include "foundation/astro.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/galilean_terms.h"
#include "solar_system/moon_series.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"

// Mean orbital elements of the planetary satellites (JPL Solar System Dynamics, "Planetary
// Satellite Mean Elements"): km, degrees, degrees per day, precession periods in years.
// Io's and Europa's periapses are held by the Laplace resonance at the conjunction longitudes,
// which regress: their periapsis periods carry a minus sign. The four Galilean rows are the
// precessing ellipses, on their Laplace planes, that together with the periodic terms of
// solar_system/galilean_terms.h fit Lieske's E5 theory best over 1900-2100 (least squares on
// the jovicentric positions, every element and rate free).
// clang-format off
const std::array<satellite_element_row, 44> satellite_elements = {{
    {3, 2433282.5, 9380, 0.0151, 150.247, 92.474, 1.075, 207.207, 1128.8444155, 1.131, 2.262, 'L', 317.724, 52.924},  // 1 Phobos
    {3, 2433282.5, 23460, 0.0002, 290.496, 296.23, 1.793, 22.9, 285.1618919, 26.892, 54.536, 'L', 316.7, 53.564},  // 2 Deimos
    {4, 2450464.5, 421765.6, 0.0041261, 84.42138, 341.93237, 0.03668, 43.74178, 203.4889557963, -1.6245393, 7.4221612, 'L', 268.05331, 64.49685},  // 3 Io
    {4, 2450464.5, 671049.4, 0.00931065, 88.82181, 170.9662, 0.46399, 219.32281, 101.374724859, -1.3943371, 30.2078447, 'L', 268.0793, 64.50969},  // 4 Europa
    {4, 2450464.5, 1070425.0, 0.0014392, 175.70751, 329.81241, 0.18569, 68.00151, 50.3176092964, 68.8552576, 137.1444009, 'L', 268.19817, 64.56862},  // 5 Ganymede
    {4, 2450464.5, 1882732.1, 0.00735297, 39.42464, 181.87636, 0.26632, 311.46794, 21.5710712413, 277.4582079, 575.8823344, 'L', 268.75117, 64.83404},  // 6 Callisto
    {4, 2450464.5, 181400, 0.0031, 147.025, 190.516, 0.388, 112.472, 722.6317141, 0.196, 0.394, 'L', 268.057, 64.494},  // 7 Amalthea
    {4, 2450464.5, 221900, 0.0177, 233.544, 136.441, 1.07, 235.925, 533.7002513, 0.398, 0.797, 'L', 268.057, 64.494},  // 8 Thebe
    {4, 2450464.5, 129000, 0.0018, 328.047, 135.673, 0.054, 228.378, 1206.9988064, 0.058, 0.116, 'L', 268.057, 64.496},  // 9 Adrastea
    {4, 2450464.5, 128000, 0.0012, 297.177, 276.047, 0.019, 146.912, 1221.2545982, 0.057, 0.115, 'L', 268.057, 64.496},  // 10 Metis
    {4, 2451544.5, 11461000, 0.1623, 331.995, 68.721, 27.496, 57.245, 1.4367718, 137.16, 282.9, 'L', 275.667, 67.429},  // 11 Himalia
    {4, 2451544.5, 11741000, 0.2174, 143.591, 332.962, 26.627, 109.373, 1.3865491, 126.42, 252.49, 'L', 273.2, 68.246},  // 12 Elara
    {4, 2451544.5, 23624000, 0.409, 170.45, 280.193, 151.431, 312.99, 0.4841107, 80.83, 81.01, 'L', 273.44, 67.645},  // 13 Pasiphae
    {4, 2451544.5, 23939000, 0.2495, 346.394, 168.397, 158.109, 303.081, 0.4743709, 89.27, 87.54, 'L', 273.266, 66.88},  // 14 Sinope
    {4, 2451544.5, 11717000, 0.1124, 49.486, 329.121, 28.302, 5.528, 1.3888799, 131.52, 299.88, 'L', 271.356, 67.115},  // 15 Lysithea
    {4, 2451544.5, 23404000, 0.2533, 28.199, 234.027, 164.907, 113.738, 0.4903509, 81.06, 88.53, 'L', 272.62, 66.689},  // 16 Carme
    {4, 2451544.5, 21276000, 0.2435, 100.619, 248.793, 148.889, 7.615, 0.5716368, 140.85, 108.96, 'L', 279.087, 66.152},  // 17 Ananke
    {4, 2451544.5, 11165000, 0.1636, 272.349, 228.076, 27.457, 217.137, 1.4942498, 142.57, 296.66, 'L', 271.668, 66.848},  // 18 Leda
    {5, 2451179.5, 185600, 0.0206, 322.864, 100.173, 1.566, 177.457, 381.9945625, 0.493, 0.987, 'L', 40.57, 83.535},  // 19 Mimas
    {5, 2451179.5, 238100, 0.0001, 334.689, 162.044, 0.01, 137.077, 262.7319034, 1.186, 2.373, 'L', 40.577, 83.54},  // 20 Enceladus
    {5, 2451179.5, 294700, 0.0001, 149.166, 28.755, 0.168, 149.174, 190.697905, 2.489, 4.98, 'L', 40.874, 83.535},  // 21 Tethys
    {5, 2451179.5, 377400, 0.0002, 173.999, 109.204, 0.002, 57.741, 131.5349292, 5.85, 11.704, 'L', 40.54, 83.543},  // 22 Dione
    {5, 2451179.5, 527100, 0.0009, 205.869, 238.732, 0.327, 1.095, 79.6900463, 17.908, 35.82, 'L', 40.362, 83.556},  // 23 Rhea
    {5, 2451179.5, 1221900, 0.0288, 172.749, 192.132, 1.634, 44.046, 22.5769747, 581.68, 3485.64, 'L', 27.259, 84.963},  // 24 Titan
    {5, 2451179.5, 1464100, 0.0175, 262.058, 52.956, 0.568, 273.863, 16.9199684, 118.82, 143.22, 'L', 36.643, 83.788},  // 25 Hyperion
    {5, 2451179.5, 3560800, 0.0284, 275.85, 350.306, 7.57, 75.583, 4.5379497, 1681.6, 3153.68, 'L', 288.577, 78.826},  // 26 Iapetus
    {5, 2451179.5, 12944300, 0.1644, 337.537, 174.569, 174.751, 237.143, 0.6566799, 489.73, 788.95, 'L', 275.631, 68.031},  // 27 Phoebe
    {5, 2444786.5, 151500, 0.0073, 27.852, 236.455, 0.165, 303.797, 518.2917182, 0.24, 0.482, 'L', 40.58, 83.54},  // 28 Janus
    {5, 2444786.5, 151400, 0.0205, 100.866, 55.972, 0.335, 335.006, 518.5457476, 0.24, 0.482, 'L', 40.58, 83.54},  // 29 Epimetheus
    {5, 2444786.5, 377400, 0.0001, 80.357, 10.033, 0.212, 10.214, 131.5349299, 2.564, 11.736, 'L', 40.564, 83.543},  // 30 Helene
    {5, 2444786.5, 294700, 0.001, 80.729, 7.907, 1.158, 126.124, 190.6979092, 2.486, 4.982, 'L', 40.575, 83.541},  // 31 Telesto
    {5, 2444786.5, 294700, 0.0005, 43.64, 201.815, 1.473, 209.184, 190.6979081, 2.486, 4.982, 'L', 40.569, 83.541},  // 32 Calypso
    {5, 2444786.5, 137700, 0, 0, 186.541, 0, 0, 598.3066574, 0.171, 0.344, 'L', 40.589, 83.525},  // 33 Atlas
    {5, 2444786.5, 139400, 0.0023, 212.854, 335.684, 0, 0, 587.2891702, 0.179, 0.359, 'L', 40.589, 83.525},  // 34 Prometheus
    {5, 2444786.5, 141700, 0.0044, 68.229, 13.918, 0, 0, 572.7889099, 0.19, 0.381, 'L', 40.589, 83.525},  // 35 Pandora
    {5, 2444786.5, 133600, 0, 0, 122.072, 0, 0, 626.044, 0, 0, 'L', 40.589, 83.525},  // 36 Pan
    {6, 2444239.5, 190900, 0.0012, 115.349, 39.481, 0.041, 22.394, 142.8356579, 28.788, 57.248, 'Q', 0, 0},  // 37 Ariel
    {6, 2444239.5, 266000, 0.0039, 84.709, 12.469, 0.128, 33.485, 86.8688879, 63.146, 126.951, 'Q', 0, 0},  // 38 Umbriel
    {6, 2444239.5, 436300, 0.0011, 284.4, 24.614, 0.079, 99.771, 41.3514246, 161.525, 195.369, 'Q', 0, 0},  // 39 Titania
    {6, 2444239.5, 583500, 0.0014, 104.4, 283.088, 0.068, 279.771, 26.7394888, 161.52, 195.37, 'Q', 0, 0},  // 40 Oberon
    {6, 2444239.5, 129900, 0.0013, 68.312, 311.33, 4.338, 326.438, 254.6906576, 8.913, 17.727, 'Q', 0, 0},  // 41 Miranda
    {7, 2447763.5, 354800, 0, 344.046, 264.775, 156.834, 172.431, 61.2601284, 397.516, 688.126, 'L', 299.358, 43.455},  // 42 Triton
    {7, 2447763.5, 5513400, 0.7512, 280.83, 359.341, 7.232, 334.762, 0.9996241, 7787.26, 9191.62, 'L', 270.113, 69.155},  // 43 Nereid
    {8, 2446600.5, 19410, 0.0002, 209.793, 259.96, 99.089, 223.015, 56.3623195, 0, 0, 'I', 0, 0},  // 44 Charon
}};
// clang-format on

namespace {

constexpr double pi = 3.14159265358979323846;
// Factor from degrees to radians for the rotation helpers; the element rows and the precession
// rates stay in degrees.
constexpr double degrees = pi / 180.0;
constexpr double days_per_year = 365.25;

// Indexed by satellite number with the Moon at 0, so entry i belongs to element row i - 1. The
// order must match satellite_radii_km and the ranges in is_major_satellite. A missing entry would
// still compile and leave null pointers at the end. Braces in the Japanese text hold the written
// form, then its reading after the bar.
const body_name satellite_names[satellite_count] = {
    {"Moon", "{月|つき}"},
    {"Phobos", "フォボス"},
    {"Deimos", "ダイモス"},
    {"Io", "イオ"},
    {"Europa", "エウロパ"},
    {"Ganymede", "ガニメデ"},
    {"Callisto", "カリスト"},
    {"Amalthea", "アマルテア"},
    {"Thebe", "テーベ"},
    {"Adrastea", "アドラステア"},
    {"Metis", "メティス"},
    {"Himalia", "ヒマリア"},
    {"Elara", "エララ"},
    {"Pasiphae", "パシファエ"},
    {"Sinope", "シノペ"},
    {"Lysithea", "リシテア"},
    {"Carme", "カルメ"},
    {"Ananke", "アナンケ"},
    {"Leda", "レダ"},
    {"Mimas", "ミマス"},
    {"Enceladus", "エンケラドゥス"},
    {"Tethys", "テティス"},
    {"Dione", "ディオネ"},
    {"Rhea", "レア"},
    {"Titan", "タイタン"},
    {"Hyperion", "ハイペリオン"},
    {"Iapetus", "イアペトゥス"},
    {"Phoebe", "フェーベ"},
    {"Janus", "ヤヌス"},
    {"Epimetheus", "エピメテウス"},
    {"Helene", "ヘレネ"},
    {"Telesto", "テレスト"},
    {"Calypso", "カリプソ"},
    {"Atlas", "アトラス"},
    {"Prometheus", "プロメテウス"},
    {"Pandora", "パンドラ"},
    {"Pan", "パン"},
    {"Ariel", "エアリエル"},
    {"Umbriel", "ウンブリエル"},
    {"Titania", "ティタニア"},
    {"Oberon", "オベロン"},
    {"Miranda", "ミランダ"},
    {"Triton", "トリトン"},
    {"Nereid", "ネレイド"},
    {"Charon", "カロン"},
};

// Indexed by planet number, the same numbering as the parent column of the element rows: 2 is
// Earth, 4 Jupiter, 8 Pluto. The length is repeated as the bound in planet_name, so the two must
// change together.
const body_name planet_names[11] = {
    {"Mercury", "{水星|すいせい}"},
    {"Venus", "{金星|きんせい}"},
    {"Earth", "{地球|ちきゅう}"},
    {"Mars", "{火星|かせい}"},
    {"Jupiter", "{木星|もくせい}"},
    {"Saturn", "{土星|どせい}"},
    {"Uranus", "{天王星|てんのうせい}"},
    {"Neptune", "{海王星|かいおうせい}"},
    {"Pluto", "{冥王星|めいおうせい}"},
    {"Sedna", "セドナ"},
    {"Eris", "エリス"},
};

// Three semi-axes per satellite, in the order of satellite_names; bodies treated as spheres repeat
// one value. The values are unmagnified, and the first of each row also feeds the culling radius
// of the scene list.
const vec3d satellite_radii_km[satellite_count] = {
    {1738.4, 1737.5, 1736.7},
    {13.4, 11.2, 9.2},
    {7.5, 6.1, 5.2},
    {1830, 1818.7, 1815.3},
    {1565, 1565, 1565},
    {2634, 2634, 2634},
    {2403, 2403, 2403},
    {131, 73, 67},
    {55, 55.5, 45},
    {13, 10, 8},
    {20, 20, 20},
    {85, 85, 85},
    {40, 40, 40},
    {18, 18, 18},
    {14, 14, 14},
    {12, 12, 12},
    {15, 15, 15},
    {10, 10, 10},
    {5, 5, 5},
    {209.1, 196.2, 191.4},
    {256.3, 247.3, 244.6},
    {535.6, 528.2, 525.8},
    {560, 560, 560},
    {764, 764, 764},
    {2575, 2575, 2575},
    {180, 140, 112.5},
    {718, 718, 718},
    {110, 110, 110},
    {97, 95, 77},
    {69, 55, 55},
    {18, 16, 15},
    {15, 12.5, 7.5},
    {15, 8, 8},
    {18.5, 17.2, 13.5},
    {74, 50, 34},
    {55, 44, 31},
    {10, 10, 10},
    {581.1, 577.9, 577.7},
    {584.7, 584.7, 584.7},
    {788.9, 788.9, 788.9},
    {761.4, 761.4, 761.4},
    {240.4, 234.2, 232.9},
    {1352.6, 1352.6, 1352.6},
    {170, 170, 170},
    {593, 593, 593},
};

// Accepts the Moon, so passing this check alone is not enough to read satellite_elements: index 0
// would give row -1. Code that reads rows handles 0 first or tests for i >= 1.
bool valid_satellite(int i) {
    return i >= 0 && i < satellite_count;
}

// Degrees per day from a period in years, keeping its sign. A zero period means no precession and
// must not reach the division. Mimas's periapsis period of 0.493 years is 180.07 days, which gives
// about 2.0 degrees per day; Io's -1.6245393 years gives -0.6067.
double rate_from_period(double period_years) {
    return period_years == 0 ? 0.0 : 360.0 / (period_years * days_per_year);
}

// The Moon's geocentric position, scene units, without magnification.
vec3d true_moon_offset(double jd) {
    // The series yields kilometres and the scene is in parsecs. Magnification is left to the
    // callers, because update_satellites stores this true offset as well as the enlarged one.
    return scale_vec3d(moon_position(jd), parsecs_per_km);
}

}  // namespace

// The Moon has no row, so it falls through to planet 2, Earth. Indices out of range get the same
// answer, which keeps the result usable as a planet index.
int satellite_parent(int i) {
    if (i >= 1 && i < satellite_count) return satellite_elements[i - 1].parent;
    return 2;
}

// Reads what the last update_satellites stored and computes nothing, so the position belongs to
// that update's date. An invalid index gives the zero vector, which cannot be told from a body at
// the scene origin.
vec3d satellite_position(int i) {
    return valid_satellite(i) ? solar_system.satellite_positions[i] : vec3d{};
}

// Difference of two stored positions, so both must come from the same date. For the Moon it
// includes the distance magnification that was applied when the position was stored; the
// unmagnified offset is in solar_system.moon_true_offset.
vec3d satellite_offset_from_parent(int i) {
    if (!valid_satellite(i)) return {};
    const vec3d s = solar_system.satellite_positions[i];
    const vec3d p = solar_system.planet_positions[satellite_parent(i)];
    return {s.x - p.x, s.y - p.y, s.z - p.z};
}

// Only the Moon is enlarged; for the others surface_view has no effect and the table row is
// returned as it stands. One factor scales all three axes, so the Moon's shape is kept. An invalid
// index gives zero axes.
vec3d satellite_semi_axes(int i, bool surface_view) {
    if (!valid_satellite(i)) return {};
    if (i != 0) return satellite_radii_km[i];
    const double f =
        surface_view ? magnification_factor(2) * magnification_factor(4) : magnification_factor(0);
    return scale_vec3d(satellite_radii_km[0], f);
}

// An invalid index yields two empty strings rather than null pointers, so the result can be used
// as text without a check.
body_name satellite_name(int i) {
    return valid_satellite(i) ? satellite_names[i] : body_name{"", ""};
}

body_name planet_name(int i) {
    return i >= 0 && i < 11 ? planet_names[i] : body_name{"", ""};
}

// The ranges follow the satellite numbering: 0 to 7 run from the Moon to Amalthea, 11 is Himalia,
// 19 to 24 run from Mimas to Titan and 37 to 44 from Ariel to Charon. Reordering the tables would
// silently change which bodies count. Indices out of range are not major.
bool is_major_satellite(int i) {
    return (i >= 0 && i <= 7) || i == 11 || (i >= 19 && i <= 24) || (i >= 37 && i <= 44);
}

// The periapsis rate keeps the sign of its tabulated period, but the node rate takes only the
// magnitude from the table and its direction from the inclination. The Moon and invalid indices
// get zero rates.
satellite_rates satellite_precession_rates(int i) {
    if (i < 1 || i >= satellite_count) return {0, 0, 0};
    const satellite_element_row& row = satellite_elements[i - 1];
    const double periapsis = rate_from_period(row.periapsis_period_years);
    // The node regresses along a prograde orbit and advances along a retrograde one (the
    // secular rate goes as -cos i for the planet's oblateness and the Sun alike).
    const double node =
        (row.inclination < 90 ? -1.0 : 1.0) * std::fabs(rate_from_period(row.node_period_years));
    // The row's n counts motion in longitude, which already contains the turning of node and
    // periapsis. satellite_orbit_frame applies those two turns, so they are taken off here to
    // avoid counting them twice. For Io, n = 203.48896, periapsis = -0.60671 and node = -0.13280
    // leave 204.22846 degrees per day.
    return {periapsis, node, row.n - periapsis - node};
}

// Rotation from the orbital plane, with x towards periapsis, to ecliptic axes at jd. It is built
// right to left: first the orbit within its reference plane, then that plane into the ecliptic.
// The Moon and invalid indices get a default mat3d.
mat3d satellite_orbit_frame(int i, double jd) {
    if (i < 1 || i >= satellite_count) return mat3d{};
    const satellite_element_row& row = satellite_elements[i - 1];
    const satellite_rates rates = satellite_precession_rates(i);
    // Days since the row's own epoch. Epochs differ between rows, even around one planet, so this
    // cannot be shared across a system.
    const double dt = jd - row.epoch;
    const double argument = row.periapsis_argument + dt * rates.periapsis;
    const double node = row.node + dt * rates.node;
    const mat3d r = euler_degrees_to_mat3d(node, row.inclination, argument);
    const mat3d& eq_to_ecl = celestial_frames().eq_to_ecl;
    switch (row.plane) {
        case 'I':
            return mat3d_mul(eq_to_ecl, r);
        case 'L': {
            // Sets up the Laplace plane from its pole: tilt by 90 - declination about x, then turn
            // by right ascension + 90 about z, where the plane crosses the equator. Io's pole at
            // 268.05, 64.50 gives a tilt of 25.50 and a turn of 358.05 degrees. The result is
            // equatorial, hence the further step to the ecliptic.
            const mat3d laplace = mat3d_mul(mat3d_rotation_z((row.pole_ra + 90) * degrees),
                                            mat3d_rotation_x((90 - row.pole_dec) * degrees));
            return mat3d_mul(eq_to_ecl, mat3d_mul(laplace, r));
        }
        case 'Q': {
            // Elements on the parent's equator are counted about the pole its spin turns
            // around; for a retrograde rotator (Uranus) that is the IAU south pole, so the
            // equator frame is turned half a turn about its y axis.
            mat3d pole = solar_system.planet_pole_frames[row.parent];
            if (planet_spin_is_retrograde(row.parent)) {
                // Negating rows 0 and 2 together is a proper rotation. Flipping the z row alone
                // would make the frame left-handed and mirror the orbit.
                for (int c = 0; c < 3; ++c) {
                    pole.m[0][c] = -pole.m[0][c];
                    pole.m[2][c] = -pole.m[2][c];
                }
            }
            // The pole frame is used in reverse, from equator axes back to scene axes, and
            // transposing a rotation inverts it. No eq_to_ecl is applied in this case.
            return mat3d_mul(mat3d_transpose(pole), r);
        }
        // Any other letter means the elements already refer to the ecliptic, so the orbit rotation
        // is the whole answer.
        default:
            return r;
    }
}

// Position at jd, relative to the stored planet positions. Apart from the Moon it also relies on
// the stored orbit frame, so the result is right only when both were stored for the same jd; this
// function refreshes neither.
vec3d satellite_position_at(int i, double jd) {
    if (!valid_satellite(i)) return {};
    if (i == 0) {
        const vec3d offset = true_moon_offset(jd);
        return add_vec3d(solar_system.planet_positions[2],
                         scale_vec3d(offset, magnification_factor(2)));
    }
    const satellite_element_row& row = satellite_elements[i - 1];
    const satellite_rates rates = satellite_precession_rates(i);
    const double a_au = row.a_km / km_per_au;
    // The periodic terms are added in the orbital plane and in au, before the rotation. The
    // reduced mean anomaly rate is passed rather than row.n, because the stored frame already
    // carries the precession.
    const vec3d p = apply_galilean_terms(
        i, jd, solve_kepler(jd, a_au, row.e, row.mean_anomaly, rates.mean_anomaly, row.epoch));
    const vec3d offset = mat3d_mul_vec3d(solar_system.satellite_orbit_frames[i], p);
    return add_vec3d(solar_system.planet_positions[row.parent],
                     scale_vec3d(offset, parsecs_per_au));
}

// Refreshes the satellites for one date. Planet positions and pole frames have to be set for jd
// beforehand, since both are read here. The Moon is done apart from the loop so that one series
// evaluation serves the true and the magnified offset.
void update_satellites(double jd) {
    solar_system.satellite_orbit_frames[0] = mat3d{};
    const vec3d moon = true_moon_offset(jd);
    solar_system.moon_true_offset = moon;
    solar_system.satellite_positions[0] =
        add_vec3d(solar_system.planet_positions[2], scale_vec3d(moon, magnification_factor(2)));
    for (int i = 1; i < satellite_count; ++i) {
        // The frame must be stored before the position, because satellite_position_at reads it
        // back from solar_system. Swapped, each position would use the orientation of the previous
        // update.
        solar_system.satellite_orbit_frames[i] = satellite_orbit_frame(i, jd);
        solar_system.satellite_positions[i] = satellite_position_at(i, jd);
    }
}

// Uses the stored planet position and orbit frame, so the curve stays attached to the parent as
// drawn. Only the Moon's branch uses jd. The periodic Galilean terms are left out, which makes
// this the plain precessing ellipse.
vec3d satellite_orbit_point(int i, double E, double jd) {
    if (!valid_satellite(i)) return {};
    if (i == 0) {
        const float pi_f = static_cast<float>(pi);
        // The Moon has no ellipse here, so E is mapped to a time and the path is sampled from the
        // series. E = 0 gives jd + 13.65 days, pi gives jd and two pi gives jd - 13.65. With pi in
        // single precision, a caller passing that same value gets exactly jd.
        const double t = jd - (E - pi_f) / (2 * pi_f) * 27.3;
        return add_vec3d(solar_system.planet_positions[2],
                         scale_vec3d(true_moon_offset(t), magnification_factor(2)));
    }
    const satellite_element_row& row = satellite_elements[i - 1];
    const double a = row.a_km, e = row.e;
    // The origin is the focus, where the parent sits, and x points to periapsis. For Nereid, with
    // a = 5513400 km and e = 0.7512, E = 0 gives x = 1371734 km and E = pi gives x = -9655066 km.
    // This is in kilometres, unlike the au used in satellite_position_at.
    const vec3d p{a * (std::cos(E) - e), a * std::sqrt(1 - e * e) * std::sin(E), 0};
    const vec3d offset = mat3d_mul_vec3d(solar_system.satellite_orbit_frames[i], p);
    return add_vec3d(solar_system.planet_positions[row.parent],
                     scale_vec3d(offset, parsecs_per_km));
}
