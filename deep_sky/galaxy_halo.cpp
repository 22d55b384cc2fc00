/*
 * Computes two things for a galaxy's halo: random point clouds and a glow mesh. For a cloud, the
 * two zones are weighed once, then each point picks a zone, inverts that zone's mass curve by
 * bisection and takes a random direction. For the glow, a cap of the sphere is laid out in the
 * billboard frame and each vertex gets its colour from the column density along its sight line.
 * The clouds use up numbers of the program's random stream; the glow depends on its arguments
 * alone.
 */
#include "deep_sky/galaxy_halo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/colour.h"
#include "foundation/math3d.h"
#include "foundation/random.h"

double nfw_mass_function(double x) {
    return std::log(1 + x) + 1 / (1 + x);
}

halo_zones make_halo_zones(double p, double q, double r, double s) {
    halo_zones z{p, q, r, s};
    z.inner_mass = nfw_mass_function(p / r) - 1;
    z.outer_mass = nfw_mass_function(s / q) - nfw_mass_function(p / q);
    // b weighs the outer zone against the inner one, and 1 / (1 + b) turns it into the chance of
    // the inner zone: b = 3 gives 0.25. P must be above 0, since inner_mass is a divisor and is 0
    // at P = 0.
    const double b = (z.outer_mass / z.inner_mass) * (1 + p / q) / ((1 + p / r) * (r / q) * (r / q));
    z.inner_probability = 1 / (1 + b);
    return z;
}

double nfw_radius_for_mass(double lower, double upper, double tolerance, double u, double c,
                           double m) {
    const auto f = [&](double x) { return u - (nfw_mass_function(x) - c) / m; };
    const double fl = f(lower), fu = f(upper);
    if (!(fl * fu < 0)) return 0;
    // x starts at the end where F is negative and width points toward the other end, so x stays on
    // the side where F <= 0. A tolerance of 1e-8 on an interval 10 wide takes 30 halvings.
    double x = fl < 0 ? lower : upper;
    double width = fl < 0 ? upper - lower : lower - upper;
    for (int i = 0; i < 40; ++i) {
        width *= 0.5;
        const double mid = x + width;
        const double fm = f(mid);
        if (fm <= 0) x = mid;
        if (std::fabs(width) < tolerance || fm == 0) return x;
    }
    return 0;
}

vec3d sample_halo_point(const halo_zones& z) {
    // Four numbers are drawn whichever zone is chosen, in this order: azimuth, cosine of the polar
    // angle, zone, share of the zone's mass. Another order or number of draws would change what
    // later users of the stream get.
    const double u1 = uniform_random(), u2 = uniform_random(), u3 = uniform_random();
    const double u = uniform_random();
    const double phi = 2 * std::numbers::pi * u1, c = 2 * u2 - 1;
    double radius;
    if (u3 < z.inner_probability)
        radius = z.r * nfw_radius_for_mass(0, z.p / z.r, 1e-8, u, 1, z.inner_mass);
    else
        radius = z.q * nfw_radius_for_mass(z.p / z.q, z.s / z.q, 1e-8, u,
                                           nfw_mass_function(z.p / z.q), z.outer_mass);
    const double s = std::sqrt(1 - c * c);
    return {radius * s * std::cos(phi), radius * s * std::sin(phi), radius * c};
}

void build_halo_points(double p, double q, double r, double s, halo_point_set& set) {
    const halo_zones z = make_halo_zones(p, q, r, s);
    set.points.clear();
    for (int i = 0; i < 500; ++i) set.points.push_back(scale_vec3d(sample_halo_point(z), 1000));
}

float halo_column_density(const vec3d& o, const vec3d& d) {
    const double b = dot_vec3d(o, d);
    const double disc = b * b - (dot_vec3d(o, o) - 1);
    if (!(disc > 0)) return 0;
    const double t_end = std::sqrt(disc) - b;
    if (!(t_end > 0)) return 0;
    // The sum runs from the origin to the exit point, so the origin belongs on or inside the
    // sphere.
    const double h = t_end / 40;
    double sum = 0;
    for (int k = 0; k < 40; ++k) {
        const vec3d p = add_vec3d(o, scale_vec3d(d, k * h));
        // The floor keeps the division finite at the centre. A ray from the surface straight
        // through it has h = 0.05, its sample k = 20 falls there, and the cap of 100 then sets the
        // result.
        const double q = std::max(dot_vec3d(p, p) / 0.0025, 2.5e-7);
        sum += 1 / (q * (1 + q));
    }
    return static_cast<float>(std::min(60 * h * sum, 100.0));
}

billboard_frame make_billboard_frame(const vec3d& toward_eye) {
    const double len = length_vec3d(toward_eye);
    // The eye at the galaxy's centre has no direction to it: any facing will do.
    if (!(len > 1e-12)) return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const vec3d w = scale_vec3d(toward_eye, 1 / len);
    billboard_frame b;
    b.w = w;
    // The helper axis is x or y, whichever w leans on less, so the cross product cannot vanish.
    if (std::fabs(w.y) > std::fabs(w.x)) {
        const vec3d f = normalize_vec3d(cross_vec3d(w, {1, 0, 0}));
        b.u = normalize_vec3d(cross_vec3d(f, w));
        b.v = f;
    } else {
        const vec3d f = normalize_vec3d(cross_vec3d({0, 1, 0}, w));
        b.u = f;
        b.v = normalize_vec3d(cross_vec3d(w, f));
    }
    return b;
}

void glow_strides(double a, int& radial, int& angular) {
    // a = 0.04 gives 6: every sixth ring and, after the clamp, every third angle. The limit of 1e6
    // keeps the cast to int in range.
    const double n = a > 0 ? std::min(0.25 / a, 1e6) : 1e6;
    const int k = static_cast<int>(n);
    radial = std::clamp(k, 1, 10);
    angular = std::clamp(k, 1, 3);
}

void build_glow_mesh(double re, double de, const vec3f& glow, glow_mesh& mesh) {
    glow_strides(de > 0 ? re / de : 1e6, mesh.radial_stride, mesh.angular_stride);
    const std::size_t n = (glow_rings + 1) * (glow_angles + 1);
    mesh.vertices.assign(n, {});
    mesh.colours.assign(n, {});
    const bool outside = de > 1.05 * re;
    // The cap is centred on the pole farthest from the eye. Seen from outside it ends where sight
    // lines touch the sphere, 120 degrees at de = 2 re; from inside it ends at the plane through
    // the eye, 90 degrees at de = 0.
    const double f_max = outside ? std::numbers::pi - std::acos(re / de)
                                 : std::numbers::pi - std::acos(std::min(de / re, 1.0));
    const vec3d eye{0, 0, re > 0 ? de / re : 0};
    for (int i = 0; i <= glow_rings; i += mesh.radial_stride) {
        const double fi = static_cast<double>(i) / glow_rings * f_max;
        for (int j = 0; j <= glow_angles; j += mesh.angular_stride) {
            const double phi = 2 * std::numbers::pi * j / glow_angles;
            const vec3d p{std::sin(fi) * std::cos(phi), std::sin(fi) * std::sin(phi),
                          -std::cos(fi)};
            float column;
            if (outside)
                column = halo_column_density(p, normalize_vec3d(subtract_vec3d(eye, p)));
            else {
                const vec3d to = subtract_vec3d(p, eye);
                column = length_vec3d(to) > 0 ? halo_column_density(eye, normalize_vec3d(to)) : 0;
            }
            // The index ignores the strides, so skipped entries stay zero and a reader must step
            // by the stored strides.
            const std::size_t at = static_cast<std::size_t>(i) * (glow_angles + 1) + j;
            mesh.vertices[at] = {static_cast<float>(re * p.x), static_cast<float>(re * p.y),
                                 static_cast<float>(re * p.z)};
            mesh.colours[at] = {linear_to_srgb(column * glow.x), linear_to_srgb(column * glow.y),
                                linear_to_srgb(column * glow.z)};
        }
    }
}
