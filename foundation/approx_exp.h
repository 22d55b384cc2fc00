#pragma once
// The program's cheap e^(-x) for x >= 0: 1 / (1 + a x + b x^2 + c x^3)^4, within about 3e-4 of
// e^(-x) and never negative, a few multiplications and no call. The volume marches (the air's
// density and transmissions, the galaxy model's dust, the clusters) run it millions of times a
// frame, in float or in double.
template <typename T>
inline T approx_exp_neg(T x) {
    const T q = T(1) + x * (T(0.2507213) + x * (T(0.0292732) + x * T(0.0038278)));
    const T q2 = q * q;
    return T(1) / (q2 * q2);
}
