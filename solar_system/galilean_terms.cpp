/*
 * Sums a short series of sines and cosines into a longitude, radius and latitude correction for
 * one moon, then shifts an orbit-plane point by it. The date is first turned into angles that grow
 * linearly with time, and the moon's own case combines them. The point is moved to first order,
 * which suits corrections this small. Nothing is kept between calls, so a result depends on the
 * arguments alone.
 */
#include "solar_system/galilean_terms.h"

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180.0;

// Arguments are in degrees and need no reduction to one turn, although they reach millions of
// degrees within a century; the sine's period takes care of it.
double sin_d(double x) {
    return std::sin(x * degree);
}
double cos_d(double x) {
    return std::cos(x * degree);
}

}  // namespace

galilean_correction galilean_terms(int satellite, double jd) {
    // This guard also protects the switch: its default case is meant for satellite 6 and would
    // otherwise give that moon's terms to any other number.
    if (satellite < 3 || satellite > 6) return {};
    // E5's fundamental arguments (Lieske 1998), degrees, t in days from JD 2443000.5.
    const double t = jd - 2443000.5;
    // l1 gains about 203.49 degrees a day, one turn in 1.77 days. The constants are tied together:
    // l1 - 3 * l2 + 2 * l3 stays at -180 degrees, since both the offsets and the rates cancel to
    // that. Changing one of them alone breaks this resonance.
    const double l1 = 106.077187 + 203.48895579033 * t, l2 = 175.731615 + 101.37472473479 * t,
                 l3 = 120.558829 + 50.31760920702 * t, l4 = 84.444587 + 21.57107117668 * t;
    const double p1 = 97.088086 + 0.16138586144 * t, p2 = 154.866335 + 0.04726306609 * t,
                 p3 = 188.184037 + 0.00712733949 * t, p4 = 335.286807 + 0.00183999637 * t;
    const double w2 = 100.441116 - 0.03263063731 * t, w3 = 119.194241 - 0.00717703155 * t,
                 w4 = 322.618633 - 0.00175933880 * t;
    const double libration = 199.676608 + 0.17379190461 * t;
    const double psi = 316.518203 - 0.00000208362 * t;
    const double G = 30.237557 + 0.08309257010 * t, Gs = 31.978528 + 0.03345973390 * t;
    const double PI = 13.469942;
    galilean_correction c;
    switch (satellite) {
        case 3:
            // Longitude amplitudes are in degrees here and in the other cases, while those of
            // radius and latitude are already in the units of the result.
            c.longitude = -0.03478 * sin_d(p3 - p4) + 0.01081 * sin_d(l2 - 2 * l3 + p3) +
                          0.00738 * sin_d(libration) + 0.00713 * sin_d(l2 - 2 * l3 + p2) -
                          0.00674 * sin_d(p1 + p3 - 2 * PI - 2 * G) +
                          0.00666 * sin_d(l2 - 2 * l3 + p4) + 0.00445 * sin_d(l1 - p3) -
                          0.00354 * sin_d(l1 - l2) + 0.00265 * sin_d(l1 - p4);
            c.radius = -0.0000387 * cos_d(l1 - p3) - 0.0000214 * cos_d(l1 - p4) +
                       0.000017 * cos_d(l1 - l2);
            c.latitude = 0.0001825 * sin_d(l1 - w2) + 0.0000329 * sin_d(l1 - w3) +
                         0.0000093 * sin_d(l1 - w4);
            break;
        case 4:
            // The rate of l1 - 2 * l2 is only about 0.74 degrees a day, so these terms vary far
            // more slowly than the moon revolves.
            c.longitude = 0.04256 * sin_d(l1 - 2 * l2 + p3) + 0.03581 * sin_d(l2 - p3) +
                          0.02395 * sin_d(l1 - 2 * l2 + p4) + 0.01984 * sin_d(l2 - p4) -
                          0.01778 * sin_d(libration) + 0.01654 * sin_d(l2 - p2) +
                          0.01334 * sin_d(l2 - 2 * l3 + p2) + 0.01294 * sin_d(p3 - p4) -
                          0.01142 * sin_d(l2 - l3) - 0.01057 * sin_d(G);
            c.radius = -0.0003116 * cos_d(l2 - p3) - 0.0001744 * cos_d(l2 - p4) -
                       0.0001442 * cos_d(l2 - p2) + 0.0000553 * cos_d(l2 - l3) +
                       0.0000523 * cos_d(l1 - l3);
            c.latitude = 0.0004512 * sin_d(l2 - w3) + 0.0001160 * sin_d(l2 - w4);
            break;
        case 5:
            c.longitude = 0.09081 * sin_d(l3 - p4) - 0.06907 * sin_d(l2 - l3) +
                          0.03784 * sin_d(p3 - p4) + 0.01846 * sin_d(2 * (l3 - l4)) -
                          0.0134 * sin_d(G);
            c.radius = -0.0007917 * cos_d(l3 - p4) + 0.0006342 * cos_d(l2 - l3) -
                       0.0001761 * cos_d(2 * (l3 - l4));
            c.latitude = 0.0006847 * sin_d(l3 - w4) - 0.0002797 * sin_d(l3 - w2);
            break;
        default:
            c.longitude = 0.03431 * sin_d(p4 - p3) - 0.03211 * sin_d(G) - 0.01862 * sin_d(l4 - p3) +
                          0.01186 * sin_d(psi - w4) + 0.00623 * sin_d(l4 + p4 - 2 * G - 2 * PI) -
                          0.00284 * sin_d(5 * Gs - 2 * G + 52.225) - 0.00223 * sin_d(l3 - l4) -
                          0.00208 * sin_d(l4 - PI);
            c.radius = 0.0001621 * cos_d(l4 - p3) - 0.0000543 * cos_d(l4 + p4 - 2 * PI - 2 * G);
            c.latitude = -0.0005112 * sin_d(l4 - w3) + 0.0000773 * sin_d(l4 + psi - 2 * PI - 2 * G);
            break;
    }
    // Only the longitude still needs converting: an amplitude of 0.09081 degrees becomes about
    // 0.00158 radians. Converting the latitude as well would shrink it some 57 times.
    c.longitude *= degree;
    return c;
}

vec3d apply_galilean_terms(int satellite, double jd, const vec3d& p) {
    const galilean_correction c = galilean_terms(satellite, jd);
    // The in-plane distance turns the latitude angle into a height.
    const double r = std::sqrt(p.x * p.x + p.y * p.y);
    // Small displacements along the radius, along the orbit and out of the plane.
    return {p.x + p.x * c.radius - p.y * c.longitude, p.y + p.y * c.radius + p.x * c.longitude,
            p.z + r * c.latitude};
}
