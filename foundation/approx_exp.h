#pragma once
// The program's cheap e^(-x) for x >= 0: a rational fit, a few multiplications and no call.
// The air's density profile and its transmissions, the dust of the galaxy model and the
// clusters use it.

inline double approx_exp_neg(double x) {
    const double q = 1.0 + x * (0.2507213 + x * (0.0292732 + x * 0.0038278));
    const double q2 = q * q;
    return 1.0 / (q2 * q2);
}
