#pragma once
// Sine and cosine together, without a call and without a branch, so that a loop over many angles
// (the minor planets' Kepler pass) vectorises. The argument is brought to [-pi/4, pi/4] by
// subtracting a whole number of quarter turns (pi/2 in three parts, so that the subtraction stays
// exact for the angles we meet), and the two series are summed to the term below 1e-16.
// Within 2e-16 of std::sin / std::cos for |x| <= fast_trig_range; NaN and infinities give NaN.
#include <bit>
#include <cmath>
#include <cstdint>

// Beyond this the quarter-turn count outgrows the exact part of pi/2: use fast_sincos_any.
inline constexpr double fast_trig_range = 1 << 20;

inline void fast_sincos(double x, double& sine, double& cosine) {
    constexpr double two_over_pi = 0.636619772367581343075535;
    // Adding 1.5 * 2^52 rounds to a whole number and leaves it in the low bits of the mantissa.
    constexpr double round_magic = 6755399441055744.0;
    // pi/2 = p1 + p2 + p3: p1 and p2 have 33 significant bits, so q * p1 and q * p2 are exact.
    constexpr double p1 = 1.57079632673412561417e+00;
    constexpr double p2 = 6.07710050630396597660e-11;
    constexpr double p3 = 2.02226624879595063154e-21;
    const double shifted = x * two_over_pi + round_magic;
    const double q = shifted - round_magic;
    const std::uint64_t quarter = std::bit_cast<std::uint64_t>(shifted);
    const double r = ((x - q * p1) - q * p2) - q * p3;
    const double z = r * r;
    constexpr double f3 = 6, f5 = f3 * 20, f7 = f5 * 42, f9 = f7 * 72, f11 = f9 * 110,
                     f13 = f11 * 156, f15 = f13 * 210;
    constexpr double f4 = 24, f6 = f4 * 30, f8 = f6 * 56, f10 = f8 * 90, f12 = f10 * 132,
                     f14 = f12 * 182, f16 = f14 * 240;
    // r times (1 + ...) rather than r + r (...): the sine of -0 stays -0.
    const double s = r * (1 + z * (-1 / f3 + z * (1 / f5 + z * (-1 / f7 + z * (1 / f9 + z * (
                     -1 / f11 + z * (1 / f13 - z / f15)))))));
    const double c = 1 - z / 2 + z * z * (1 / f4 + z * (-1 / f6 + z * (1 / f8 + z * (
                     -1 / f10 + z * (1 / f12 + z * (-1 / f14 + z / f16))))));
    // Odd quarters swap the two; the sine changes sign in quarters 2 and 3, the cosine in 1 and 2.
    const std::uint64_t swap = 0 - (quarter & 1);
    const std::uint64_t sb = std::bit_cast<std::uint64_t>(s);
    const std::uint64_t cb = std::bit_cast<std::uint64_t>(c);
    const std::uint64_t sine_sign = (quarter & 2) << 62;
    const std::uint64_t cosine_sign = ((quarter + 1) & 2) << 62;
    sine = std::bit_cast<double>(((sb & ~swap) | (cb & swap)) ^ sine_sign);
    cosine = std::bit_cast<double>(((cb & ~swap) | (sb & swap)) ^ cosine_sign);
}

// Any finite argument: the huge ones (and NaN) go to the library.
inline void fast_sincos_any(double x, double& sine, double& cosine) {
    if (std::fabs(x) <= fast_trig_range) {
        fast_sincos(x, sine, cosine);
    } else {
        sine = std::sin(x);
        cosine = std::cos(x);
    }
}
