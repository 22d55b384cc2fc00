/*
 * Sums periodic series to give heliocentric positions of nine bodies at a Julian date. The readers
 * parse tables of numbers into term lists, working on a local copy so that a failed read leaves
 * the caller's object as it was. The evaluators add up those terms, or the built-in Pluto table,
 * into longitude, latitude and distance and make a rectangular ecliptic vector of them.
 * planet_source_position joins the parts: it picks the evaluator by body number, adds the Moon's
 * share for body 2 and rotates to equatorial axes. Its planet_source must be filled beforehand;
 * nothing else is kept between calls.
 */
#include "solar_system/planetary_theories.h"
#include "foundation/units.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace {

constexpr double degrees = std::numbers::pi / 180;
// Earth/Moon mass ratio 81.30056 (IAU 2009 system of constants): the Moon's share of the EMB.
constexpr double moon_barycentre_share = 1 / (1 + 81.30056);

const char* const vsop87_names[8] = {"mercury", "venus",  "earth",  "mars",
                                     "jupiter", "saturn", "uranus", "neptune"};

// Reads whitespace-separated numbers, `columns` per line; blank lines are skipped.
bool read_number_table(const std::string& path, int columns, std::vector<std::vector<double>>& rows,
                       std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::string line;
    int line_number = 0;
    while (std::getline(file, line)) {
        ++line_number;
        std::istringstream fields(line);
        std::vector<double> row;
        double value = 0;
        while (fields >> value) row.push_back(value);
        // A blank line fails at its first extraction with the end already reached, so row is empty
        // and eof is set. It has still been counted, which keeps the line numbers in messages
        // right.
        if (row.empty() && fields.eof()) continue;
        // Extraction stops at the end of the line or at text that is not a number, and the second
        // case leaves eof unset. "1 2 3 x" thus yields three values and is still rejected for
        // columns = 3, which the count alone would not do.
        if (!fields.eof() || static_cast<int>(row.size()) != columns) {
            error = path + ":" + std::to_string(line_number) + ": expected " +
                    std::to_string(columns) + " numbers";
            return false;
        }
        // One NaN or infinite coefficient would spoil the sums it enters at every date, so it is
        // refused here, where the line is still known.
        for (double v : row)
            if (!std::isfinite(v)) {
                error = path + ":" + std::to_string(line_number) + ": not a finite number";
                return false;
            }
        rows.push_back(std::move(row));
    }
    // getline ends the loop both at the end of the file and on a read error; only bad() tells them
    // apart. On failure rows keeps the lines read so far, so callers pass a local table.
    if (file.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// Tests by opening for reading, so a file that is there but cannot be opened counts as absent.
bool file_exists(const std::string& path) {
    return std::ifstream(path).good();
}

double evaluate_variable(const std::vector<std::vector<vsop87_term>>& powers, double t) {
    double sum = 0, tp = 1;
    for (const std::vector<vsop87_term>& terms : powers) {
        double s = 0;
        for (const vsop87_term& term : terms) s += term.a * std::cos(term.b + term.c * t);
        sum += s * tp;
        tp *= t;
    }
    return sum;
}

// Meeus, Astronomical Algorithms (2nd ed.), table 37.A: multiples of J, S, P; longitude and
// latitude sine/cosine amplitudes in 1e-6 degree, radius in 1e-7 AU.
struct pluto_row {
    // The integers multiply the angles j, s and p of pluto_ecliptic_position. In each amplitude
    // pair the _a member goes with the sine and the _b member with the cosine.
    int j, s, p;
    double lon_a, lon_b, lat_a, lat_b, rad_a, rad_b;
};

// For example {1, 0, -1, ...} has the argument j - p, and its last amplitude, 45763, is a radius
// cosine term of 0.0045763 AU.
const pluto_row pluto_table[] = {
    {0, 0, 1, -19799805, 19850055, -5452852, -14974862, 66865439, 68951812},
    {0, 0, 2, 897144, -4954829, 3527812, 1672790, -11827535, -332538},
    {0, 0, 3, 611149, 1211027, -1050748, 327647, 1593179, -1438890},
    {0, 0, 4, -341243, -189585, 178690, -292153, -18444, 483220},
    {0, 0, 5, 129287, -34992, 18650, 100340, -65977, -85431},
    {0, 0, 6, -38164, 30893, -30697, -25823, 31174, -6032},
    {0, 1, -1, 20442, -9987, 4878, 11248, -5794, 22161},
    {0, 1, 0, -4063, -5071, 226, -64, 4601, 4032},
    {0, 1, 1, -6016, -3336, 2030, -836, -1729, 234},
    {0, 1, 2, -3956, 3039, 69, -604, -415, 702},
    {0, 1, 3, -667, 3572, -247, -567, 239, 723},
    {0, 2, -2, 1276, 501, -57, 1, 67, -67},
    {0, 2, -1, 1152, -917, -122, 175, 1034, -451},
    {0, 2, 0, 630, -1277, -49, -164, -129, 504},
    {1, -1, 0, 2571, -459, -197, 199, 480, -231},
    {1, -1, 1, 899, -1449, -25, 217, 2, -441},
    {1, 0, -3, -1016, 1043, 589, -248, -3359, 265},
    {1, 0, -2, -2343, -1012, -269, 711, 7856, -7832},
    {1, 0, -1, 7042, 788, 185, 193, 36, 45763},
    {1, 0, 0, 1199, -338, 315, 807, 8663, 8547},
    {1, 0, 1, 418, -67, -130, -43, -809, -769},
    {1, 0, 2, 120, -274, 5, 3, 263, -144},
    {1, 0, 3, -60, -159, 2, 17, -126, 32},
    {1, 0, 4, -82, -29, 2, 5, -35, -16},
    {1, 1, -3, -36, -29, 2, 3, -19, -4},
    {1, 1, -2, -40, 7, 3, 1, -15, 8},
    {1, 1, -1, -14, 22, 2, -1, -4, 12},
    {1, 1, 0, 4, 13, 1, -1, 5, 6},
    {1, 1, 1, 5, 2, 0, -1, 3, 1},
    {1, 1, 3, -1, 0, 0, 0, 6, -2},
    {2, 0, -6, 2, 0, 0, -2, 2, 2},
    {2, 0, -5, -4, 5, 2, 2, -2, -2},
    {2, 0, -4, 4, -7, -7, 0, 14, 13},
    {2, 0, -3, 14, 24, 10, -8, -63, 13},
    {2, 0, -2, -49, -34, -3, 20, 136, -236},
    {2, 0, -1, 163, -48, 6, 5, 273, 1065},
    {2, 0, 0, 9, -24, 14, 17, 251, 149},
    {2, 0, 1, -4, 1, -2, 0, -25, -9},
    {2, 0, 2, -3, 1, 0, 0, 9, -2},
    {2, 0, 3, 1, 3, 0, 0, -8, 7},
    {3, 0, -2, -3, -1, 0, 1, 2, -10},
    {3, 0, -1, 5, -3, 0, 0, 19, 35},
    {3, 0, 0, 0, 0, 1, 0, 10, 3},
};

// Angles are in radians, with latitude measured from the reference plane. The result has the unit
// of radius, so it serves AU and kilometres alike.
vec3d spherical_to_rectangular(double longitude, double latitude, double radius) {
    return {radius * std::cos(latitude) * std::cos(longitude),
            radius * std::cos(latitude) * std::sin(longitude), radius * std::sin(latitude)};
}

}  // namespace

bool read_vsop87_body(const std::string& directory, const std::string& name, vsop87_body& body,
                      std::string& error) {
    // This order fixes the slots: L, B and R land in variables[0], [1] and [2], which
    // vsop87_ecliptic_position reads as longitude, latitude and radius.
    const char variable_letters[3] = {'L', 'B', 'R'};
    vsop87_body read;
    // An empty directory means the working directory; adding the slash regardless would make the
    // path start at the root.
    std::string prefix = directory.empty() ? std::string() : directory + "/";
    for (int v = 0; v < 3; ++v) {
        // The first power without a file ends the variable: with L0, L1 and L3 present, L3 is not
        // read. Power 0 skips the existence test so that a missing file is reported by
        // read_number_table.
        for (int power = 0; power <= 5; ++power) {
            const std::string path =
                prefix + name + "." + variable_letters[v] + std::to_string(power) + ".vsop";
            // Higher powers end where the series does; power 0 must be there.
            if (power > 0 && !file_exists(path)) break;
            std::vector<std::vector<double>> rows;
            if (!read_number_table(path, 3, rows, error)) return false;
            std::vector<vsop87_term> terms;
            terms.reserve(rows.size());
            for (const auto& row : rows) terms.push_back({row[0], row[1], row[2]});
            // Appending without gaps keeps the list index equal to the power of t, as
            // evaluate_variable requires. An empty file still adds its empty list.
            read.variables[v].push_back(std::move(terms));
        }
    }
    body = std::move(read);
    return true;
}

vec3d vsop87_ecliptic_position(const vsop87_body& body, double jd) {
    // Bretagnon & Francou 1988 (VSOP87): t in Julian millennia of TDB from J2000; L, B in radians,
    // R in AU.
    const double t = (jd - 2451545.0) / 365250.0;
    // For scale, t is 0 at JD 2451545.0 and about 0.1 at JD 2487980.5, so the higher powers stay
    // small corrections there.
    return spherical_to_rectangular(evaluate_variable(body.variables[0], t),
                                    evaluate_variable(body.variables[1], t),
                                    evaluate_variable(body.variables[2], t));
}

vec3d pluto_ecliptic_position(double jd) {
    // Meeus, Astronomical Algorithms ch. 37: T in Julian centuries of TD from J2000; degrees, AU.
    const double t = (jd - 2451545.0) / 36525.0;
    // The three angles are in degrees and are not reduced to one turn; they are used only inside
    // sine and cosine.
    const double j = 34.35 + 3034.9057 * t;
    const double s = 50.08 + 1222.1138 * t;
    const double p = 238.96 + 144.96 * t;
    double longitude = 0, latitude = 0, radius = 0;
    for (const pluto_row& row : pluto_table) {
        const double alpha = (row.j * j + row.s * s + row.p * p) * degrees;
        const double sa = std::sin(alpha), ca = std::cos(alpha);
        longitude += row.lon_a * sa + row.lon_b * ca;
        latitude += row.lat_a * sa + row.lat_b * ca;
        radius += row.rad_a * sa + row.rad_b * ca;
    }
    // The sums are still in table units and are scaled here before the constant parts are added.
    // The first row's rad_b of 68951812, for instance, swings the radius by up to 6.8951812 AU
    // about 40.7241346.
    longitude = (238.958116 + 144.96 * t + longitude * 1e-6) * degrees;
    latitude = (-3.908239 + latitude * 1e-6) * degrees;
    radius = 40.7241346 + radius * 1e-7;
    return spherical_to_rectangular(longitude, latitude, radius);
}

lunar_series built_in_lunar_series() {
    // Meeus, Astronomical Algorithms tables 47.A and 47.B, their leading rows.
    lunar_series series;
    // Each row holds four multiples, then a sine amplitude for longitude and a cosine amplitude
    // for distance. The first row stands for 6.288774 degrees and -20905.355 km.
    series.longitude_distance = {
        {0, 0, 1, 0, 6288774, -20905355}, {2, 0, -1, 0, 1274027, -3699111},
        {2, 0, 0, 0, 658314, -2955968},   {0, 0, 2, 0, 213618, -569925},
        {0, 1, 0, 0, -185116, 48888},     {0, 0, 0, 2, -114332, -3149},
        {2, 0, -2, 0, 58793, 246158},     {2, -1, -1, 0, 57066, -152138},
        {2, 0, 1, 0, 53322, -170733},     {2, -1, 0, 0, 45758, -204586},
        {0, 1, -1, 0, -40923, -129620},   {1, 0, 0, 0, -34720, 108743},
        {0, 1, 1, 0, -30383, 104755},     {2, 0, 0, -2, 15327, 10321},
        {0, 0, 1, 2, -12528, 0},          {0, 0, 1, -2, 10980, 79661},
    };
    // Latitude uses only the first amplitude; the second is a filler 0 that
    // moon_ecliptic_position_km does not read.
    series.latitude = {
        {0, 0, 0, 1, 5128122, 0}, {0, 0, 1, 1, 280602, 0}, {0, 0, 1, -1, 277693, 0},
        {2, 0, 0, -1, 173237, 0}, {2, 0, -1, 1, 55413, 0}, {2, 0, -1, -1, 46271, 0},
        {2, 0, 0, 1, 32573, 0},   {0, 0, 2, 1, 17198, 0},
    };
    return series;
}

bool read_lunar_series(const std::string& directory, lunar_series& series, std::string& error) {
    const std::string prefix = directory.empty() ? std::string() : directory + "/";
    std::vector<std::vector<double>> lr, b;
    // The two tables differ in width, 6 and 5 columns, because latitude has a single amplitude.
    // The second file is not opened if the first fails, so error describes the first problem met.
    if (!read_number_table(prefix + "moonLR.dat", 6, lr, error) ||
        !read_number_table(prefix + "moonB.dat", 5, b, error))
        return false;
    lunar_series read;
    for (const auto& r : lr)
        read.longitude_distance.push_back({static_cast<int>(r[0]), static_cast<int>(r[1]),
                                           static_cast<int>(r[2]), static_cast<int>(r[3]), r[4],
                                           r[5]});
    for (const auto& r : b)
        read.latitude.push_back({static_cast<int>(r[0]), static_cast<int>(r[1]),
                                 static_cast<int>(r[2]), static_cast<int>(r[3]), r[4], 0});
    // Replacing series only after both tables have been converted prevents a mix of new longitude
    // rows and old latitude rows.
    series = std::move(read);
    return true;
}

vec3d moon_ecliptic_position_km(const lunar_series& series, double jd) {
    // Meeus, Astronomical Algorithms ch. 47: T in Julian centuries of TD from J2000; degrees, km.
    const double t = (jd - 2451545.0) / 36525.0;
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    // lp is the longitude that the periodic terms correct; d, m, mp and f are the angles that the
    // row multiples combine. All are in degrees and grow without being reduced.
    const double lp =
        218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841 - t4 / 65194000;
    const double d =
        297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868 - t4 / 113065000;
    const double m = 357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000;
    const double mp =
        134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699 - t4 / 14712000;
    const double f =
        93.2720950 + 483202.0175233 * t - 0.0036539 * t2 - t3 / 3526000 + t4 / 863310000;
    const double a1 = 119.75 + 131.849 * t, a2 = 53.09 + 479264.290 * t,
                 a3 = 313.45 + 481266.484 * t;
    // Slowly changing factor for terms that contain m; at t = 1 it is 1 - 0.002516 - 0.0000074 =
    // 0.9974766.
    const double e = 1 - 0.002516 * t - 0.0000074 * t2;

    double sum_l = 0, sum_r = 0, sum_b = 0;
    // The sign of the multiple does not matter: 0 gives 1, 1 and -1 give e, and anything larger
    // gives e squared. The built-in rows have no multiple of m beyond 1, so the last case arises
    // only with tables read from files.
    auto eccentricity_factor = [e](int multiple) {
        return multiple == 0 ? 1.0 : (std::abs(multiple) == 1 ? e : e * e);
    };
    // Longitude and distance share one argument per row, but longitude takes its sine and distance
    // its cosine.
    for (const lunar_row& row : series.longitude_distance) {
        const double arg = (row.d * d + row.m * m + row.mp * mp + row.f * f) * degrees;
        const double k = eccentricity_factor(row.m);
        sum_l += k * row.first * std::sin(arg);
        sum_r += k * row.second * std::cos(arg);
    }
    for (const lunar_row& row : series.latitude) {
        const double arg = (row.d * d + row.m * m + row.mp * mp + row.f * f) * degrees;
        sum_b += eccentricity_factor(row.m) * row.first * std::sin(arg);
    }
    // These terms involve a1, a2, a3 or lp, which a row of d, m, mp and f multiples cannot
    // express, so they are added whichever table is in use. Their amplitudes are in 1e-6 degree
    // like the sums, hence they come before the scaling below.
    sum_l += 3958 * std::sin(a1 * degrees) + 1962 * std::sin((lp - f) * degrees) +
             318 * std::sin(a2 * degrees);
    sum_b += -2235 * std::sin(lp * degrees) + 382 * std::sin(a3 * degrees) +
             175 * std::sin((a1 - f) * degrees) + 175 * std::sin((a1 + f) * degrees) +
             127 * std::sin((lp - mp) * degrees) - 115 * std::sin((lp + mp) * degrees);

    // Lieske et al. 1977: general precession in longitude, arcseconds; takes the mean equinox of
    // date back to J2000 (the ecliptic's own slow turn moves the barycentre by under a kilometre).
    const double precession = (5029.0966 * t + 1.11113 * t2) / 3600;
    // At t = 1 precession is 5030.20773 / 3600, about 1.397 degrees; leaving it out would turn the
    // Moon vector by that angle against the J2000 planet vectors.
    const double longitude = (lp + sum_l * 1e-6 - precession) * degrees;
    const double latitude = sum_b * 1e-6 * degrees;
    const double distance_km = 385000.56 + sum_r * 1e-3;
    return spherical_to_rectangular(longitude, latitude, distance_km);
}

// Mostly a turn about the x axis: 0.917482137087 and 0.397776982902 are the cosine and sine of
// about 23.44 degrees. The tiny remaining terms align the two frames. The map is linear, so the
// length unit is kept.
vec3d ecliptic_to_equatorial_fk5(const vec3d& p) {
    // Bretagnon & Francou 1988 (VSOP87 documentation): dynamical ecliptic J2000 to FK5 J2000.
    return {p.x + 0.000000440360 * p.y - 0.000000190919 * p.z,
            -0.000000479966 * p.x + 0.917482137087 * p.y - 0.397776982902 * p.z,
            0.397776982902 * p.y + 0.917482137087 * p.z};
}

vec3d planet_source_position(const planet_source& source, int body, double jd) {
    vec3d ecliptic;
    // Bodies 8 and 2 are tested before the general range. Body 2 would otherwise match it and
    // return the Earth itself instead of the barycentre.
    if (body == 8) {
        ecliptic = pluto_ecliptic_position(jd);
    } else if (body == 2) {
        // VSOP87B gives the Earth; the barycentre lies the Moon's mass share along the Moon vector.
        const vec3d earth = vsop87_ecliptic_position(source.planets[2], jd);
        const vec3d moon = moon_ecliptic_position_km(source.moon, jd);
        // Combines the mass share with the change from km to AU. At a distance of 385000.56 km the
        // barycentre lies about 4678 km from the Earth's centre. Both vectors are ecliptic J2000,
        // so they can be added before the rotation.
        const double k = moon_barycentre_share / km_per_au;
        ecliptic = {earth.x + k * moon.x, earth.y + k * moon.y, earth.z + k * moon.z};
    } else if (body >= 0 && body < 8) {
        ecliptic = vsop87_ecliptic_position(source.planets[body], jd);
    } else {
        // An unknown body gives the zero vector, which is also the Sun's place, so callers must
        // keep body within 0 to 8.
        return {};
    }
    return ecliptic_to_equatorial_fk5(ecliptic);
}

// An index out of range gives an empty name, not a null pointer. Index 2 is the Earth, although
// series body 2 is the barycentre.
const char* vsop87_file_name(int planet) {
    return planet >= 0 && planet < 8 ? vsop87_names[planet] : "";
}
