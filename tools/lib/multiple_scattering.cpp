/*
 * Computes how sunlight scatters repeatedly in a spherical shell of air, one order of scattering
 * at a time. For a grid of radii and solar zenith angles, the solver averages the radiance
 * arriving from all directions; the first order is lit by the Sun through a precomputed
 * transmission table, and later ones by the previous order's averages. Orders are summed until
 * they become faint, and the sum becomes an emission table that can be encoded as bytes. Fluxes at
 * the top and the ground are gathered along the way.
 */
#include "tools/lib/multiple_scattering.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "foundation/approx_exp.h"

namespace {

constexpr double pi = 3.14159265358979323846;
// Normalises the Rayleigh phase function 1 + cos², so that its integral over the whole sphere is
// 1.
constexpr double phase_factor = 3 / (16 * pi);

struct vec {
    double x, y, z;
};
double dot(const vec& a, const vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

using rgb = std::array<double, 3>;

// Everything an order needs, built once.
struct shell {
    // Only a reference is held, so the setup must outlive the shell.
    const scattering_setup& s;
    // Scattering coefficient per colour channel at ground density. It also serves as the
    // extinction coefficient: light is lost from a ray only by being scattered.
    rgb beta{};
    // Transmission of sunlight to a point at (radius, solar zenith angle): a fine table.
    int sun_r = 96, sun_z = 1024;
    // Rows are radii from ground to top, columns zenith angles from 0 to pi. Entry (i, j) is at i
    // * sun_z + j.
    std::vector<rgb> sun;

    explicit shell(const scattering_setup& setup) : s(setup) {
        // Must come before the table is filled, since the transmissions depend on beta.
        for (int c = 0; c < 3; ++c) beta[static_cast<std::size_t>(c)] = s.density * s.cross_section[static_cast<std::size_t>(c)];
        sun.resize(static_cast<std::size_t>(sun_r * sun_z));
        for (int i = 0; i < sun_r; ++i)
            for (int j = 0; j < sun_z; ++j) {
                const double r = s.ground_radius + (s.top_radius - s.ground_radius) * i / (sun_r - 1);
                const double z = pi * j / (sun_z - 1);
                // By spherical symmetry the point can sit on the z axis and the Sun in the x-z
                // plane; only the radius and the angle between them matter.
                const vec p{0, 0, r}, u{std::sin(z), 0, std::cos(z)};
                double t = 0;
                rgb tr{0, 0, 0};
                // A ray toward the Sun that meets the ground leaves the entry at zero, which is
                // the planet's shadow.
                if (!exit_distance(p, u, t)) {
                    const double column = column_along(p, u, t);
                    for (int c = 0; c < 3; ++c) tr[static_cast<std::size_t>(c)] = std::exp(-beta[static_cast<std::size_t>(c)] * column);
                }
                sun[static_cast<std::size_t>(i * sun_z + j)] = tr;
            }
    }

    // Density relative to the ground. Radii slightly below the ground through rounding are treated
    // as ground level.
    double rho(double r) const {
        return approx_exp_neg(std::max(0.0, r - s.ground_radius) / s.scale_height);
    }
    // Distance to where the ray leaves the shell; true when it ends on the ground.
    bool exit_distance(const vec& p, const vec& u, double& t) const {
        // Solves |p + t u| = R for a unit vector u: t = -pu ± sqrt(pu² - pp + R²).
        const double pu = dot(p, u), pp = dot(p, p);
        const double g = pu * pu - pp + s.ground_radius * s.ground_radius;
        // The ground is hit only when the ray heads inward and the root is real, and then the
        // nearer solution counts. With ground radius 6 and p at radius 8 looking straight down, g
        // is 36 and t is 8 - 6 = 2.
        if (pu < 0 && g > 0) {
            t = std::max(0.0, -pu - std::sqrt(g));
            return true;
        }
        // From inside the shell the farther solution is the way out. The clamps absorb small
        // negative values from rounding at the top boundary.
        t = std::max(0.0, -pu + std::sqrt(std::max(0.0, pu * pu - pp + s.top_radius * s.top_radius)));
        return false;
    }
    int steps_for(double length) const {
        // The step is given in scale heights: a length of 80 with scale height 8 and step 0.25
        // takes 40 steps. At least 8 are used on short paths, and 800 bounds the cost of long
        // ones.
        return std::clamp(static_cast<int>(std::ceil(length / (s.step * s.scale_height))), 8, 800);
    }
    double column_along(const vec& p, const vec& u, double length) const {
        const int n = steps_for(length);
        const double dt = length / n;
        double sum = 0;
        for (int k = 0; k < n; ++k) {
            // Samples the middle of each step, here and in radiance, which is more accurate than
            // sampling its start.
            const double t = (k + 0.5) * dt;
            const vec q{p.x + t * u.x, p.y + t * u.y, p.z + t * u.z};
            sum += rho(std::sqrt(dot(q, q)));
        }
        return sum * dt;
    }
    rgb sun_transmission(double r, double mu) const {
        const double fr = std::clamp((r - s.ground_radius) / (s.top_radius - s.ground_radius), 0.0, 1.0) * (sun_r - 1);
        // Columns are evenly spaced in angle, not in cosine. A Sun on the horizontal, mu = 0,
        // falls at 511.5, halfway between two columns.
        const double fz = std::acos(std::clamp(mu, -1.0, 1.0)) / pi * (sun_z - 1);
        return bilinear(sun, sun_r, sun_z, fr, fz);
    }
    static rgb bilinear(const std::vector<rgb>& t, int rows, int columns, double fr, double fz) {
        // Stopping at the last row but one keeps i + 1 inside the table; on the last row itself
        // the fraction a is then 1. The table therefore needs at least two rows and two columns.
        const int i = std::clamp(static_cast<int>(fr), 0, rows - 2);
        const int j = std::clamp(static_cast<int>(fz), 0, columns - 2);
        const double a = std::clamp(fr - i, 0.0, 1.0), b = std::clamp(fz - j, 0.0, 1.0);
        const rgb& p00 = t[static_cast<std::size_t>(i * columns + j)];
        const rgb& p01 = t[static_cast<std::size_t>(i * columns + j + 1)];
        const rgb& p10 = t[static_cast<std::size_t>((i + 1) * columns + j)];
        const rgb& p11 = t[static_cast<std::size_t>((i + 1) * columns + j + 1)];
        rgb out;
        for (std::size_t c = 0; c < 3; ++c)
            out[c] = (1 - a) * ((1 - b) * p00[c] + b * p01[c]) + a * ((1 - b) * p10[c] + b * p11[c]);
        return out;
    }
    double radius_at(int i) const {
        return s.ground_radius + (s.top_radius - s.ground_radius) * i / (s.shells - 1);
    }
    // The previous order's mean radiance between the grid points (z beyond the range: its end).
    rgb mean_at(const std::vector<rgb>& mean, double r, double mu) const {
        const double fr = std::clamp((r - s.ground_radius) / (s.top_radius - s.ground_radius), 0.0, 1.0) * (s.shells - 1);
        const double step = s.angle_range / (s.angles - 1);
        // The grid covers only 0 to angle_range, so larger angles use its last column.
        const double fz = std::min(std::acos(std::clamp(mu, -1.0, 1.0)) / step, s.angles - 1.0);
        return bilinear(mean, s.shells, s.angles, fr, fz);
    }
    // Radiance arriving at p from direction u; first order with the phase function toward the
    // Sun sun, later orders from the previous order's mean radiance.
    rgb radiance(const vec& p, const vec& u, const vec& sun, const std::vector<rgb>* previous) const {
        double length = 0;
        exit_distance(p, u, length);
        rgb out{0, 0, 0};
        // A point on the ground looking down has no path and receives nothing. The ground itself
        // adds no light; it only ends the ray.
        if (!(length > 0)) return out;
        const int n = steps_for(length);
        const double dt = length / n;
        const double cos_theta = dot(u, sun);
        const double phase = phase_factor * (1 + cos_theta * cos_theta);
        double column = 0;
        for (int k = 0; k < n; ++k) {
            const double t = (k + 0.5) * dt;
            const vec q{p.x + t * u.x, p.y + t * u.y, p.z + t * u.z};
            const double r = std::sqrt(dot(q, q));
            const double d = rho(r);
            // Light from the middle of this step crosses the column gathered so far plus half of
            // the step's own.
            const double mid = column + d * dt / 2;
            const double mu = dot(q, sun) / r;
            const rgb source = previous ? mean_at(*previous, r, mu) : sun_transmission(r, mu);
            // Later orders scatter equally in all directions, so the source is just the mean
            // radiance and needs no phase factor.
            const double f = previous ? 1.0 : phase;
            for (std::size_t c = 0; c < 3; ++c)
                out[c] += beta[c] * d * f * source[c] * std::exp(-beta[c] * mid) * dt;
            column += d * dt;
        }
        return out;
    }
};

struct direction_set {
    std::vector<vec> u;
    std::vector<double> w;
    // Sum of the weights, close to 4 pi. Averages divide by it rather than by 4 pi, so that
    // uniform light averages to itself even on a coarse grid: with 2 by 2 steps the sum is about
    // 13.96, not 12.57.
    double total = 0;
};

// Covers half the sphere with cells sampled at their centres. This relies on the Sun lying in the
// x-z plane, which makes the light symmetric in y.
direction_set directions(const scattering_setup& s) {
    direction_set d;
    const double dtheta = pi / s.zenith_steps, dphi = pi / s.azimuth_steps;
    for (int a = 0; a < s.zenith_steps; ++a)
        for (int b = 0; b < s.azimuth_steps; ++b) {
            const double theta = (a + 0.5) * dtheta, phi = (b + 0.5) * dphi;
            d.u.push_back({std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
            // Azimuths 0..pi stand for their mirror images too.
            const double w = 2 * std::sin(theta) * dtheta * dphi;
            d.w.push_back(w);
            d.total += w;
        }
    return d;
}

// Calls work once for each index from 0 to count - 1, in no fixed order. The atomic counter hands
// out the indices, so slow points do not hold up a fixed share. work runs concurrently and must
// write only to places belonging to its index.
template <class F>
void for_each_point(int count, int threads, F&& work) {
    std::atomic<int> next{0};
    const auto run = [&] {
        for (int k = next++; k < count; k = next++) work(k);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(run);
        } catch (...) {
            break;  // fewer threads: the others share the work
        }
    }
    // The calling thread works too, so the job completes even when no extra thread could be
    // started.
    run();
    for (std::thread& t : pool) t.join();
}

}  // namespace

scattering_table solve_multiple_scattering(const scattering_setup& setup) {
    scattering_setup s = setup;
    // Two is the least that interpolation and the spacing divisions by shells - 1 and angles - 1
    // can work with.
    s.shells = std::max(2, s.shells);
    s.angles = std::max(2, s.angles);
    const shell air(s);
    const direction_set dirs = directions(s);
    const int threads = s.threads > 0 ? s.threads : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int points = s.shells * s.angles;
    const double angle_step = s.angle_range / (s.angles - 1);

    scattering_table out;
    out.n = s.shells;
    out.m = s.angles;
    out.r_min = s.ground_radius;
    out.r_max = s.top_radius;
    out.scale_height = s.scale_height;
    out.density_factor = s.density;
    out.angle_range = s.angle_range;
    out.fluxes.resize(static_cast<std::size_t>(s.angles));
    for (int j = 0; j < s.angles; ++j) {
        flux_balance& f = out.fluxes[static_cast<std::size_t>(j)];
        const double z = j * angle_step;
        // Sunlight on a horizontal surface, taking the beam's own strength as 1; it is zero once
        // the Sun is below the horizontal.
        f.incoming = std::max(0.0, std::cos(z));
        const rgb t = air.sun_transmission(s.ground_radius, std::cos(z));
        for (std::size_t c = 0; c < 3; ++c) f.direct[c] = f.incoming * t[c];
    }

    std::vector<rgb> previous, mean(static_cast<std::size_t>(points)), total(static_cast<std::size_t>(points), rgb{0, 0, 0});
    double first_peak = 0;
    for (int order = 1; order <= s.max_orders; ++order) {
        std::vector<rgb> up(static_cast<std::size_t>(s.angles)), down(static_cast<std::size_t>(s.angles));
        // Only row 0 writes down and only the top row writes up, one column each, and mean is
        // written at k alone. No two workers touch the same element, and previous is only read
        // here.
        for_each_point(points, threads, [&](int k) {
            const int i = k / s.angles, j = k % s.angles;
            const double z = j * angle_step;
            const vec p{0, 0, air.radius_at(i)}, sun{std::sin(z), 0, std::cos(z)};
            rgb sum{0, 0, 0}, flux_up{0, 0, 0}, flux_down{0, 0, 0};
            for (std::size_t d = 0; d < dirs.u.size(); ++d) {
                const rgb l = air.radiance(p, dirs.u[d], sun, order == 1 ? nullptr : &previous);
                const double mu = dirs.u[d].z;
                for (std::size_t c = 0; c < 3; ++c) {
                    sum[c] += dirs.w[d] * l[c];
                    // Looking down from the top sees what leaves; looking up from the ground,
                    // what arrives there.
                    if (mu < 0) flux_up[c] += dirs.w[d] * -mu * l[c];
                    if (mu > 0) flux_down[c] += dirs.w[d] * mu * l[c];
                }
            }
            for (std::size_t c = 0; c < 3; ++c) sum[c] /= dirs.total;
            mean[static_cast<std::size_t>(k)] = sum;
            if (i == s.shells - 1) up[static_cast<std::size_t>(j)] = flux_up;
            if (i == 0) down[static_cast<std::size_t>(j)] = flux_down;
        });
        double peak = 0;
        for (std::size_t k = 0; k < mean.size(); ++k)
            for (std::size_t c = 0; c < 3; ++c) {
                total[k][c] += mean[k][c];
                peak = std::max(peak, mean[k][c]);
            }
        for (int j = 0; j < s.angles; ++j) {
            flux_balance& f = out.fluxes[static_cast<std::size_t>(j)];
            for (std::size_t c = 0; c < 3; ++c) {
                f.reflected[c] += up[static_cast<std::size_t>(j)][c];
                f.diffuse[c] += down[static_cast<std::size_t>(j)][c];
                if (order == 1) f.first_order_reflected[c] = up[static_cast<std::size_t>(j)][c];
            }
        }
        out.orders = order;
        if (order == 1) first_peak = peak;
        // The faint order that ends the loop has already been added to the totals. With a stop
        // ratio of 0.01 and a first peak of 0.2, the loop ends once a peak is 0.002 or less; a
        // peak of zero ends it at once.
        if (!(peak > s.stop_ratio * first_peak)) break;
        // Replaced only after all points are finished, because a whole order must be lit by the
        // complete order before it.
        previous = mean;
    }

    // The light of the orders summed, scattered once more: the source of the second and higher.
    out.emission.resize(static_cast<std::size_t>(points));
    for (int k = 0; k < points; ++k) {
        const double d = air.rho(air.radius_at(k / s.angles));
        // Light scattered per unit length at each grid point. The first order is not contained in
        // it, only what that order gives rise to, so it has to be added separately.
        for (std::size_t c = 0; c < 3; ++c)
            out.emission[static_cast<std::size_t>(k)][c] = static_cast<float>(air.beta[c] * d * total[static_cast<std::size_t>(k)][c]);
    }
    return out;
}

std::array<double, 3> first_order_radiance_at_top(const scattering_setup& setup, double z, double mu,
                                                  double phi) {
    const shell air(setup);
    const double h = std::sqrt(std::max(0.0, 1 - mu * mu));
    // Looks from the top down into the shell: mu = 1 is straight down, and phi is measured from
    // the Sun's azimuth.
    const vec p{0, 0, setup.top_radius}, u{h * std::cos(phi), h * std::sin(phi), -mu};
    // Passing no previous order selects direct sunlight with the phase function. Each call builds
    // the whole transmission table anew, which makes it costly in a loop.
    return air.radiance(p, u, {std::sin(z), 0, std::cos(z)}, nullptr);
}

// The layout is two 32-bit integers, five doubles, then three floats per grid point, row by row in
// radius. There is no padding: 2 radii by 3 angles give 48 + 6 * 12 = 120 bytes. A change in order
// or width must be matched in the reader.
std::vector<std::uint8_t> encode_scattering_table(const scattering_table& t) {
    std::vector<std::uint8_t> out;
    out.reserve(8 + 5 * 8 + t.emission.size() * 12);
    const auto put = [&](const void* p, std::size_t n) {
        // Little-endian on every machine this runs on; the reader assembles bytes itself.
        const std::size_t at = out.size();
        out.resize(at + n);
        std::memcpy(out.data() + at, p, n);
    };
    const std::int32_t n = t.n, m = t.m;
    put(&n, 4);
    put(&m, 4);
    for (double v : {t.r_min, t.r_max, t.scale_height, t.density_factor, t.angle_range}) put(&v, 8);
    for (const std::array<float, 3>& e : t.emission)
        for (float v : e) put(&v, 4);
    return out;
}
