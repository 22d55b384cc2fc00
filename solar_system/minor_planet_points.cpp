/*
 * Turns the solved orbit positions into one vertex array for the cloud of minor bodies.
 * minor_point_cloud_style comes first: it decides whether the cloud shows and gives the alpha for
 * the pass. build_minor_planet_points then fades, shades and shifts the bodies relative to the
 * camera, so the positions must already be solved for the date.
 */
#include "solar_system/minor_planet_points.h"

#include <algorithm>
#include <cmath>

#include "foundation/units.h"
#include "solar_system/minor_planet_positions.h"

namespace {

constexpr double pi = 3.14159265358979323846;

std::uint8_t byte_of(double v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5);
}

}  // namespace

bool minor_point_cloud_style(double L, double pixel_angle, float& alpha, float& size) {
    alpha = 0;
    size = 1;
    if (!(L > 0)) return false;
    const double A = parsecs_per_au;
    if (100 * A / L < 0.002 || 4 * A / L >= 1) return false;
    // Within 20 AU near exceeds 0.2 and the fade begins: at L = 8 AU near is 0.5 and e is 0.625.
    const double near = 4 * A / L;
    double e = near > 0.2 ? 1 - (near - 0.2) / 0.8 : 1;
    double s = pixel_angle > 0 ? 1.9 * 0.001 / pixel_angle : 1;
    // A point is not made smaller than 1 but dimmed instead: s = 0.5 gives size 1 and half the
    // alpha.
    if (s < 1) {
        e *= s;
        s = 1;
    }
    alpha = static_cast<float>(e);
    size = static_cast<float>(s);
    return true;
}

float phase_brightness(const vec3d& p, const vec3d& camera) {
    // Directions from the body to the Sun (-p) and to the camera (camera - p).
    const vec3d to_camera{camera.x - p.x, camera.y - p.y, camera.z - p.z};
    const double n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) *
                     std::sqrt(to_camera.x * to_camera.x + to_camera.y * to_camera.y +
                               to_camera.z * to_camera.z);
    if (!(n > 0)) return 1;
    const double c = -(p.x * to_camera.x + p.y * to_camera.y + p.z * to_camera.z) / n;
    // Rounding can push c just past 1 or -1, where acos gives no number.
    const double phi = std::acos(std::clamp(c, -1.0, 1.0));
    return static_cast<float>(0.5 + 0.5 * (1 - phi / pi));
}

std::size_t build_minor_planet_points(const minor_planet_orbit_arrays& orbits,
                                      const minor_point_pass& pass,
                                      std::vector<minor_point_vertex>& out) {
    out.clear();
    const double L = pass.view_distance;
    if (!(L > 0)) return 0;
    const std::size_t n = orbit_count(orbits);
    const double A = parsecs_per_au;
    const double inv_L = 1 / L;
    const vec3d& c = pass.camera;
    for (std::size_t i = 0; i < n; ++i) {
        if (!(orbits.trans_neptunian[i] ? pass.trans_neptunian : pass.asteroids)) continue;
        const vec3d p{orbits.x[i] * A, orbits.y[i] * A, orbits.z[i] * A};
        const double o = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) * inv_L;
        // Bodies at the origin, such as unsolved or open orbits, have o = 0 and drop out here.
        // Further on, o = 0.025 and o = 2.5 both halve the alpha.
        if (o < 0.01 || o > 4) continue;
        double r = pass.alpha;
        if (o < 0.04)
            r *= (o - 0.01) / 0.03;
        else if (o > 1)
            r *= 1 - (o - 1) / 3;
        if (r < 0.05) continue;
        const double m = phase_brightness(p, c);
        const std::uint8_t grey = byte_of(m), tinted = byte_of(0.95 * m);
        // Subtracted in double and narrowed afterwards, which keeps the precision of bodies close
        // to the camera.
        out.push_back({static_cast<float>(p.x - c.x), static_cast<float>(p.y - c.y),
                       static_cast<float>(p.z - c.z), grey, tinted, tinted, byte_of(r)});
    }
    return out.size();
}
