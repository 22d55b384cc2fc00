// Positions of the whole minor-planet table solved in one pass, checked against a propagation of
// the same elements written out from the textbook formulas; the point cloud built from them.
#include "solar_system/minor_planet_positions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/units.h"
#include "minor_planet_fixture.h"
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
vec3d reference_position(const minor_planet_elements& el, double jd) {
    const double e = el.eccentricity;
    const double a = std::pow(0.985607669 / el.mean_motion_deg_per_day, 2.0 / 3.0);
    double M = std::fmod(
        (el.mean_anomaly_deg + el.mean_motion_deg_per_day * (jd - el.epoch_jd)) * deg, 2 * pi);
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
    const double O = el.ascending_node_deg * deg, i = el.inclination_deg * deg;
    const double u = el.perihelion_argument_deg * deg + nu;
    return {r * (std::cos(O) * std::cos(u) - std::sin(O) * std::sin(u) * std::cos(i)),
            r * (std::sin(O) * std::cos(u) + std::cos(O) * std::sin(u) * std::cos(i)),
            r * std::sin(u) * std::sin(i)};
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
