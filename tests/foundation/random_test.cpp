/*
 * Checks the shared random stream: seed_random sets its start, and uniform_random, gaussian_random
 * and exponential_random draw from it. The generator is global state, so a test seeds it before
 * comparing values. Normals come in pairs, and the second is held outside the stream until the
 * next gaussian_random call, even across a reseed. Each test here calls gaussian_random an even
 * number of times, which leaves no held value to upset the next test.
 */
#include "foundation/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

std::vector<double> first_values(int seed, int count) {
    seed_random(seed);
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(uniform_random());
    return values;
}

}  // namespace

TEST(random, published_first_values) {
    struct row {
        int seed;
        double expected[3];
    } rows[] = {
        {5, {0.005088108, 0.531311694, 0.120202593}},
        {1234, {0.232894914, 0.774560236, 0.379989275}},
    };
    for (const auto& r : rows) {
        const auto values = first_values(r.seed, 3);
        // The table has nine decimals, so half a unit in the last one is the closest match it
        // allows.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(values[i], r.expected[i], 5e-10) << r.seed;
    }
}

// The sign of a seed is dropped and 0 counts as 1. INT_MIN has no positive counterpart in an int,
// so it shares the stream of INT_MAX.
TEST(random, seeds_that_share_a_stream) {
    struct row {
        int seed, same_as;
    } rows[] = {{-5, 5}, {0, 1}, {-1234, 1234}, {INT_MIN, INT_MAX}, {-INT_MAX, INT_MAX}};
    for (const auto& r : rows) {
        EXPECT_EQ(first_values(r.seed, 50), first_values(r.same_as, 50)) << r.seed;
    }
}

TEST(random, reseeding_restarts_the_stream) {
    const auto once = first_values(42, 100);
    for (int i = 0; i < 17; ++i) uniform_random();
    EXPECT_EQ(first_values(42, 100), once);
}

TEST(random, uniform_stays_inside_the_open_interval) {
    for (int seed : {1, INT_MAX, INT_MIN}) {
        seed_random(seed);
        // low and high start at the opposite ends, so the first draw replaces both.
        double low = 1.0, high = 0.0, sum = 0.0;
        const int count = 300000;
        for (int i = 0; i < count; ++i) {
            const double u = uniform_random();
            low = std::fmin(low, u);
            high = std::fmax(high, u);
            sum += u;
        }
        EXPECT_GT(low, 0.0) << seed;
        EXPECT_LE(high, 0.99999988) << seed;
        // The standard error of this mean is about 0.0005, so the tolerance is some nine times
        // wider than chance would need.
        EXPECT_NEAR(sum / count, 0.5, 0.005) << seed;
    }
}

TEST(random, gaussian_takes_its_pair_from_two_draws_and_keeps_the_second) {
    // The galaxy and cluster models depend on this exact order of draws.
    seed_random(77);
    std::vector<double> u;
    for (int i = 0; i < 40; ++i) u.push_back(uniform_random());
    std::size_t k = 0;
    double a = 0, b = 0, s = 0;
    // A rejected pair uses up two draws, so k ends at the first draw the generator has not yet
    // touched. s == 0 is rejected too, since the logarithm and the division below need a positive
    // s.
    do {
        a = 2 * u[k++] - 1;
        b = 2 * u[k++] - 1;
        s = a * a + b * b;
    } while (s >= 1 || s == 0);
    const double f = std::sqrt(-2 * std::log(s) / s);

    seed_random(77);
    // The value made from the second draw of the pair comes out first; the one from the first draw
    // is held back.
    EXPECT_DOUBLE_EQ(gaussian_random(), b * f);
    EXPECT_DOUBLE_EQ(gaussian_random(), a * f);
    // The second call drew nothing.
    EXPECT_EQ(uniform_random(), u[k]);
}

TEST(random, kept_normal_survives_a_reseed) {
    seed_random(3);
    gaussian_random();
    const double kept = gaussian_random();
    seed_random(3);
    gaussian_random();
    seed_random(9);
    EXPECT_EQ(gaussian_random(), kept);
    // Taken before first_values reseeds. It shows that handing out the held normal used nothing
    // from the new stream.
    const double first_of_nine = uniform_random();
    EXPECT_EQ(first_values(9, 1)[0], first_of_nine);
}

TEST(random, deviates_have_their_moments) {
    seed_random(2024);
    const int count = 200000;
    double sum = 0, squares = 0, exponential_sum = 0;
    for (int i = 0; i < count; ++i) {
        const double g = gaussian_random();
        sum += g;
        squares += g * g;
        const double e = exponential_random();
        ASSERT_GT(e, 0.0);
        exponential_sum += e;
    }
    // With 200000 samples the standard error is about 0.002 for both means and 0.003 for the mean
    // square.
    EXPECT_NEAR(sum / count, 0.0, 0.01);
    EXPECT_NEAR(squares / count, 1.0, 0.02);
    EXPECT_NEAR(exponential_sum / count, 1.0, 0.01);
}
