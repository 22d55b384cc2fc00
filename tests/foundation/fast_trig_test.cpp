// The branch-free sine and cosine against the library's, at the edges of its quarter turns and
// over random arguments.
#include "foundation/fast_trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace {

constexpr double pi = std::numbers::pi;
// This bound is absolute, not relative. Doubles just below 1 lie about 1.1e-16 apart, so 1e-15
// allows roughly nine such steps there.
constexpr double tolerance = 1e-15;

// Puts the same x through both entry points, so it suits only arguments that fast_sincos itself
// accepts. Huge arguments have a test of their own that calls fast_sincos_any alone.
void expect_like_library(double x) {
    double s = 0, c = 0;
    fast_sincos(x, s, c);
    EXPECT_NEAR(s, std::sin(x), tolerance) << "sin " << x;
    EXPECT_NEAR(c, std::cos(x), tolerance) << "cos " << x;
    double sa = 0, ca = 0;
    fast_sincos_any(x, sa, ca);
    EXPECT_NEAR(sa, std::sin(x), tolerance) << "any sin " << x;
    EXPECT_NEAR(ca, std::cos(x), tolerance) << "any cos " << x;
}

TEST(fast_trig, edges_of_the_quarter_turns) {
    // The doubles directly on either side of pi/4, where x / (pi/2) passes 0.5 and the nearest
    // quarter turn changes.
    const double below = std::nextafter(pi / 4, 0.0), above = std::nextafter(pi / 4, 1.0);
    for (const double x : {0.0, pi / 4, below, above, -pi / 4, -below, -above, 3 * pi / 4,
                           pi / 2, -pi / 2, pi, -pi, 3 * pi / 2, 2 * pi, -2 * pi, 100 * pi,
                           -1000.5 * pi, 1e-300, 5e-324, 1.0, -3.5, 1e5, -7.77e5,
                           fast_trig_range, -fast_trig_range})
        expect_like_library(x);
}

TEST(fast_trig, random_arguments_over_growing_ranges) {
    std::mt19937_64 engine(27);
    for (const double range : {pi / 4, pi + 1, 50.0, 1e4, fast_trig_range}) {
        std::uniform_real_distribution<double> uniform(-range, range);
        for (int k = 0; k < 20000; ++k) expect_like_library(uniform(engine));
    }
}

TEST(fast_trig, signed_zero_and_values_that_are_not_numbers) {
    // The starting values are the reverse of the expected 0 and 1, so a call that wrote nothing
    // would fail.
    double s = 1, c = 0;
    fast_sincos(-0.0, s, c);
    EXPECT_EQ(s, 0.0);
    // -0.0 == 0.0 holds, so only the sign bit can show that the zero kept its sign.
    EXPECT_TRUE(std::signbit(s));
    EXPECT_EQ(c, 1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double x : {nan, -nan, inf, -inf}) {
        fast_sincos(x, s, c);
        EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << x;
        fast_sincos_any(x, s, c);
        EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << x;
    }
}

TEST(fast_trig, huge_arguments_go_to_the_library) {
    // Results must equal the library's exactly here, without the tolerance, which an approximation
    // would hardly achieve.
    for (const double x : {2 * fast_trig_range, 1e10, -3e15, 1e300}) {
        double s = 0, c = 0;
        fast_sincos_any(x, s, c);
        EXPECT_EQ(s, std::sin(x)) << x;
        EXPECT_EQ(c, std::cos(x)) << x;
    }
}

}  // namespace
