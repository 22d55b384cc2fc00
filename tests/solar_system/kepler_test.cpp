#include <gtest/gtest.h>

#include <cmath>

#include "solar_system/planets.h"

namespace {

// E - e sin E = M by bisection in long double: |E - M| <= e brackets the root.
long double elliptic_anomaly(long double e, long double M) {
    long double lo = M - 1.5L, hi = M + 1.5L;
    for (int i = 0; i < 200; ++i) {
        const long double mid = (lo + hi) / 2;
        if (mid - e * std::sin(mid) - M < 0)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

// e sinh H - H = M: e sinh H - H >= (e - 1) sinh H for H >= 0 bounds the root.
long double hyperbolic_anomaly(long double e, long double M) {
    const long double bound = std::asinh(std::fabs(M) / (e - 1)) + 1;
    long double lo = -bound, hi = bound;
    for (int i = 0; i < 300; ++i) {
        const long double mid = (lo + hi) / 2;
        if (e * std::sinh(mid) - mid - M < 0)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

TEST(kepler_solver, matches_a_high_precision_solution_for_every_eccentricity) {
    const double eccentricities[] = {0.0, 0.5, 0.99, 1.5, 5.0};
    const double a = 2.5;
    for (double e : eccentricities) {
        int checked = 0;
        for (double M = -1000.0; M <= 1000.0; M += 0.173) {
            // M0 in degrees with n = 0 puts the mean anomaly exactly at M radians.
            const vec3d p = solve_kepler(0.0, a, e, M * 180.0 / 3.14159265358979323846, 0.0, 0.0);
            long double x, y;
            if (e < 1) {
                const long double E = elliptic_anomaly(e, M);
                x = a * (std::cos(E) - e);
                y = a * std::sqrt(1 - static_cast<long double>(e) * e) * std::sin(E);
            } else {
                const long double H = hyperbolic_anomaly(e, M);
                x = a * (e - std::cosh(H));
                y = a * std::sqrt(static_cast<long double>(e) * e - 1) * std::sinh(H);
            }
            const double r = std::sqrt(static_cast<double>(x * x + y * y));
            ASSERT_NEAR(p.x, static_cast<double>(x), 1e-7 * r) << "e " << e << " M " << M;
            ASSERT_NEAR(p.y, static_cast<double>(y), 1e-7 * r) << "e " << e << " M " << M;
            EXPECT_EQ(p.z, 0.0);
            ++checked;
        }
        EXPECT_GT(checked, 11000);
    }
}

TEST(kepler_solver, parabolic_eccentricity_gives_the_zero_vector) {
    const vec3d p = solve_kepler(2451545.0, 1.0, 1.0, 10.0, 1.0, 2451000.0);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_EQ(p.z, 0.0);
}

TEST(kepler_solver, mean_motion_and_epoch_place_the_mean_anomaly) {
    // A circular orbit sits at its mean anomaly: 90 degrees after a quarter period.
    const vec3d p = solve_kepler(2451545.0 + 25.0, 3.0, 0.0, 0.0, 90.0 / 25.0, 2451545.0);
    EXPECT_NEAR(p.x, 0.0, 1e-9);
    EXPECT_NEAR(p.y, 3.0, 1e-9);
}

TEST(keplerian_orbit, rotation_carries_the_plane_into_the_reference_frame) {
    keplerian_orbit orbit;
    // Node 90, inclination 90, argument 0: the periapsis lies on +y, the orbit in the y-z plane.
    make_keplerian_orbit(0.0, 2.0, 0.0, 0.0, 0.0, 90.0, 90.0, 0.0, orbit);
    update_orbit_position(orbit, 0.0);
    EXPECT_NEAR(orbit.position.x, 0.0, 1e-12);
    EXPECT_NEAR(orbit.position.y, 2.0, 1e-12);
    const vec3d quarter = orbit_point_at_anomaly(orbit, 3.14159265358979323846 / 2);
    EXPECT_NEAR(quarter.z, 2.0, 1e-12);
    EXPECT_NEAR(quarter.x, 0.0, 1e-12);
}

}  // namespace
