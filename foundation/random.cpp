/*
 * Holds the state of one random stream and derives the uniform, exponential and normal deviates
 * from it. uniform_random advances the state; the other two draw from it, in loops that may reject
 * values, so each call shifts what all later callers get. The state is shared without a lock, so
 * calls must not overlap between threads.
 */
#include "foundation/random.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace {

// L'Ecuyer's combined generator with a Bays-Durham shuffle ("ran2", Press et al., Numerical
// Recipes in C, 2nd ed., section 7.1); outputs are 31-bit integers scaled by 1/M1.
constexpr std::int32_t m1 = 2147483563, a1 = 40014, q1 = 53668, r1 = 12211;
constexpr std::int32_t m2 = 2147483399, a2 = 40692, q2 = 52774, r2 = 3791;
constexpr int table_size = 32;
// Rounded up so that dividing an output gives a valid slot: the divisor is 67108862, and the
// largest output, 2147483562, falls in slot 31.
constexpr std::int32_t slot_divisor = 1 + (m1 - 1) / table_size;
constexpr double scale = 1.0 / m1;
constexpr double largest_output = 0.99999988;

struct random_state {
    std::int32_t seed1 = -1;
    std::int32_t seed2 = 1;
    std::int32_t shuffle_table[table_size] = {};
    std::int32_t last_output = 0;
    bool seeded = false;
    double spare_normal = 0.0;
    bool has_spare_normal = false;
};

random_state state;

// Schrage's method: a*s mod m without overflowing 32 bits.
std::int32_t step(std::int32_t s, std::int32_t a, std::int32_t m, std::int32_t q, std::int32_t r) {
    const std::int32_t t = s / q;
    // Since m = a * q + r, this equals a * s - t * m. Each of the two products stays below 2^31,
    // and one addition of m mends a negative difference.
    s = a * (s - t * q) - t * r;
    if (s < 0) s += m;
    return s;
}

}  // namespace

void seed_random(int seed) {
    std::int32_t value = seed;
    if (value == 0) {
        value = 1;
    } else if (value == INT_MIN) {
        value = INT_MAX;
    } else if (value < 0) {
        value = -value;
    }
    state.seed1 = value;
    state.seed2 = value;
    // The first eight values, j from 39 to 32, only warm the generator up; the next 32 fill the
    // table from slot 31 down to 0.
    for (int j = table_size + 7; j >= 0; --j) {
        state.seed1 = step(state.seed1, a1, m1, q1, r1);
        if (j < table_size) state.shuffle_table[j] = state.seed1;
    }
    state.last_output = state.shuffle_table[0];
    state.seeded = true;
}

double uniform_random() {
    if (!state.seeded) {
        // Keep the seed in range past 2038 as well.
        seed_random(static_cast<int>(static_cast<std::int64_t>(std::time(nullptr)) % INT_MAX));
    }
    state.seed1 = step(state.seed1, a1, m1, q1, r1);
    state.seed2 = step(state.seed2, a2, m2, q2, r2);
    // The previous output chooses the slot, which is then refilled from the first generator.
    const int j = state.last_output / slot_divisor;
    state.last_output = state.shuffle_table[j] - state.seed2;
    state.shuffle_table[j] = state.seed1;
    // Wraps a difference below 1 back into the positive range: 5 - 9 = -4 becomes 2147483558.
    if (state.last_output < 1) state.last_output += m1 - 1;
    const double u = state.last_output * scale;
    return u < largest_output ? u : largest_output;
}

double exponential_random() {
    double u = 0.0;
    do {
        u = uniform_random();
    } while (u == 0.0);
    return -std::log(u);
}

double gaussian_random() {
    // Polar method (Marsaglia and Bray 1964).
    if (state.has_spare_normal) {
        state.has_spare_normal = false;
        return state.spare_normal;
    }
    double a = 0.0, b = 0.0, s = 0.0;
    do {
        a = 2.0 * uniform_random() - 1.0;
        b = 2.0 * uniform_random() - 1.0;
        s = a * a + b * b;
    } while (s >= 1.0 || s == 0.0);
    // A point inside the unit circle gives two independent normals with one factor. The loop has
    // refused s = 0, where the logarithm and the division would fail.
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    state.spare_normal = a * f;
    state.has_spare_normal = true;
    return b * f;
}
