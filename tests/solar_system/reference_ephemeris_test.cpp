// The program's positions and the Earth's rotation against independent references: ERFA (the
// IAU standards: sidereal time, precession, the Simon et al. 1994 planetary theory), the
// planetary series, Meeus's Pluto series, and Lieske's E5 theory of the Galilean moons.
#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "solar_fixture.h"
#include "foundation/math3d.h"
#include "solar_system/approximate_elements.h"
#include "solar_system/earth_rotation.h"
#include "solar_system/orientations.h"
#include "solar_system/planetary_series.h"
#include "solar_system/planetary_theories.h"
#include "solar_system/satellites.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double rad = pi / 180.0;
constexpr double arcsec = rad / 3600.0;
constexpr double km_per_au = 149597870.7;

class reference_ephemeris : public fresh_solar_system {};

double jd_of(int year, int month, int day, int hour = 0, int minute = 0) {
    return julian_date_from_calendar(year, month, day, hour, minute, 0);
}

// Sidereal-time difference in seconds of time, wrapped to the nearest turn.
double sidereal_seconds(double a_deg, double b_deg) {
    return std::remainder(a_deg - b_deg, 360.0) * 240.0;
}

// Dates 1800-2200 at odd hours, so that the fraction of the day varies too.
const double sidereal_dates[] = {
    jd_of(1800, 1, 1, 0, 0),   jd_of(1850, 6, 15, 3, 17),  jd_of(1899, 12, 31, 23, 59),
    jd_of(1900, 1, 1, 12, 0),  jd_of(1950, 3, 21, 18, 45), jd_of(2000, 1, 1, 12, 0),
    jd_of(2024, 7, 4, 6, 30),  jd_of(2050, 9, 9, 21, 11),  jd_of(2099, 12, 31, 0, 0),
    jd_of(2150, 2, 28, 14, 2), jd_of(2199, 12, 31, 23, 0), jd_of(2200, 1, 1, 0, 0),
};

TEST(earth_rotation, sidereal_time_matches_erfa_1800_to_2200) {
    for (double jd : sidereal_dates) {
        // ERFA's split dates; TT differs from UT by a minute or two, which the precession
        // term cannot feel.
        const double era = eraEra00(2400000.5, jd - 2400000.5) / rad;
        const double gmst = eraGmst06(2400000.5, jd - 2400000.5, 2400000.5, jd - 2400000.5) / rad;
        EXPECT_NEAR(sidereal_seconds(earth_rotation_angle_deg(jd), era), 0.0, 1e-4) << jd;
        EXPECT_NEAR(sidereal_seconds(greenwich_mean_sidereal_time_deg(jd), gmst), 0.0, 1e-3) << jd;
    }
}

TEST_F(reference_ephemeris, local_sidereal_time_read_from_the_earth_frame) {
    // What the sky from the ground turns with: the meridian of the Earth's body frame, carried
    // to the mean equator of date with ERFA's own precession.
    for (double jd : sidereal_dates) {
        run_update(jd, true, true);
        const double gmst = eraGmst06(2400000.5, jd - 2400000.5, 2400000.5, jd - 2400000.5) / rad;
        double to_date[3][3];
        eraPmat06(2400000.5, jd - 2400000.5, to_date);
        for (double lon : {0.0, 139.7, -74.0}) {
            const vec3d meridian = body_surface_direction(0, lon, 2);
            const double eps = 0.40909280422232897;
            double equatorial[3] = {meridian.x,
                                    std::cos(eps) * meridian.y - std::sin(eps) * meridian.z,
                                    std::sin(eps) * meridian.y + std::cos(eps) * meridian.z};
            double of_date[3];
            eraRxp(to_date, equatorial, of_date);
            const double ra = std::atan2(of_date[1], of_date[0]) / rad;
            EXPECT_NEAR(sidereal_seconds(ra, gmst + lon), 0.0, 0.1) << jd << " lon " << lon;
            EXPECT_NEAR(sidereal_seconds(local_sidereal_time_deg(jd, lon), gmst + lon), 0.0, 0.1)
                << jd << " lon " << lon;
        }
    }
}

TEST(earth_rotation, precession_matches_erfa) {
    for (double jd : {jd_of(1800, 1, 1), jd_of(2000, 1, 1, 12), jd_of(2200, 1, 1)}) {
        const mat3d p = mean_equator_of_date_to_j2000((jd - 2451545.0) / 36525.0);
        double to_date[3][3];
        eraPmat06(2400000.5, jd - 2400000.5, to_date);
        // p is the transpose of ERFA's J2000 -> date matrix, which also holds the 0.02" frame bias.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(p.m[r][c], to_date[c][r], 5e-7) << jd;
    }
}

// Heliocentric ecliptic J2000 reference in AU: ERFA's Simon et al. (1994) theory for
// Mercury..Neptune (body 2 the Earth-Moon barycentre), Meeus's series for Pluto.
vec3d reference_heliocentric(int planet, double jd) {
    if (planet == 8) return pluto_ecliptic_position(jd);
    double pv[2][3];
    eraPlan94(2400000.5, jd - 2400000.5, planet + 1, pv);
    const double eps = 84381.406 * arcsec;
    return {pv[0][0], std::cos(eps) * pv[0][1] + std::sin(eps) * pv[0][2],
            -std::sin(eps) * pv[0][1] + std::cos(eps) * pv[0][2]};
}

// Bounds that each set holds against these references and the planetary series over 1800-2200
// (direction in arcseconds, distance in km): a tenth above the largest error found sampling
// every 4.3 days. JPL's published errors are of this size for Mercury, Venus, the barycentre,
// Jupiter and Saturn, but two to ten times smaller than what the elements give for Mars,
// Uranus, Neptune and Pluto.
struct error_bound {
    double arcsec, km;
};
const error_bound short_set_bounds[planet_count] = {{36, 2500},    {31, 7500},    {28, 9000},
                                                    {115, 46000},  {570, 730000}, {820, 3.1e6},
                                                    {165, 1.85e6}, {73, 1.8e6},   {65, 1.35e6}};
const error_bound long_set_bounds[planet_count] = {{30, 2200},    {44, 11000},   {46, 12000},
                                                   {200, 68000},  {740, 1.12e6}, {1420, 4.7e6},
                                                   {1200, 6.9e6}, {385, 3.9e6},  {250, 2.2e6}};

const error_bound& bounds_for(approximate_element_set set, int planet) {
    return set == approximate_element_set::years_1800_2050 ? short_set_bounds[planet]
                                                           : long_set_bounds[planet];
}

void expect_within(int planet, double jd, const vec3d& position_au, const vec3d& reference_au,
                   const error_bound& bound) {
    const double angle = angle_deg(position_au, reference_au) * 3600.0;
    const double distance_km = std::fabs(norm(position_au) - norm(reference_au)) * km_per_au;
    EXPECT_LT(angle, bound.arcsec) << planet << " at " << jd;
    EXPECT_LT(distance_km, bound.km) << planet << " at " << jd;
}

TEST(approximate_elements, each_set_within_its_bound_1800_to_2200) {
    for (int planet = 0; planet < planet_count; ++planet) {
        for (int year = 1800; year <= 2200; year += 3) {
            if (planet == 8 && (year < 1885 || year > 2099)) continue;  // Meeus's span
            const double jd = jd_of(year, 1 + year % 12, 1 + year % 27);
            const vec3d reference = reference_heliocentric(planet, jd);
            for (approximate_element_set set : {approximate_element_set::years_1800_2050,
                                                approximate_element_set::years_3000bc_3000ad}) {
                if (set == approximate_element_set::years_1800_2050 && year > 2050) continue;
                expect_within(planet, jd, approximate_planet_position(planet, jd, set), reference,
                              bounds_for(set, planet));
            }
        }
    }
}

TEST(approximate_elements, the_short_set_serves_1800_to_2050) {
    const struct {
        double jd;
        approximate_element_set set;
    } rows[] = {{jd_of(1799, 12, 31), approximate_element_set::years_3000bc_3000ad},
                {jd_of(1800, 1, 1), approximate_element_set::years_1800_2050},
                {jd_of(2050, 12, 31), approximate_element_set::years_1800_2050},
                {jd_of(2051, 1, 1), approximate_element_set::years_3000bc_3000ad},
                {std::nan(""), approximate_element_set::years_3000bc_3000ad}};
    for (const auto& r : rows) EXPECT_EQ(approximate_set_for(r.jd), r.set) << r.jd;
    EXPECT_EQ(norm(approximate_planet_position(9, 2451545.0)), 0.0);
    EXPECT_EQ(norm(approximate_planet_position(-1, 2451545.0)), 0.0);
    EXPECT_EQ(norm(approximate_planet_position(3, std::nan(""))), 0.0);
}

TEST(approximate_elements, far_dates_stay_on_a_bound_orbit) {
    // A hundred thousand years out the rates alone would carry Venus's eccentricity below zero
    // and the outer planets' terms far off: the slow elements stop at the set's span.
    for (double years : {-1.0e6, -1.0e5, 1.0e5, 1.0e6}) {
        const double jd = 2451545.0 + years * 365.25;
        for (int planet = 0; planet < planet_count; ++planet) {
            const vec3d p = approximate_planet_position(planet, jd);
            const double r = norm(p);
            ASSERT_TRUE(std::isfinite(r)) << planet << " " << years;
            const double a = planet_semi_major_axis(planet);
            EXPECT_GT(r, 0.7 * a) << planet << " " << years;
            EXPECT_LT(r, 1.3 * a) << planet << " " << years;
        }
    }
}

TEST_F(reference_ephemeris, outside_the_window_planets_take_the_approximate_elements) {
    // Without the series (it is not loaded in this process unless a data test loaded it, so
    // the dates stay outside the window) the scene holds the approximate elements' positions.
    for (double jd : {jd_of(1850, 5, 5), jd_of(2150, 5, 5)}) {
        run_update(jd, true);
        for (int planet : {0, 4, 5}) {
            const vec3d expected = approximate_planet_position(planet, jd);
            const vec3d got = scale_vec3d(planet_position(planet), 1.0 / au_pc());
            EXPECT_LT(norm(minus(got, expected)), 1e-6) << planet << " at " << jd;
            EXPECT_NE(planet_position_source(planet, jd), position_source::series);
        }
    }
}

// The series file of the data set, when the variables point at one.
bool load_data_series() {
    const char* dir = std::getenv("CELVAN_DATA_DIR");
    if (!dir) return false;
    return read_cf96(std::string(dir) + "/cf96.dat");
}

TEST(approximate_elements, agree_with_the_series_inside_and_at_the_window_ends) {
    if (!load_data_series()) GTEST_SKIP() << "CELVAN_DATA_DIR with cf96.dat is not set";
    const double eps = 0.40909280422232897;
    auto series_ecliptic = [eps](int planet, double jd) {
        vec3d q;
        EXPECT_TRUE(cf96_position(planet, jd, q));
        return vec3d{q.x, std::cos(eps) * q.y + std::sin(eps) * q.z,
                     -std::sin(eps) * q.y + std::cos(eps) * q.z};
    };
    for (int planet = 0; planet < planet_count; ++planet) {
        for (double jd = series_first_date; jd <= series_last_date; jd += 1461.37)
            expect_within(planet, jd, approximate_planet_position(planet, jd),
                          series_ecliptic(planet, jd), bounds_for(approximate_set_for(jd), planet));
        // Where the series hands over, the step is within the same bound.
        const double ms = 1.0 / 86400000.0;
        for (double end : {series_first_date - ms, series_last_date + ms}) {
            const double inside = end < series_first_date ? series_first_date : series_last_date;
            expect_within(planet, end, approximate_planet_position(planet, end),
                          series_ecliptic(planet, inside),
                          bounds_for(approximate_set_for(end), planet));
        }
    }
}

// E5 reference rows: date, satellite, ecliptic-of-date km.
struct e5_row {
    double jd;
    int satellite;
    vec3d of_date_km;
};

std::vector<e5_row> read_e5_reference() {
    std::ifstream file(std::string(CELVAN_TEST_DATA_DIR) + "/solar_system/galilean_e5.txt");
    std::vector<e5_row> rows;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        e5_row r;
        if (fields >> r.jd >> r.satellite >> r.of_date_km.x >> r.of_date_km.y >> r.of_date_km.z)
            rows.push_back(r);
    }
    return rows;
}

TEST_F(reference_ephemeris, galilean_moons_follow_e5_over_1900_to_2100) {
    const std::vector<e5_row> rows = read_e5_reference();
    ASSERT_GT(rows.size(), 4000u);
    // The ellipse and E5's leading terms hold the moons within a few hundred km (the fit gave
    // 78, 201, 518 and 330 km); the bounds leave room for dates the fit did not see, well
    // inside the 2,000 km that drawing them needs.
    const double bound_km[4] = {200, 400, 800, 600};
    double worst[4] = {0, 0, 0, 0};
    double j2000_ecliptic[3][3];
    eraEcm06(2451545.0, 0.0, j2000_ecliptic);
    for (const e5_row& r : rows) {
        double of_date_ecliptic[3][3], icrs[3], expected[3];
        eraEcm06(r.jd, 0.0, of_date_ecliptic);
        double v[3] = {r.of_date_km.x, r.of_date_km.y, r.of_date_km.z};
        eraTrxp(of_date_ecliptic, v, icrs);
        eraRxp(j2000_ecliptic, icrs, expected);
        const mat3d frame = satellite_orbit_frame(r.satellite, r.jd);
        solar_system.satellite_orbit_frames[r.satellite] = frame;
        const vec3d jovicentric_km = scale_vec3d(
            minus(satellite_position_at(r.satellite, r.jd), planet_position(4)), 1.0 / km_pc());
        const double error =
            norm(minus(jovicentric_km, vec3d{expected[0], expected[1], expected[2]}));
        double& w = worst[r.satellite - 3];
        w = std::max(w, error);
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_LT(worst[k], bound_km[k]) << satellite_name(k + 3).english;
        RecordProperty(satellite_name(k + 3).english, static_cast<int>(worst[k]));
    }
}

}  // namespace
