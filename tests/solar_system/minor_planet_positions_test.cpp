// Positions of the whole minor-planet table solved in one pass, checked against a propagation of
// the same elements written out from the textbook formulas and against published positions; the
// point cloud built from them.
#include "solar_system/minor_planet_positions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/body_numbers.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "minor_planet_fixture.h"
#include "solar_system/approximate_elements.h"
#include "solar_system/minor_planet_points.h"
#include "solar_system/minor_planets.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double deg = pi / 180;

// Osculating elements (J2000 ecliptic, epoch 2022-08-09.0 TDB) as the catalogue builder stores
// them from the JPL Small-Body Database.
minor_planet_elements real(int number, float M, float w, float node, float i, float e, float n) {
    minor_planet_elements r;
    r.number = number;
    r.epoch_jd = 2459800.5;
    r.mean_anomaly_deg = M;
    r.perihelion_argument_deg = w;
    r.ascending_node_deg = node;
    r.inclination_deg = i;
    r.eccentricity = e;
    r.mean_motion_deg_per_day = n;
    return r;
}

const minor_planet_elements ceres =
    real(1, 334.32718f, 73.531624f, 80.266434f, 10.586795f, 0.07863576f, 0.21418054f);
const minor_planet_elements pallas =
    real(2, 315.09113f, 310.84262f, 172.91791f, 34.927143f, 0.22998644f, 0.21385068f);
const minor_planet_elements vesta =
    real(4, 61.192299f, 151.25778f, 103.80081f, 7.1407828f, 0.08840189f, 0.2715112f);
const minor_planet_elements eros =
    real(433, 358.82126f, 178.93251f, 304.29105f, 10.827958f, 0.22273284f, 0.55975831f);

// Kepler's equation by bisection (monotonic in E), then the position from the true anomaly and
// the three angles: nothing shared with the program's solver or its rotation matrix.
vec3d heliocentric_position(double a, double e, double i_deg, double node_deg, double w_deg,
                            double M_deg) {
    double M = std::fmod(M_deg * deg, 2 * pi);
    if (M < 0) M += 2 * pi;
    double lo = 0, hi = 2 * pi;
    for (int k = 0; k < 200; ++k) {
        const double mid = (lo + hi) / 2;
        (mid - e * std::sin(mid) < M ? lo : hi) = mid;
    }
    const double E = (lo + hi) / 2;
    const double nu =
        2 * std::atan2(std::sqrt(1 + e) * std::sin(E / 2), std::sqrt(1 - e) * std::cos(E / 2));
    const double r = a * (1 - e * std::cos(E));
    const double O = node_deg * deg, i = i_deg * deg;
    const double u = w_deg * deg + nu;
    return {r * (std::cos(O) * std::cos(u) - std::sin(O) * std::sin(u) * std::cos(i)),
            r * (std::sin(O) * std::cos(u) + std::cos(O) * std::sin(u) * std::cos(i)),
            r * std::sin(u) * std::sin(i)};
}

vec3d reference_position(const minor_planet_elements& el, double jd) {
    const double a = std::pow(0.985607669 / el.mean_motion_deg_per_day, 2.0 / 3.0);
    return heliocentric_position(
        a, el.eccentricity, el.inclination_deg, el.ascending_node_deg, el.perihelion_argument_deg,
        el.mean_anomaly_deg + el.mean_motion_deg_per_day * (jd - el.epoch_jd));
}

class minor_planet_positions : public ::testing::Test {
  protected:
    void SetUp() override { clear_minor_planets(); }
    void TearDown() override { clear_minor_planets(); }
};

}  // namespace

TEST_F(minor_planet_positions, four_asteroids_match_an_independent_propagation_on_two_dates) {
    const std::vector<minor_planet_elements> four = {ceres, pallas, vesta, eros};
    read_element_file(element_bytes(four), minor_planet_asteroid);
    ASSERT_EQ(minor_planet_table.size(), 4u);
    // The epoch, and 2000-01-01 (22 years back, many revolutions of each).
    for (const double jd : {2459800.5, 2451545.0}) {
        update_minor_planet_positions(jd);
        for (const minor_planet_elements& el : four) {
            const vec3d p = minor_planet_position(find_minor_planet(el.number));
            const vec3d q = reference_position(el, jd);
            EXPECT_NEAR(p.x / parsecs_per_au, q.x, 1e-9) << el.number << " at " << jd;
            EXPECT_NEAR(p.y / parsecs_per_au, q.y, 1e-9) << el.number << " at " << jd;
            EXPECT_NEAR(p.z / parsecs_per_au, q.z, 1e-9) << el.number << " at " << jd;
        }
    }
}

TEST(minor_planet_orbit_arrays, high_eccentricities_converge_and_a_solved_date_is_not_redone) {
    // e up to 0.99 at mean anomalies near perihelion, where Newton from M wanders.
    std::vector<keplerian_orbit> orbits;
    std::vector<minor_planet_elements> els;
    for (const float e : {0.0f, 0.5f, 0.9f, 0.97f, 0.99f})
        for (const float M : {0.5f, 3.0f, 180.0f, 357.0f}) {
            minor_planet_elements el = real(1, M, 40, 120, 25, e, 0.01f);
            keplerian_orbit o;
            ASSERT_TRUE(minor_planet_orbit_from_elements(el, o));
            orbits.push_back(o);
            els.push_back(el);
        }
    minor_planet_orbit_arrays arrays;
    fill_orbit_arrays(orbits, arrays);
    EXPECT_TRUE(solve_orbit_arrays(arrays, 2459900.5));
    for (std::size_t i = 0; i < els.size(); ++i) {
        const vec3d q = reference_position(els[i], 2459900.5);
        EXPECT_NEAR(arrays.x[i], q.x, 1e-9) << i;
        EXPECT_NEAR(arrays.y[i], q.y, 1e-9) << i;
        EXPECT_NEAR(arrays.z[i], q.z, 1e-9) << i;
    }
    EXPECT_FALSE(solve_orbit_arrays(arrays, 2459900.5));
    EXPECT_TRUE(solve_orbit_arrays(arrays, 2459901.5));
}

TEST(minor_planet_orbit_arrays, a_table_of_several_blocks_keeps_every_orbit_in_its_place) {
    // 600 orbits: whole blocks and a short last one, eccentricities from 0 to 0.98 mixed so that
    // neighbours take different paths through the solver.
    std::vector<keplerian_orbit> orbits;
    std::vector<minor_planet_elements> els;
    for (int k = 0; k < 600; ++k) {
        minor_planet_elements el =
            real(k + 1, static_cast<float>(std::fmod(k * 7.3, 360.0)),
                 static_cast<float>(k * 13 % 360), static_cast<float>(k * 29 % 360),
                 static_cast<float>(k % 40), static_cast<float>((k * 7 % 11) * 0.098),
                 0.2f + static_cast<float>(k % 7) * 0.05f);
        keplerian_orbit o;
        ASSERT_TRUE(minor_planet_orbit_from_elements(el, o));
        orbits.push_back(o);
        els.push_back(el);
    }
    minor_planet_orbit_arrays arrays;
    fill_orbit_arrays(orbits, arrays);
    for (const double jd : {2459900.5, 2459800.5 - 36525.0}) {
        ASSERT_TRUE(solve_orbit_arrays(arrays, jd));
        for (std::size_t i = 0; i < els.size(); ++i) {
            const vec3d q = reference_position(els[i], jd);
            ASSERT_NEAR(arrays.x[i], q.x, 1e-9) << i << " at " << jd;
            ASSERT_NEAR(arrays.y[i], q.y, 1e-9) << i << " at " << jd;
            ASSERT_NEAR(arrays.z[i], q.z, 1e-9) << i << " at " << jd;
        }
    }
}

TEST_F(minor_planet_positions, records_without_an_ellipse_never_reach_the_points) {
    minor_planet_elements open = elements(20, 0.2f, 1.0f);
    minor_planet_elements hyperbolic = elements(21, 0.2f, 1.3f);
    minor_planet_elements still = elements(22, 0.0f);
    minor_planet_elements nan_epoch = elements(23, 0.2f);
    nan_epoch.epoch_jd = std::nan("");
    read_element_file(element_bytes({open, ceres, hyperbolic, still, nan_epoch}),
                      minor_planet_asteroid);
    ASSERT_EQ(minor_planet_table.size(), 1u);
    EXPECT_EQ(find_minor_planet(20), -1);
    EXPECT_EQ(find_minor_planet(21), -1);
    update_minor_planet_positions(2459800.5);
    minor_point_pass pass;
    pass.camera = {0, 0, 10 * parsecs_per_au};
    pass.view_distance = 10 * parsecs_per_au;
    std::vector<minor_point_vertex> points;
    ASSERT_EQ(build_minor_planet_points(minor_planet_orbits, pass, points), 1u);
    EXPECT_TRUE(std::isfinite(points[0].x) && std::isfinite(points[0].y) &&
                std::isfinite(points[0].z));
}

TEST(minor_planet_points, phase_brightness_from_full_to_half) {
    const vec3d body{3, 0, 0};
    struct {
        vec3d camera;
        float expected;
    } cases[] = {
        {{0, 0, 0}, 1.0f},   // from the Sun: the lit face, phase 0
        {{1, 0, 0}, 1.0f},   // between the Sun and the body
        {{6, 0, 0}, 0.5f},   // behind the body: phase 180 degrees
        {{3, 4, 0}, 0.75f},  // at right angles
        {{3, 0, 0}, 1.0f},   // at the body itself: no direction, full
    };
    for (const auto& c : cases)
        EXPECT_NEAR(phase_brightness(body, c.camera), c.expected, 1e-6)
            << c.camera.x << " " << c.camera.y;
}

TEST(minor_planet_points, the_cloud_shows_between_4_and_50000_au_and_fades_near_4) {
    const double au = parsecs_per_au;
    struct {
        double L_au;
        bool drawn;
        float alpha;
    } cases[] = {
        {3.9, false, 0},    {4.0, false, 0},     {10, true, 0.75f}, {20, true, 1.0f},
        {1000, true, 1.0f}, {49000, true, 1.0f}, {51000, false, 0},
    };
    for (const auto& c : cases) {
        float alpha = 0, size = 0;
        EXPECT_EQ(minor_point_cloud_style(c.L_au * au, 0.0005, alpha, size), c.drawn) << c.L_au;
        if (c.drawn) {
            EXPECT_NEAR(alpha, c.alpha, 1e-5) << c.L_au;
            EXPECT_NEAR(size, 3.8f, 1e-5) << c.L_au;
        }
    }
    // Pixels wider than the point: size 1 and the alpha cut in proportion.
    float alpha = 0, size = 0;
    ASSERT_TRUE(minor_point_cloud_style(20 * au, 0.0038, alpha, size));
    EXPECT_EQ(size, 1.0f);
    EXPECT_NEAR(alpha, 0.5f, 1e-5);
}

TEST(minor_planet_points, distance_fades_and_the_group_switches) {
    // Bodies on the x axis at the given distances in AU; the last two trans-Neptunian.
    const double at[] = {0.05, 0.2, 0.3, 5, 30, 45, 50};
    minor_planet_orbit_arrays arrays;
    for (std::size_t i = 0; i < 7; ++i) {
        keplerian_orbit o;
        append_orbit(o, arrays, i >= 5);
        arrays.x[i] = at[i];
    }
    minor_point_pass pass;
    pass.view_distance = 10 * parsecs_per_au;
    pass.camera = {0, 0, pass.view_distance};
    pass.alpha = 1;
    std::vector<minor_point_vertex> v;
    // o = 0.005 out; 0.02 at a third; 0.03 at two thirds; 0.5 whole; 3 at a third; 4.5 out; 5 out.
    ASSERT_EQ(build_minor_planet_points(arrays, pass, v), 4u);
    const int alphas[] = {85, 170, 255, 85};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i].a, alphas[i], 1) << i;
    EXPECT_NEAR(v[2].x, 5 * parsecs_per_au, 1e-12);  // relative to the camera
    EXPECT_NEAR(v[2].z, -pass.view_distance, 1e-12);
    // From 20 AU the two outer ones come in and the two innermost are too close.
    pass.view_distance = 20 * parsecs_per_au;
    EXPECT_EQ(build_minor_planet_points(arrays, pass, v), 5u);
    pass.trans_neptunian = false;
    EXPECT_EQ(build_minor_planet_points(arrays, pass, v), 3u);
    pass.asteroids = false;
    EXPECT_EQ(build_minor_planet_points(arrays, pass, v), 0u);
    pass.trans_neptunian = true;
    EXPECT_EQ(build_minor_planet_points(arrays, pass, v), 2u);
}

// Against published positions. An osculating orbit is the two-body orbit that matches the body's
// true (perturbed) position and velocity at its epoch, so elements published for another epoch
// give the true position at that epoch. The program's orbits (2022-08-09) carried there by
// two-body motion miss what the planets, chiefly Jupiter, did in between; the bounds below are
// that, measured:
//
//   body     published state             years before   position off   direction off
//   Ceres    2016-01-13.0                     6.6         0.012 AU        0.19 deg
//   Pallas   2016-01-13.0                     6.6         0.029 AU        0.45 deg
//   Vesta    2014-12-09.0                     7.7         0.004 AU        0.11 deg
//   Eros     2017-02-16.0                     5.5         0.0014 AU       0.066 deg
//   Eros     closest 1975-01-23, 0.151 AU    47.5         0.153 AU on Jan 22.8
//   Eros     closest 2012-01-31, 0.1787 AU   10.5         0.183 AU on Feb 1.1
//   Vesta    opposition 2018-06-19, 1.14 AU   4.1         June 19.8, 1.143 AU
//
// and the other way, the published elements through the program to 2022-08-09 against the
// Small-Body Database's state there: Ceres 0.011 AU / 0.20 deg, Pallas 0.019 AU / 0.41 deg,
// Vesta 0.0011 AU / 0.025 deg, Eros 0.0059 AU / 0.30 deg (the two ends of one stretch differ:
// Eros's osculating mean motion of 2017 was further from its average over the years after).
// A frame mix-up (equatorial for ecliptic, 23 deg), the equinox of B1950 (0.7 deg in longitude),
// an epoch off by half a day (0.28 deg for Eros) or a wrong mean motion is well outside them.
namespace {

// Osculating elements, heliocentric, ecliptic and equinox J2000 (AU, degrees).
struct osculating {
    double a, e, i, node, w, M;
};
vec3d position_at_epoch(const osculating& o) {
    return heliocentric_position(o.a, o.e, o.i, o.node, o.w, o.M);
}

struct tolerance {
    double au, deg;
};
// Those of stellarium-data 0.22.2 (Debian, GPL-2+: /usr/share/stellarium/data/ssystem_minor.ini),
// epochs in TT, with their mean motions (degrees a day).
struct published_orbit {
    int number;
    double epoch_jd, n;
    osculating elements;
    tolerance back, forward;  // the program's orbit there; these elements carried to 2022
};
// clang-format off
const published_orbit published_orbits[] = {
    {1, 2457400.5, 0.21400734, {2.7681117, 0.0757544, 10.59166, 80.3218, 72.73324, 181.38133},
     {0.018, 0.3}, {0.017, 0.3}},
    {2, 2457400.5, 0.21351536, {2.7723622, 0.2310236, 34.84095, 173.08828, 309.98943, 163.60442},
     {0.04, 0.65}, {0.03, 0.6}},
    {4, 2457000.5, 0.27154465, {2.3617933, 0.0887401, 7.14043, 103.85141, 151.19843, 20.86389},
     {0.007, 0.16}, {0.002, 0.04}},
    {433, 2457800.5, 0.55987624, {1.4579457, 0.2225681, 10.82772, 304.32652, 178.80491, 319.31113},
     {0.0025, 0.1}, {0.009, 0.45}},
};
// clang-format on

// The Small-Body Database's own elements of the four at 2022-08-09.0 TDB (MJD 59800) in full,
// as kstars-data's asteroids.dat (GPL-2+) carries them, in the order above.
const osculating sbdb_states[] = {
    {2.766619044655007, .07863575691875528, 10.58679512153367, 80.2664361119415, 73.53162522557164,
     334.3271698971151},
    {2.769463340774141, .229986445975499, 34.92714126736759, 172.9179047880803, 310.8426241527283,
     315.0911121671828},
    {2.361987199696643, .08840189374260063, 7.140782834645754, 103.800809741353, 151.2577798334132,
     61.19229900418838},
    {1.4581505451557, .2227328427416296, 10.82795835269297, 304.2910556026917, 178.9325148860407,
     358.8212586092838},
};

vec3d program_position_au(int number) {
    return scale_vec3d(minor_planet_position(find_minor_planet(number)), 1 / parsecs_per_au);
}

double angle_deg(const vec3d& p, const vec3d& q) {
    const double c = dot_vec3d(p, q) / (length_vec3d(p) * length_vec3d(q));
    return std::acos(std::fmin(1.0, c)) / deg;
}

// From the Earth-Moon barycentre of the program's planet elements (25" here): the body, the Sun.
vec3d geocentric_au(int number, double jd, vec3d* sun = nullptr) {
    update_minor_planet_positions(jd);
    const vec3d earth = approximate_planet_position(planet_earth, jd);
    if (sun) *sun = scale_vec3d(earth, -1);
    return subtract_vec3d(program_position_au(number), earth);
}

// Facts of the record: the closest approaches of (433) Eros listed by JPL's close-approach
// data, 0.151 AU on 1975-01-23 and 0.1787 AU on 2012-01-31 (UT dates, the day of the
// minimum), and (4) Vesta's opposition of 2018-06-19 at 1.14 AU. The minimum and the opposition
// are searched hour by hour from three days before.
void expect_the_published_facts() {
    struct {
        double day_jd, distance_au, tolerance_au;
    } approaches[] = {{2442435.5, 0.151, 0.003}, {2455957.5, 0.1787, 0.006}};
    for (const auto& c : approaches) {
        double closest = 1e9, when = 0;
        for (double jd = c.day_jd - 3; jd < c.day_jd + 4; jd += 1.0 / 24) {
            const double d = length_vec3d(geocentric_au(433, jd));
            if (d < closest) closest = d, when = jd;
        }
        EXPECT_NEAR(closest, c.distance_au, c.tolerance_au) << "Eros " << c.day_jd;
        EXPECT_NEAR(when, c.day_jd + 0.5, 1.0) << "Eros " << c.day_jd;
    }
    // Opposition: the body's ecliptic longitude 180 degrees from the Sun's, seen from the Earth;
    // the hour where its lead over that point turns into a lag.
    const double june_19 = 2458288.5;
    auto lead = [](double jd, double* distance) {
        vec3d sun;
        const vec3d v = geocentric_au(4, jd, &sun);
        *distance = length_vec3d(v);
        return std::remainder(std::atan2(v.y, v.x) - std::atan2(sun.y, sun.x) - pi, 2 * pi);
    };
    double opposition = 0, distance = 0;
    for (double jd = june_19 - 3; jd < june_19 + 4 && opposition == 0; jd += 1.0 / 24)
        if (lead(jd, &distance) > 0 && lead(jd + 1.0 / 24, &distance) <= 0)
            opposition = jd + 1.0 / 24;
    EXPECT_NEAR(opposition, june_19 + 0.5, 1.0);
    EXPECT_NEAR(distance, 1.14, 0.01);
}

void expect_the_published_orbits() {
    for (const published_orbit& o : published_orbits) {
        update_minor_planet_positions(o.epoch_jd);
        const vec3d p = program_position_au(o.number);
        const vec3d q = position_at_epoch(o.elements);
        EXPECT_LT(length_vec3d(subtract_vec3d(p, q)), o.back.au) << o.number;
        EXPECT_LT(angle_deg(p, q), o.back.deg) << o.number;
    }
    expect_the_published_facts();
}

}  // namespace

TEST_F(minor_planet_positions, four_asteroids_meet_published_positions) {
    read_element_file(element_bytes({ceres, pallas, vesta, eros}), minor_planet_asteroid);
    ASSERT_EQ(minor_planet_table.size(), 4u);
    expect_the_published_orbits();
}

TEST_F(minor_planet_positions, the_data_sets_mp_dat_meets_published_positions) {
    const char* dir = std::getenv("CELVAN_DATA_DIR");
    if (!dir) GTEST_SKIP() << "CELVAN_DATA_DIR is not set";
    file_ptr f(std::fopen((std::string(dir) + "/mp.dat").c_str(), "rb"));
    if (!f) GTEST_SKIP() << "no mp.dat in CELVAN_DATA_DIR";
    ASSERT_TRUE(read_minor_planets(f.get()));
    for (const int number : {1, 2, 4, 433}) ASSERT_GE(find_minor_planet(number), 0) << number;
    expect_the_published_orbits();
}

TEST_F(minor_planet_positions, published_elements_of_other_epochs_reach_the_sbdb_state) {
    // The program's epoch handling with records of three other epochs, carried forward.
    std::vector<minor_planet_elements> records;
    for (const published_orbit& o : published_orbits) {
        minor_planet_elements r;
        r.number = o.number;
        r.epoch_jd = o.epoch_jd;
        r.mean_anomaly_deg = static_cast<float>(o.elements.M);
        r.perihelion_argument_deg = static_cast<float>(o.elements.w);
        r.ascending_node_deg = static_cast<float>(o.elements.node);
        r.inclination_deg = static_cast<float>(o.elements.i);
        r.eccentricity = static_cast<float>(o.elements.e);
        r.mean_motion_deg_per_day = static_cast<float>(o.n);
        records.push_back(r);
    }
    read_element_file(element_bytes(records), minor_planet_asteroid);
    ASSERT_EQ(minor_planet_table.size(), 4u);
    update_minor_planet_positions(2459800.5);
    for (std::size_t k = 0; k < records.size(); ++k) {
        const published_orbit& o = published_orbits[k];
        const vec3d p = program_position_au(o.number);
        const vec3d q = position_at_epoch(sbdb_states[k]);
        EXPECT_LT(length_vec3d(subtract_vec3d(p, q)), o.forward.au) << o.number;
        EXPECT_LT(angle_deg(p, q), o.forward.deg) << o.number;
    }
}
