/*
 * Turns a planet's distances and phase angle into an apparent magnitude. From scene positions, the
 * distances in AU and the angle at the planet are derived first and passed to planet_magnitude,
 * which clamps the angle, picks the phase law by planet index and adds the distance term. The
 * value 99 marks a case without an answer: an unknown index, or a distance that is not positive.
 */
#include "solar_system/planet_magnitudes.h"

#include <algorithm>
#include <cmath>

#include "foundation/astro.h"
#include "foundation/math3d.h"

namespace {

// Horner's scheme from the highest coefficient down: c = {1, 2, 3} at x = 2 goes 3, 8, 17.
double polynomial(const double* c, int n, double x) {
    double v = 0;
    for (int i = n - 1; i >= 0; --i) v = v * x + c[i];
    return v;
}

// Magnitude at unit distances for the phase angle a (degrees).
double reduced_magnitude(int planet, double a) {
    switch (planet) {
        case 0: {
            static const double c[] = {-0.613,     6.3280e-02, -1.6336e-03, 3.3644e-05,
                                       -3.4265e-07, 1.6893e-09, -3.0334e-12};
            return polynomial(c, 7, std::min(a, 170.7));
        }
        case 1: {
            static const double c[] = {-4.384, -1.044e-03, 3.687e-04, -2.814e-06, 8.938e-09};
            return polynomial(c, 5, std::min(a, 163.7));
        }
        case 2: {
            static const double c[] = {-3.99, -1.060e-03, 2.054e-04};
            return polynomial(c, 3, std::min(a, 170.0));
        }
        case 3: {
            static const double c[] = {-1.601, 2.267e-02, -1.302e-04};
            return polynomial(c, 3, std::min(a, 50.0));
        }
        case 4: {
            static const double c[] = {-9.395, -3.7e-04, 6.16e-04};
            return polynomial(c, 3, std::min(a, 12.0));
        }
        case 5:
            return -8.88 + 0.044 * std::min(a, 6.5);
        case 6: {
            static const double c[] = {-7.110, 6.587e-03, 1.045e-04};
            return polynomial(c, 3, std::min(a, 3.1));
        }
        case 7:
            return -7.00 + 7.944e-03 * std::min(a, 1.9);
        case 8:
            return -1.01 + 0.041 * a;
        default:
            return 99;
    }
}

}  // namespace

double planet_magnitude(int planet, double sun_distance, double observer_distance,
                        double phase_angle) {
    // Negated comparisons, so that NaN distances are caught as well.
    if (!(sun_distance > 0) || !(observer_distance > 0)) return 99;
    const double a = std::clamp(phase_angle, 0.0, 180.0);
    // The distance term is zero at unit distances; 10 AU from both Sun and observer adds 10
    // magnitudes.
    return reduced_magnitude(planet, a) + 5 * std::log10(sun_distance * observer_distance);
}

double planet_magnitude_seen_from(int planet, const vec3d& p, const vec3d& observer) {
    const vec3d to_observer = subtract_vec3d(observer, p);
    const double r = length_vec3d(p), d = length_vec3d(to_observer);
    if (!(r > 0) || !(d > 0)) return 99;
    // With the Sun at the origin, -p points from the planet to it. Rounding can push the quotient
    // just past 1, where acos would give NaN.
    const double c = std::clamp(dot_vec3d(scale_vec3d(p, -1), to_observer) / (r * d), -1.0, 1.0);
    const double au = static_cast<double>(astro_units().pc_in_au);
    return planet_magnitude(planet, r * au, d * au, std::acos(c) * 180 / 3.14159265358979323846);
}
