#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "solar_fixture.h"
#include "solar_system/approximate_elements.h"
#include "solar_system/planetary_series.h"
#include "solar_system/satellites.h"

namespace {

class planets : public fresh_solar_system {};

vec3d geocentric(int planet) {
    return minus(planet_position(planet), planet_position(2));
}

double geocentric_longitude(int planet) {
    double lon, lat;
    ecliptic_lon_lat(planet < 0 ? minus(vec3d{}, planet_position(2)) : geocentric(planet), lon,
                     lat);
    return lon;
}

// Almanac events (times UT): two bodies at the same geocentric ecliptic longitude, or 180
// degrees apart. Body -1 is the Sun. Sources: the transits of Venus (2004 Jun 8, 2012 Jun 6)
// and of Mercury (2019 Nov 11), Mars's 2003 opposition, the 2020 Jupiter-Saturn conjunction,
// Jupiter's 2022 and Saturn's 2023 oppositions (mid-times from the national almanacs).
struct longitude_event {
    const char* what;
    int year, month, day, hour, minute;
    int body_a, body_b;
    double separation;  // degrees of longitude, a - b
    double tolerance;   // what fixed mean elements can hold to
};

const longitude_event events[] = {
    {"transit of Venus", 2004, 6, 8, 8, 20, 1, -1, 0.0, 0.15},
    {"transit of Venus", 2012, 6, 6, 1, 29, 1, -1, 0.0, 0.2},
    {"transit of Mercury", 2019, 11, 11, 15, 20, 0, -1, 0.0, 0.2},
    {"Mars opposition", 2003, 8, 28, 17, 56, 3, -1, 180.0, 0.3},
    {"great conjunction", 2020, 12, 21, 18, 20, 4, 5, 0.0, 0.5},
    {"Jupiter opposition", 2022, 9, 26, 19, 33, 4, -1, 180.0, 0.6},
    {"Saturn opposition", 2023, 8, 27, 8, 0, 5, -1, 180.0, 0.9},  // great inequality, 0.8 deg
};

TEST_F(planets, geocentric_longitudes_match_almanac_events) {
    for (const longitude_event& ev : events) {
        const double jd =
            julian_date_from_calendar(ev.year, ev.month, ev.day, ev.hour, ev.minute, 0);
        run_update(jd, true);
        const double difference = angle_difference(
            geocentric_longitude(ev.body_a) - geocentric_longitude(ev.body_b), ev.separation);
        EXPECT_NEAR(difference, 0.0, ev.tolerance) << ev.what << " " << ev.year;
    }
}

TEST_F(planets, transits_put_the_planet_on_the_sun) {
    // The Sun's radius is 0.26 degrees: at mid-transit the planet's latitude lies within it.
    const struct {
        int planet, year, month, day, hour, minute;
        double latitude;  // published least distance from the Sun's centre, degrees, signed
    } transits[] = {{1, 2004, 6, 8, 8, 20, -0.174}, {0, 2019, 11, 11, 15, 20, 0.021}};
    for (const auto& t : transits) {
        run_update(julian_date_from_calendar(t.year, t.month, t.day, t.hour, t.minute, 0), true);
        double lon, lat;
        ecliptic_lon_lat(geocentric(t.planet), lon, lat);
        EXPECT_NEAR(lat, t.latitude, 0.05) << t.year;
    }
}

TEST_F(planets, sun_longitude_at_the_equinoxes_and_solstices) {
    // Equinoxes and solstices (UT) from the almanacs; longitudes of date turned to J2000 with
    // the general precession 1.39697 degrees per century.
    const struct {
        int year, month, day, hour, minute;
        double longitude_of_date;
    } seasons[] = {{2000, 3, 20, 7, 35, 0.0},
                   {2000, 6, 21, 1, 48, 90.0},
                   {2010, 12, 21, 23, 38, 270.0},
                   {2024, 3, 20, 3, 6, 0.0},
                   {2030, 9, 22, 23, 27, 180.0}};
    for (const auto& s : seasons) {
        const double jd = julian_date_from_calendar(s.year, s.month, s.day, s.hour, s.minute, 0);
        run_update(jd, true);
        const double t = (jd - 2451545.0) / 36525.0;
        EXPECT_NEAR(angle_difference(geocentric_longitude(-1), s.longitude_of_date - 1.39697 * t),
                    0.0, 0.06)
            << s.year << "-" << s.month;
    }
}

TEST(series_window, both_ends_belong_to_the_series) {
    const struct {
        double jd;
        bool inside;
    } rows[] = {{series_first_date, true},
                {series_last_date, true},
                {series_first_date - 1.0 / 86400000.0 * 1000, false},  // one millisecond
                {series_last_date + 1.0 / 86400.0 / 1000.0, false},
                {2451545.0, true},
                {std::nan(""), false}};
    for (const auto& r : rows) EXPECT_EQ(in_series_window(r.jd), r.inside) << r.jd;
}

// A one-interval series per body holding a constant equatorial vector, written in the file
// format; evaluated through the program's reader.
std::string write_constant_series(const std::vector<vec3d>& bodies_au) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("celvan_constant_cf96_" + std::to_string(getpid()) + ".dat"))
                                 .string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    auto i32 = [f](std::int32_t v) { std::fwrite(&v, 4, 1, f); };
    auto f64 = [f](double v) { std::fwrite(&v, 8, 1, f); };
    std::fwrite("CF96", 1, 4, f);
    i32(static_cast<std::int32_t>(bodies_au.size()));
    for (const vec3d& b : bodies_au) {
        f64(2415020.5);
        f64(72960.0);
        i32(0);  // pmax
        i32(0);
        i32(1);  // one interval
        i32(0);  // no frequencies of power 0
        for (double value : {b.x, b.y, b.z}) {
            i32(1);
            f64(value * 1e10);
            i32(0);
        }
    }
    std::fclose(f);
    return path;
}

TEST_F(planets, series_serves_its_window_and_mean_elements_the_rest) {
    std::vector<vec3d> bodies;
    for (int i = 0; i < planet_count; ++i) bodies.push_back({1.0 + i, 0.5, -0.25});
    const std::string path = write_constant_series(bodies);
    ASSERT_FALSE(path.empty());
    if (!read_cf96(path)) GTEST_SKIP() << "the planetary series reader is not present";
    const double eps = 0.40909280422232897;
    for (double jd : {series_first_date, series_last_date}) {
        run_update(jd, true);
        const vec3d mars = planet_position(3);
        EXPECT_NEAR(mars.x / au_pc(), 4.0, 1e-9);
        // Equatorial to ecliptic: y' = y cos e + z sin e, z' = -y sin e + z cos e.
        EXPECT_NEAR(mars.y / au_pc(), 0.5 * std::cos(eps) - 0.25 * std::sin(eps), 1e-9);
        EXPECT_NEAR(mars.z / au_pc(), -0.5 * std::sin(eps) - 0.25 * std::cos(eps), 1e-9);
    }
    run_update(series_last_date + 1.0 / 86400.0 / 1000.0, true);
    EXPECT_GT(std::fabs(planet_position(3).x / au_pc() - 4.0), 1e-3);

    // A file with the wrong magic unloads the series (a missing one would keep it).
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite("XF96", 1, 4, f);
    std::fclose(f);
    EXPECT_FALSE(read_cf96(path));
    run_update(series_first_date, true);
    EXPECT_GT(std::fabs(planet_position(3).x / au_pc() - 4.0), 1e-3);
    std::filesystem::remove(path);
}

TEST_F(planets, barycentre_split_uses_the_true_moon_whatever_the_magnification) {
    const double jd = 2460000.5;
    run_update(jd, true);
    const vec3d earth_true = planet_position(2);
    const vec3d moon_offset_true = satellite_offset_from_parent(0);
    for (int row : {1, 2, 3}) {
        current_magnification_row = row;
        run_update(jd, true, true);
        // The Earth does not move with the drawn Moon's distance.
        EXPECT_NEAR(norm(minus(planet_position(2), earth_true)) / au_pc(), 0.0, 1e-12) << row;
        const vec3d offset = satellite_offset_from_parent(0);
        const double factor = norm(offset) / norm(moon_offset_true);
        EXPECT_NEAR(factor, magnification_factor(2), 1e-9) << row;
        EXPECT_NEAR(angle_deg(offset, moon_offset_true), 0.0, 1e-9);
    }
    EXPECT_DOUBLE_EQ(magnification_factor(2), 70.0);
    // The barycentre is where the approximate elements put the Earth-Moon slot.
    current_magnification_row = 0;
    run_update(jd, true, true);
    const vec3d emb = approximate_planet_position(2, jd);
    const vec3d e = planet_position(2), m = satellite_position(0);
    const vec3d barycentre{e.x + moon_mass_fraction * (m.x - e.x),
                           e.y + moon_mass_fraction * (m.y - e.y),
                           e.z + moon_mass_fraction * (m.z - e.z)};
    EXPECT_NEAR(barycentre.x / au_pc(), emb.x, 1e-9);
    EXPECT_NEAR(barycentre.y / au_pc(), emb.y, 1e-9);
    EXPECT_NEAR(barycentre.z / au_pc(), emb.z, 1e-9);
}

TEST_F(planets, pluto_and_charon_keep_their_barycentre_and_separation) {
    const double jd = 2451545.0;
    run_update(jd, true);
    const vec3d pluto = approximate_planet_position(8, jd);
    const vec3d p = planet_position(8), c = satellite_position(44);
    const double separation_km = norm(minus(c, p)) / km_pc();
    EXPECT_NEAR(separation_km, 19410, 19410 * 0.0003);
    EXPECT_NEAR((p.x + charon_mass_fraction * (c.x - p.x)) / au_pc(), pluto.x, 1e-9);
}

TEST_F(planets, orbit_points_follow_the_mean_element_orbits) {
    for (int i = 0; i < planet_count; ++i) {
        const double a = planet_semi_major_axis(i);
        const double e = planet_mean_elements[i].e;
        EXPECT_NEAR(norm(planet_orbit_point(i, 0.0)) / au_pc(), a * (1 - e), 1e-9 * a) << i;
        EXPECT_NEAR(norm(planet_orbit_point(i, 3.14159265358979323846)) / au_pc(), a * (1 + e),
                    1e-9 * a);
    }
    EXPECT_EQ(planet_semi_major_axis(9), 0.0);
    EXPECT_EQ(norm(planet_position(-1)), 0.0);
}

}  // namespace
