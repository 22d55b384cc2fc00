#include "solar_system/minor_planet_positions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "foundation/fast_trig.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180;
constexpr int max_steps = 60;
// Below this Newton step the next one would be smaller than 1e-11 radians: the step is taken and
// the sine and cosine turned through it by their series instead of being computed again.
constexpr double last_step = 3e-6;

}  // namespace

std::size_t orbit_count(const minor_planet_orbit_arrays& arrays) {
    return arrays.e.size();
}

void append_orbit(const keplerian_orbit& o, minor_planet_orbit_arrays& out, bool trans_neptunian) {
    const bool elliptic = o.e >= 0 && o.e < 1 && std::isfinite(o.a);
    const double a = elliptic ? o.a : 0;
    const double b = elliptic ? o.a * std::sqrt(1 - o.e * o.e) : 0;
    const mat3d& r = o.rotation;
    out.epoch.push_back(o.epoch);
    out.mean_anomaly.push_back(o.M0 * degree);
    out.mean_motion.push_back(o.n * degree);
    out.e.push_back(elliptic ? o.e : 0);
    // Columns 0 and 1 of the rotation are the orbit plane's x (periapsis) and y axes.
    out.px.push_back(a * r.m[0][0]);
    out.py.push_back(a * r.m[1][0]);
    out.pz.push_back(a * r.m[2][0]);
    out.qx.push_back(b * r.m[0][1]);
    out.qy.push_back(b * r.m[1][1]);
    out.qz.push_back(b * r.m[2][1]);
    out.x.push_back(0);
    out.y.push_back(0);
    out.z.push_back(0);
    out.trans_neptunian.push_back(trans_neptunian ? 1 : 0);
    out.solved = false;
}

void fill_orbit_arrays(const std::vector<keplerian_orbit>& orbits, minor_planet_orbit_arrays& out) {
    out = minor_planet_orbit_arrays{};
    const std::size_t n = orbits.size();
    for (auto* v : {&out.epoch, &out.mean_anomaly, &out.mean_motion, &out.e, &out.px, &out.py,
                    &out.pz, &out.qx, &out.qy, &out.qz, &out.x, &out.y, &out.z})
        v->reserve(n);
    out.trans_neptunian.reserve(n);
    for (const keplerian_orbit& o : orbits) append_orbit(o, out);
}

namespace {

// One orbit the careful way, for the few the vector pass leaves unsettled (e near 1, a date so far
// off that the mean anomaly cannot be reduced): library sines and as many Newton steps as it takes.
void solve_one(minor_planet_orbit_arrays& s, std::size_t i, double jd) {
    const double e = s.e[i];
    double M = (jd - s.epoch[i]) * s.mean_motion[i] + s.mean_anomaly[i];
    M -= 2 * pi * std::nearbyint(M / (2 * pi));  // the position is periodic in M
    double sn = std::sin(M), c = std::cos(M);
    double E = e < 0.8 ? M + e * sn * (1 + e * c) : M + (M < 0 ? -0.85 : 0.85) * e;
    sn = std::sin(E);
    c = std::cos(E);
    for (int k = 0; k < max_steps; ++k) {
        const double d = (E - e * sn - M) / (1 - e * c);
        E -= d;
        if (std::fabs(d) < last_step) {
            const double h = 1 - d * d / 2;
            const double s1 = sn * h - c * d;
            c = c * h + sn * d;
            sn = s1;
            break;
        }
        sn = std::sin(E);
        c = std::cos(E);
    }
    const double u = c - e;
    s.x[i] = s.px[i] * u + s.qx[i] * sn;
    s.y[i] = s.py[i] * u + s.qy[i] * sn;
    s.z[i] = s.pz[i] * u + s.qz[i] * sn;
}

// The vector pass works on blocks copied into local arrays: a fixed trip count and no aliasing
// with the caller's arrays, which is what lets the compiler vectorise it at -O2. Each stage is its
// own short loop over the block, so that the processor overlaps the orbits' independent chains
// instead of waiting on one orbit's sines after another.
constexpr std::size_t block = 256;
// Newton steps in the vector pass: from the start below they settle nearly every orbit there is.
constexpr int vector_steps = 4;

struct kepler_block {
    double dt[block], m0[block], mm[block], e[block];
    double M[block], E[block], sn[block], c[block], d[block];
};

void start_block(kepler_block& b) {
    constexpr double round_magic = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to whole
    for (std::size_t j = 0; j < block; ++j) {
        const double e = b.e[j];
        double M = b.dt[j] * b.mm[j] + b.m0[j];
        M -= 2 * pi * ((M * (1 / (2 * pi)) + round_magic) - round_magic);
        double sn, c;
        fast_sincos(M, sn, c);
        const double near = M + e * sn * (1 + e * c);
        const double far = M + std::copysign(0.85, M) * e;
        // Chosen by the sign bit of e - 0.8, not by ?: (the compiler branches on that, and it
        // neither moves FP math out of a branch nor has a double compare into a 64-bit mask here).
        const std::uint64_t pick_near = 0 - (std::bit_cast<std::uint64_t>(e - 0.8) >> 63);
        b.E[j] = std::bit_cast<double>((std::bit_cast<std::uint64_t>(near) & pick_near) |
                                       (std::bit_cast<std::uint64_t>(far) & ~pick_near));
        b.M[j] = M;
    }
}

void newton_block(kepler_block& b) {
    for (std::size_t j = 0; j < block; ++j) {
        const double e = b.e[j], E = b.E[j];
        double sn, c;
        fast_sincos(E, sn, c);
        const double d = (E - e * sn - b.M[j]) / (1 - e * c);
        b.E[j] = E - d;
        b.sn[j] = sn;
        b.c[j] = c;
        b.d[j] = d;
    }
}

// The last step is small: its sine and cosine are turned through it by the series.
void finish_block(kepler_block& b) {
    for (std::size_t j = 0; j < block; ++j) {
        const double d = b.d[j], sn = b.sn[j], c = b.c[j];
        const double h = 1 - d * d / 2;
        b.sn[j] = sn * h - c * d;
        b.c[j] = c * h + sn * d;
    }
}

void solve_block(kepler_block& b) {
    start_block(b);
    for (int k = 0; k < vector_steps; ++k) newton_block(b);
    finish_block(b);
}

}  // namespace

bool solve_orbit_arrays(minor_planet_orbit_arrays& s, double jd) {
    if (s.solved && s.solved_date == jd) return false;
    const std::size_t n = orbit_count(s);
    kepler_block b{};
    for (std::size_t i0 = 0; i0 < n; i0 += block) {
        const std::size_t m = std::min(block, n - i0);
        for (std::size_t j = 0; j < m; ++j) {
            b.dt[j] = jd - s.epoch[i0 + j];
            b.m0[j] = s.mean_anomaly[i0 + j];
            b.mm[j] = s.mean_motion[i0 + j];
            b.e[j] = s.e[i0 + j];
        }
        for (std::size_t j = m; j < block; ++j) b.dt[j] = b.m0[j] = b.mm[j] = b.e[j] = 0;
        solve_block(b);
        for (std::size_t j = 0; j < m; ++j) {
            const std::size_t i = i0 + j;
            // Not settled (or not finite): the careful solver decides.
            if (!(std::fabs(b.d[j]) < last_step && std::fabs(b.M[j]) <= 4)) {
                solve_one(s, i, jd);
                continue;
            }
            const double u = b.c[j] - b.e[j];
            s.x[i] = s.px[i] * u + s.qx[i] * b.sn[j];
            s.y[i] = s.py[i] * u + s.qy[i] * b.sn[j];
            s.z[i] = s.pz[i] * u + s.qz[i] * b.sn[j];
        }
    }
    s.solved = true;
    s.solved_date = jd;
    return true;
}
