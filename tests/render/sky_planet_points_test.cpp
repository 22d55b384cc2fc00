#include <gtest/gtest.h>

#include <cmath>

#include "deep_sky/sky_planet_points.h"

namespace {

// A point of apparent magnitude m shows as the star of absolute magnitude M seen from d parsecs
// with m = M + 5 log10(d / 10): the stars' own luminosity 10^(-0.4 M).
TEST(sky_planet_points, a_planet_point_is_as_bright_as_a_star_of_its_magnitude) {
    for (const double d : {1.0, 10.0, 2.64}) {
        const double absolute = 1.42;
        const double apparent = absolute + 5 * std::log10(d / 10);
        EXPECT_NEAR(sky_point_luminosity(apparent, d * d), std::pow(10.0, -0.4 * absolute), 1e-12);
    }
}

}  // namespace
