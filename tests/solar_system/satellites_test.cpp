#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "solar_fixture.h"
#include "solar_system/orientations.h"
#include "solar_system/satellites.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double rad = pi / 180.0;

class satellites : public fresh_solar_system {};

// The Galilean satellites' mean anomalies against an independent theory: Lieske's E5 mean
// longitudes l and perijove longitudes pi (Meeus, Astronomical Algorithms, 2nd ed., ch. 44),
// t days from JD 2443000.5. Io's and Europa's eccentricities are forced by the resonance, with
// periapses at the conjunction longitudes, so their mean anomalies are 2(l1 - l2) and
// 2(l2 - l3); Callisto's is free, l4 - pi4.
double galilean_mean_anomaly(int satellite, double jd) {
    const double t = jd - 2443000.5;
    const double l1 = 106.07719 + 203.488955790 * t, l2 = 175.73161 + 101.374724735 * t,
                 l3 = 120.55883 + 50.317609207 * t, l4 = 84.44459 + 21.571071177 * t;
    const double pi4 = 335.2868 + 0.00184000 * t;
    switch (satellite) {
        case 3:
            return 2 * (l1 - l2);
        case 4:
            return 2 * (l2 - l3);
        default:
            return l4 - pi4;
    }
}

TEST(satellite_elements, galilean_orbits_track_an_independent_theory_for_decades) {
    for (int i : {3, 4, 6}) {
        const satellite_element_row& row = satellite_elements[i - 1];
        const double rate = satellite_precession_rates(i).mean_anomaly;
        for (double jd : {2440000.5, 2451545.0, 2460000.5, 2470000.5}) {
            const double M = row.mean_anomaly + rate * (jd - row.epoch);
            EXPECT_NEAR(angle_difference(M, galilean_mean_anomaly(i, jd)), 0.0, 4.0)
                << satellite_name(i).english << " " << jd;
        }
    }
}

TEST(satellite_elements, nodes_regress_along_prograde_orbits) {
    // Node rates of the Galilean satellites on Jupiter's equator (Meeus ch. 44), degrees per
    // day; Ganymede's and Callisto's differ from the mean elements' periods in size, not sign.
    const struct {
        int satellite;
        double rate, tolerance;
    } rows[] = {{3, -0.13279386, 3e-4},
                {4, -0.03263064, 1e-4},
                {5, -0.00717703, 5e-4},
                {6, -0.00175934, 2e-3}};
    for (const auto& r : rows)
        EXPECT_NEAR(satellite_precession_rates(r.satellite).node, r.rate, r.tolerance)
            << satellite_name(r.satellite).english;
    // Retrograde orbits (Triton, Phoebe) advance; Pan and Charon do not precess.
    EXPECT_GT(satellite_precession_rates(42).node, 0.0);
    EXPECT_GT(satellite_precession_rates(27).node, 0.0);
    for (int i : {36, 44}) {
        const satellite_rates r = satellite_precession_rates(i);
        EXPECT_EQ(r.node, 0.0);
        EXPECT_EQ(r.periapsis, 0.0);
        EXPECT_EQ(r.mean_anomaly, satellite_elements[i - 1].n);
    }
}

TEST_F(satellites, positions_lie_on_their_orbits_around_the_parent) {
    const double jd = 2460310.5;
    run_update(jd, true);
    for (int i = 1; i < satellite_count; ++i) {
        const satellite_element_row& row = satellite_elements[i - 1];
        const double r_km = norm(satellite_offset_from_parent(i)) / km_pc();
        const double tolerance = 1e-6 * row.a_km + (i == 44 ? 0.1 * row.a_km : 0.0);
        EXPECT_GE(r_km, row.a_km * (1 - row.e) - tolerance) << satellite_name(i).english;
        EXPECT_LE(r_km, row.a_km * (1 + row.e) + tolerance) << satellite_name(i).english;
        EXPECT_EQ(satellite_parent(i), row.parent);
    }
    EXPECT_EQ(satellite_parent(0), 2);
}

// The direction of a satellite's orbital motion: the normal of its orbit frame.
vec3d orbit_normal(int i) {
    const mat3d f = satellite_orbit_frame_of(i);
    return vec3d{f.m[0][2], f.m[1][2], f.m[2][2]};
}

TEST_F(satellites, regular_satellites_orbit_the_way_their_planet_spins) {
    run_update(2460310.5, true);
    const struct {
        int satellite;
        bool with_spin;
    } rows[] = {{1, true},  {3, true},  {6, true},   {24, true}, {37, true},
                {39, true}, {41, true}, {42, false}, {44, true}};
    for (const auto& r : rows) {
        const int parent = satellite_parent(r.satellite);
        // The spin axis is the IAU pole, reversed for a planet whose W decreases.
        vec3d spin = frame_row(planet_body_frame(parent), 2);
        if (planet_spin_is_retrograde(parent)) spin = {-spin.x, -spin.y, -spin.z};
        const double angle = angle_deg(orbit_normal(r.satellite), spin);
        if (r.with_spin) {
            EXPECT_LT(angle, 10.0) << satellite_name(r.satellite).english;
        } else {
            EXPECT_GT(angle, 150.0) << satellite_name(r.satellite).english;
        }
    }
}

TEST_F(satellites, uranian_orbits_follow_the_planet_pole_without_its_rotation) {
    run_update(2460310.5, true);
    const double before = angle_deg(orbit_normal(39), frame_row(planet_body_frame(6), 2));
    run_update(2460310.5 + 0.3, false);  // Uranus turns by 150 degrees
    EXPECT_NEAR(angle_deg(orbit_normal(39), frame_row(planet_body_frame(6), 2)), before, 1e-6);
}

TEST_F(satellites, moon_distance_and_size_grow_with_the_magnification) {
    const struct {
        int row;
        double distance, space_size, surface_size;
    } rows[] = {{0, 1, 1, 1}, {1, 25, 500, 25}, {2, 50, 1000, 250}, {3, 70, 1500, 700}};
    run_update(2460310.5, true);
    const double true_distance = norm(satellite_offset_from_parent(0));
    for (const auto& r : rows) {
        current_magnification_row = r.row;
        run_update(2460310.5, true, true);
        EXPECT_NEAR(norm(satellite_offset_from_parent(0)) / true_distance, r.distance, 1e-9);
        EXPECT_NEAR(satellite_semi_axes(0, false).x, 1738.4 * r.space_size, 1e-6);
        EXPECT_NEAR(satellite_semi_axes(0, true).z, 1736.7 * r.surface_size, 1e-6);
        EXPECT_EQ(satellite_semi_axes(3, false).x, 1830.0);  // Io keeps its size
    }
}

TEST_F(satellites, orbit_points_run_through_periapsis_and_apoapsis) {
    run_update(2460310.5, true);
    for (int i : {3, 24, 43}) {
        const satellite_element_row& row = satellite_elements[i - 1];
        const vec3d parent = planet_position(row.parent);
        EXPECT_NEAR(norm(minus(satellite_orbit_point(i, 0.0, 2460310.5), parent)) / km_pc(),
                    row.a_km * (1 - row.e), 1e-6 * row.a_km);
        EXPECT_NEAR(norm(minus(satellite_orbit_point(i, pi, 2460310.5), parent)) / km_pc(),
                    row.a_km * (1 + row.e), 1e-6 * row.a_km);
    }
}

TEST_F(satellites, moon_orbit_line_passes_through_the_moon_at_half_a_turn) {
    current_magnification_row = 2;
    const double jd = 2460310.5;
    run_update(jd, true, true);
    // E = pi is the present; the line's point is the drawn Moon, magnified distance and all.
    const vec3d point = satellite_orbit_point(0, pi, jd);
    // (pi is taken in single precision there: a few hundredths of a second of the Moon's path.)
    EXPECT_LT(norm(minus(point, satellite_position(0))),
              1e-5 * norm(satellite_offset_from_parent(0)));
}

TEST(satellite_tables, names_and_major_satellites) {
    EXPECT_STREQ(satellite_name(0).english, "Moon");
    EXPECT_EQ(std::string(satellite_name(0).japanese), "{月|つき}");
    EXPECT_STREQ(satellite_name(44).english, "Charon");
    EXPECT_STREQ(satellite_name(45).english, "");
    EXPECT_EQ(std::string(planet_name(6).japanese), "{天王星|てんのうせい}");
    EXPECT_STREQ(planet_name(10).english, "Eris");
    int major = 0;
    for (int i = 0; i < satellite_count; ++i) major += is_major_satellite(i) ? 1 : 0;
    EXPECT_EQ(major, 23);
    EXPECT_TRUE(is_major_satellite(11));
    EXPECT_FALSE(is_major_satellite(12));
    EXPECT_FALSE(is_major_satellite(36));
}

}  // namespace
