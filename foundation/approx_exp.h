#pragma once
// A cheap e^(-x) for the volume marches (galaxy model, atmosphere, cluster dust), where it runs
// millions of times a frame: 1 / (1 + a x + b x^2 + c x^3)^4, within about 3e-4 of e^(-x) for
// x >= 0 and never negative.

inline float approx_exp_neg(float x) {
    const float p = 1.0f + x * (0.2507213f + x * (0.0292732f + x * 0.0038278f));
    const float p2 = p * p;
    return 1.0f / (p2 * p2);
}
