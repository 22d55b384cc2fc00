/*
 * Works out how sunlight mirrors off a sphere of water: where the specular point lies, what colour
 * the light has after crossing the air and reflecting there, and how bright the highlight is at
 * sample points over the screen. glint_point serves both main paths: fresnel_glint colours the
 * spot it returns, and glint_samples centres rings of extra samples on it. The samples carry
 * intensity and texture coordinates but no colour, which comes separately from fresnel_glint.
 */
#include "solar_system/ocean_glint.h"

#include <algorithm>
#include <cmath>

#include "foundation/approx_exp.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "solar_system/atmosphere.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// A zero vector stays zero instead of becoming NaN, so later dot products with it are 0 and fail
// the greater-than-zero tests.
vec3d unit(const vec3d& v) {
    const double n = length_vec3d(v);
    return n > 0 ? scale_vec3d(v, 1.0 / n) : vec3d{};
}

// Parsecs to metres.
double metres_per_parsec() {
    return 1000.0 / static_cast<double>(astro_units().pc_km_inv);
}

}  // namespace

// Finds the point whose normal halves the angle between Sun and eye. It lies in the plane of
// centre, Sun and eye, so one angle x from the eye's direction fixes it, and bisection finds x.
// The Sun's direction is taken once, from the centre, as if it were infinitely far away.
vec3d glint_point(const vec3d& sun, const vec3d& centre, const vec3d& eye, double r) {
    const vec3d s = unit(subtract_vec3d(sun, centre));
    const vec3d e = unit(subtract_vec3d(eye, centre));
    const double m = dot_vec3d(s, e);
    const vec3d sp = subtract_vec3d(s, scale_vec3d(e, m));
    const double sp_length = length_vec3d(sp);
    // With Sun and eye in line with the centre there is no plane to search, so the point below the
    // eye is used.
    if (sp_length < 1e-8) return add_vec3d(centre, scale_vec3d(e, r));
    const double h = std::acos(std::clamp(m, -1.0, 1.0));
    const double w = length_vec3d(subtract_vec3d(eye, centre));
    // The limb as seen by the eye: 60 degrees for r = 1 and w = 2.
    const double x_max = std::acos(std::clamp(r / w, -1.0, 1.0));
    // With a the angle at the eye between centre and point, the eye stands x + a from the normal
    // and the Sun h - x; equal angles make a + 2x - h zero. It is -h at x = 0. At the limb of r =
    // 1, w = 2, a is 30 degrees and the value 150 - h, so a larger h drives the search to the
    // limb.
    const auto f = [&](double x) {
        const double q = std::sqrt(std::max(r * r + w * w - 2 * r * w * std::cos(x), 0.0));
        const double a = q > 0 ? std::acos(std::clamp((w - r * std::cos(x)) / q, -1.0, 1.0)) : 0;
        return a + 2 * x - h;
    };
    double lo = 0, hi = x_max, x = 0.5 * (lo + hi);
    while (hi - lo >= 0.00001) {
        x = 0.5 * (lo + hi);
        const double v = f(x);
        if (std::fabs(v) < 0.0001) break;
        if (v >= 0)
            hi = x;
        else
            lo = x;
        x = 0.5 * (lo + hi);
    }
    const vec3d n = add_vec3d(scale_vec3d(e, std::cos(x)), scale_vec3d(sp, std::sin(x) / sp_length));
    return add_vec3d(centre, scale_vec3d(n, r));
}

// Both p and v are measured from the planet's centre, in the same unit as the radii and h, with
// the betas per that unit. The result is the fraction of light left in each channel, 1 when the
// path misses the air.
vec3d sunlight_transmission(const vec3d& p, const vec3d& v, double ground_radius, double top_radius,
                            double h, double beta_r, double beta_g, double beta_b) {
    const vec3d to_sun = subtract_vec3d(v, p);
    const double distance = length_vec3d(to_sun);
    const vec3d none{1, 1, 1};
    if (!(distance > 0) || !(h > 0)) return none;
    const vec3d l = scale_vec3d(to_sun, 1.0 / distance);
    const double lp = dot_vec3d(l, p);
    const double radicand = lp * lp + top_radius * top_radius - dot_vec3d(p, p);
    if (!(radicand > 0)) return none;
    const double root = std::sqrt(radicand);
    // For p on the ground and the Sun overhead, lp equals the ground radius: near is negative and
    // far is the air's thickness, so the clamp below starts the path at p.
    const double near = -lp - root, far = -lp + root;
    if (near > distance || !(far > 0)) return none;
    const double start = std::max(0.0, near), end = std::min(distance, far);
    // The 30 samples span 29 steps, which puts one on each end of the path.
    const double ds = (end - start) / 29;
    double sum = 0;
    for (int k = 0; k < 30; ++k) {
        const vec3d q = add_vec3d(p, scale_vec3d(l, start + k * ds));
        // The argument is the height above ground in scale heights: 0 at the surface, 1 one scale
        // height up.
        sum += approx_exp_neg(length_vec3d(q) / h - ground_radius / h);
    }
    return {std::exp(-beta_r * ds * sum), std::exp(-beta_g * ds * sum), std::exp(-beta_b * ds * sum)};
}

// Positions arrive in parsecs but ground_radius and scale_height in metres, hence the conversions
// both ways. The air tints the result; the reflectance is equal in all channels.
vec3f fresnel_glint(const vec3d& earth, const vec3d& eye, const vec3d& sun, double ground_radius,
                    int heights, double scale_height, double density, double intensity) {
    const vec3d s = unit(subtract_vec3d(sun, earth));
    const double to_m = metres_per_parsec();
    const double radius_pc = ground_radius / to_m;
    const vec3d g = glint_point(sun, earth, eye, radius_pc);
    const vec3d n = scale_vec3d(subtract_vec3d(g, earth), to_m);
    const vec3d v = scale_vec3d(subtract_vec3d(sun, earth), to_m);
    const std::array<double, 3>& sigma = rayleigh_cross_section();
    const vec3d t = sunlight_transmission(n, v, ground_radius, ground_radius + heights * scale_height,
                                          scale_height, density * sigma[0], density * sigma[1],
                                          density * sigma[2]);
    const double cos_i = dot_vec3d(unit(n), s);
    // The Sun below the specular point's horizon: the eye looks at the night side.
    if (!(cos_i > 0)) return {};
    // eta is the ratio of refractive indices from air to water, about 1 / 1.33, and eta2 its
    // square. For vertical light both cosines are 1, so rs and rp are about -0.141 and 0.141 and
    // the reflectance is 0.02.
    constexpr double eta = 0.7520902156829834, eta2 = 0.5656396925260765;
    const double cos_t = std::sqrt(std::max(0.0, 1 - (1 - cos_i * cos_i) * eta2));
    const double rs = (eta * cos_i - cos_t) / (eta * cos_i + cos_t);
    const double rp = (cos_i - eta * cos_t) / (cos_i + eta * cos_t);
    const double reflectance = (rs * rs + rp * rp) * 0.5;
    const double k = intensity * reflectance;
    return {static_cast<float>(t.x * k), static_cast<float>(t.y * k), static_cast<float>(t.z * k)};
}

// Expects n in the body's frame with z as the polar axis: v is 1 at +z and 0 at -z. With an offset
// of 180, the +x direction falls at u = 0.5.
void body_texture_coordinates(const vec3d& n, double offset, float& u, float& v) {
    double a = (std::atan2(n.y, n.x) * 180 / pi + offset) / 360.0;
    a -= std::floor(a);
    // A tiny negative a rounds to exactly 1 in the subtraction above.
    if (a >= 1) a = 0;
    u = static_cast<float>(a);
    v = static_cast<float>(1 - std::atan2(std::sqrt(n.x * n.x + n.y * n.y), n.z) / pi);
}

// The sine of half the angle at which the cosine power drops to 0.5. For shininess 1 that angle is
// 60 degrees and the result 0.5; higher values give less.
double glint_half_width(double shininess) {
    const double n = std::max(shininess, 1e-3);
    return std::sin(std::acos(std::pow(0.5, 1 / n)) / 2);
}

double glint_intensity(const vec3d& normal, const vec3d& to_eye, const vec3d& sun, double n_exp,
                       double k) {
    const double ns = dot_vec3d(normal, sun);
    if (!(ns > 0)) return 0;
    const vec3d h = unit(add_vec3d(sun, to_eye));
    const double hn = dot_vec3d(h, normal);
    if (!(hn > 0)) return 0;
    double i = std::pow(hn, std::max(n_exp, 1e-3));
    // Fades the highlight towards the terminator instead of cutting it off: at ns = k / 4 it is
    // halved.
    if (ns < k) i *= std::sqrt(ns / k);
    return i;
}

std::vector<glint_sample> glint_samples(const glint_view& view) {
    std::vector<glint_sample> out;
    const vec3d to_centre = subtract_vec3d(view.centre, view.eye);
    const double w = length_vec3d(to_centre);
    const double r = view.radius;
    // An eye outside the sphere keeps c below positive and angular_radius under pi / 4.
    if (!(r > 0) || w <= r) return out;
    const double angular_radius = std::atan(r / w);
    if (angular_radius < 0.005) return out;
    const double n_exp = std::max(static_cast<double>(view.shininess), 1e-3);
    const double k = glint_half_width(view.shininess);
    const vec3d sun = unit(subtract_vec3d(view.sun, view.centre));
    const view_frustum& f = view.frustum;
    if (!(f.near > 0)) return out;
    // Carries the near-plane window out to the screen_z plane, enlarged by 0.2 percent so that the
    // samples reach just past the edges.
    const double scale = 1.002 * view.screen_z / f.near;
    const double x0 = f.left * scale, x1 = f.right * scale;
    const double y0 = f.bottom * scale, y1 = f.top * scale;
    const auto keep = [&](const vec3d& point, double x, double y) {
        const vec3d normal = unit(subtract_vec3d(point, view.centre));
        const vec3d to_eye = unit(subtract_vec3d(view.eye, point));
        const double i = glint_intensity(normal, to_eye, sun, n_exp, k);
        if (i < 0.001) return;
        glint_sample s;
        s.x = static_cast<float>(x);
        s.y = static_cast<float>(y);
        s.intensity = static_cast<float>(i);
        body_texture_coordinates(mat3d_mul_vec3d(view.body, normal), 180, s.u, s.v);
        out.push_back(s);
    };

    // The screen grid: the ray through each point met on the sphere.
    const vec3d v = scale_vec3d(to_centre, -1);  // eye relative to the centre
    for (int j = 0; j < 60; ++j)
        for (int i = 0; i < 60; ++i) {
            const double x = x0 + (x1 - x0) * i / 59, y = y0 + (y1 - y0) * j / 59;
            const vec3d ray = unit(add_vec3d(
                add_vec3d(scale_vec3d(view.right, x), scale_vec3d(view.up, y)),
                scale_vec3d(view.forward, view.screen_z)));
            const double b = dot_vec3d(ray, v), c = dot_vec3d(v, v) - r * r;
            if (b * b < c || b >= 0) continue;
            // The nearer hit, equal to -b - sqrt(b * b - c), written without the subtraction that
            // loses digits when c is small.
            const double t = c / (std::sqrt(b * b - c) - b);
            keep(add_vec3d(view.eye, scale_vec3d(ray, t)), x, y);
        }

    // Rings round the specular point, where the grid is too coarse for the highlight.
    const double a = angular_radius / (pi / 4);
    // For a = 0.5 this gives 30 points on each of 15 rings. The minimum of 5 rings also keeps the
    // divisor rings - 1 from reaching zero.
    const int points = std::clamp(static_cast<int>(60 * a), 20, 60);
    const int rings = std::clamp(static_cast<int>(30 * a), 5, 30);
    const vec3d g = unit(subtract_vec3d(glint_point(view.sun, view.centre, view.eye, r), view.centre));
    const vec3d e = unit(v);
    vec3d a1 = cross_vec3d(sun, e);
    // The Sun straight behind the eye (or the eye behind the planet): any axis across g will do.
    a1 = length_vec3d(a1) > 1e-12 ? unit(a1) : unit(perpendicular_vec3d(g));
    const vec3d a2 = cross_vec3d(g, a1);
    for (int ring = 1; ring <= rings; ++ring) {
        const double angle = ring * 0.3141592653589793 / (rings - 1);
        for (int p = 0; p < points; ++p) {
            const double phi = (2 * pi * p + pi) / points;
            const vec3d across = add_vec3d(scale_vec3d(a1, std::cos(phi)), scale_vec3d(a2, std::sin(phi)));
            const vec3d normal = add_vec3d(scale_vec3d(g, std::cos(angle)), scale_vec3d(across, std::sin(angle)));
            const vec3d point = add_vec3d(view.centre, scale_vec3d(normal, r));
            if (!(dot_vec3d(normal, sun) > 0)) continue;
            const vec3d from_eye = subtract_vec3d(point, view.eye);
            // Grid rays meet the near side by construction, but a ring can run over the limb or
            // off the screen, so its points are tested one by one.
            if (!(dot_vec3d(normal, from_eye) < 0)) continue;
            const double depth = dot_vec3d(from_eye, view.forward);
            if (!(depth > 0)) continue;
            const double x = dot_vec3d(from_eye, view.right) / depth * view.screen_z;
            const double y = dot_vec3d(from_eye, view.up) / depth * view.screen_z;
            if (x < x0 || x > x1 || y < y0 || y > y1) continue;
            keep(point, x, y);
        }
    }
    return out;
}
